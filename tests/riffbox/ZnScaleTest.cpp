/*
 * Compares the scale presets and dice weights compiled into the program with tab-separated data
 * files, then checks how the riffbox keeps its dice scale. dataRows() reads the files, while
 * numbers() and pitchClasses() bring both sides into lists of integers. A scale is a set of twelve
 * flags, where bit k is pitch class k counted from C, plus a key and a preset number. Choosing a
 * preset rotates its flags to the key, and changing the key rotates the flags already there.
 */
#include "RiffboxFixture.h"

#include "riffbox/ZnRiffTiming.h"
#include "riffbox/ZnScale.h"
#include "foundation/ZnVocabulary.h"

#include <gtest/gtest.h>

namespace
{
/** Rows of a tab-separated data file under tests/riffbox/data, without
    comment lines. */
std::vector<juce::StringArray> dataRows (const char* name)
{
    // A file that can't be read gives no rows and no error, so callers check the number of rows as
    // well as their contents.
    juce::StringArray lines;
    juce::File (TORVELL_SOURCE_DIR).getChildFile ("tests/riffbox/data").getChildFile (name).readLines (lines);
    std::vector<juce::StringArray> rows;
    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            rows.push_back (juce::StringArray::fromTokens (line, "\t", ""));
    return rows;
}

// Repeated spaces leave empty tokens, which are skipped, and empty text gives an empty list.
std::vector<int> numbers (const juce::String& text)
{
    std::vector<int> result;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
        if (token.isNotEmpty())
            result.push_back (token.getIntValue());
    return result;
}

// Goes upwards from bit 0, so results are sorted and expectations must be too: 0x091 has bits 0, 4
// and 7 and gives { 0, 4, 7 }.
std::vector<int> pitchClasses (uint16_t flags)
{
    std::vector<int> result;
    for (int k = 0; k < 12; ++k)
        if (flags & (1u << k))
            result.push_back (k);
    return result;
}

// The position in this list is the style number that indexes the weight tables, so the order
// matters. An unknown name gives -1.
int diceStyleOfName (const juce::String& name)
{
    return juce::StringArray { "Default", "Blues", "Funk", "Metal", "Pop" }.indexOf (name);
}
} // namespace

TEST (ZnScale, PresetTableMatchesItsDataFile)
{
    const auto rows = dataRows ("scale-presets.tsv");
    ASSERT_EQ ((int) rows.size(), ZnScale::numPresets);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& preset = ZnScale::scalePresets_[i];
        SCOPED_TRACE (rows[i].joinIntoString ("|"));
        // The id equals the position in the table, so a preset can be looked up by using its id as
        // an index.
        EXPECT_EQ (preset.id, (int) i);
        EXPECT_EQ (preset.id, rows[i][0].getIntValue());
        EXPECT_EQ (preset.name, rows[i][1]);
        EXPECT_EQ (pitchClasses (preset.mask()), numbers (rows[i][2]));
        EXPECT_TRUE (preset.semitones[0]);   // the root belongs to every preset
    }
}

// Some presets have equal notes under different ids. Changing one row of a pair, such as 84,
// without its partner 85 fails here.
TEST (ZnScale, SharedRowsAreIntended)
{
    const auto& p = ZnScale::scalePresets_;
    EXPECT_EQ (p[85].semitones, p[84].semitones);
    EXPECT_EQ (p[100].semitones, p[99].semitones);
    EXPECT_EQ (p[106].semitones, p[105].semitones);
    for (int id : { 38, 39, 40, 41, 48 })
        EXPECT_EQ (pitchClasses (p[(size_t) id].mask()), (std::vector<int> { 0, 7 })) << id;
    EXPECT_EQ (p[96].mask(), 0xfff);
    EXPECT_EQ (p[48].name, "Power");
}

TEST (DiceTables, WeightsMatchTheirDataFile)
{
    int stepRows = 0, noteRows = 0;
    for (const auto& row : dataRows ("dice-tables.tsv"))
    {
        SCOPED_TRACE (row.joinIntoString ("|"));
        if (row[0] == "step")
        {
            const int signature = znVocabularyRow (TIME_SIGNATURES, row[2]);
            ASSERT_GE (signature, 0);
            const int steps = row[3].getIntValue();
            EXPECT_EQ (steps, ZnRiffTiming::stepsPerMeasure (signature));
            const auto weights = numbers (row[4]);
            ASSERT_EQ ((int) weights.size(), steps);
            // "Default" rows are also those of "Funk" and "Metal".
            const auto styles = row[1] == "Default" ? std::vector<int> { 0, 2, 3 } : std::vector<int> { diceStyleOfName (row[1]) };
            for (int style : styles)
                for (int s = 0; s < 32; ++s)
                    EXPECT_EQ (ZnRiffbox::diceStepWeights_[style][signature][s], s < steps ? weights[(size_t) s] : 0)
                        << "style " << style << " step " << s;
            ++stepRows;
        }
        else if (row[0] == "note")
        {
            const auto weights = numbers (row[2]);
            ASSERT_EQ ((int) weights.size(), ZnRiffbox::numDiceOffsets);
            const int style = diceStyleOfName (row[1]);
            for (int j = 0; j < ZnRiffbox::numDiceOffsets; ++j)
                EXPECT_EQ (ZnRiffbox::diceNoteWeights_[style][j], weights[(size_t) j]) << j;
            ++noteRows;
        }
        else if (row[0] == "count")
        {
            EXPECT_EQ (std::vector<int> (std::begin (ZnRiffbox::diceCountWeights_), std::end (ZnRiffbox::diceCountWeights_)),
                       numbers (row[1]));
        }
        else if (row[0] == "firstlength")
        {
            EXPECT_EQ (std::vector<int> (std::begin (ZnRiffbox::diceFirstLengthWeights_),
                                         std::end (ZnRiffbox::diceFirstLengthWeights_)),
                       numbers (row[1]));
        }
    }
    // Default, Blues and Pop each have one row per signature, while Funk and Metal share the
    // Default rows. The counts also catch a data file that is missing or cut short.
    EXPECT_EQ (stepRows, 3 * numTimeSignatures);
    EXPECT_EQ (noteRows, ZnRiffbox::numDiceStyles);
}

TEST (DiceTables, Invariants)
{
    int countSum = 0;
    for (int w : ZnRiffbox::diceCountWeights_)
        countSum += w;
    // The total is fixed as well as the single weights, so changing one weight means deciding
    // about the sum too.
    EXPECT_EQ (countSum, 168);

    for (int style = 0; style < ZnRiffbox::numDiceStyles; ++style)
    {
        for (int sig = 0; sig < numTimeSignatures; ++sig)
            EXPECT_EQ (ZnRiffbox::diceStepWeights_[style][sig][0], 32);
        // The tonic and its octave can always be drawn.
        EXPECT_GT (ZnRiffbox::diceNoteWeights_[style][5], 0);
        EXPECT_GT (ZnRiffbox::diceNoteWeights_[style][17], 0);
    }
}

//==============================================================================
TEST (DiceScale, StartsAsPowerInC)
{
    RiffboxFixture f;
    EXPECT_EQ (f.box.getDiceScaleId(), 48);
    EXPECT_EQ (f.box.getDiceScaleName(), "Power");
    EXPECT_EQ (f.box.getDiceKey(), 0);
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 0, 7 }));
}

TEST (DiceScale, PresetsSoundInTheCurrentKey)
{
    // Menu item ids are one above the preset number, because item 48 selects preset 47, while
    // getDiceScaleId() returns the preset number itself.
    RiffboxFixture f;
    f.box.setDiceScaleKey (7);   // G
    f.box.chooseScalePreset (48);   // item id 48: preset 47 "Root"
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 7 }));
    EXPECT_EQ (f.box.getDiceScaleName(), "Root");

    f.box.setDiceScaleKey (2);   // D
    f.box.chooseScalePreset (82);   // preset 81 "Major"
    // Major is { 0, 2, 4, 5, 7, 9, 11 }; moved up by 2, the 11 becomes 13 and wraps to 1.
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 1, 2, 4, 6, 7, 9, 11 }));
    EXPECT_EQ (f.box.getDiceKey(), 2);
    EXPECT_EQ (f.box.getDiceScaleId(), 81);

    // "User" only changes the preset number and name, so the notes set before stay as a starting
    // point for edits.
    const auto flags = f.box.getDiceScaleFlags();
    f.box.chooseScalePreset (122);   // "User": nothing copied
    EXPECT_EQ (f.box.getDiceScaleFlags(), flags);
    EXPECT_EQ (f.box.getDiceKey(), 2);
    EXPECT_EQ (f.box.getDiceScaleId(), 121);
    EXPECT_EQ (f.box.getDiceScaleName(), "User");
}

TEST (DiceScale, KeyChangesRotateTheFlags)
{
    RiffboxFixture f;
    f.box.chooseScalePreset (82);   // C major
    f.box.setDiceScaleKey (2);
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 1, 2, 4, 6, 7, 9, 11 }));
    // Rotation works on the difference between old and new key. Turning by the full key again
    // would give E major instead.
    f.box.setDiceScaleKey (2);   // the same key again: nothing
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 1, 2, 4, 6, 7, 9, 11 }));
    f.box.setDiceScaleKey (0);
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));
    f.box.setDiceScaleKey (99);   // limited to B
    EXPECT_EQ (f.box.getDiceKey(), 11);
}

TEST (DiceScale, ScaleViewEditsKeepTheKeyAndBecomeUser)
{
    RiffboxFixture f;
    f.box.setDiceScaleKey (4);
    // The pentatonic { 0, 2, 4, 7, 9 } moved up by 4 gives { 1, 4, 6, 8, 11 }. Pitch class 4 is
    // the key, so switching it off has no lasting effect; switching on 5 adds one flag and turns
    // the preset into "User".
    f.box.chooseScalePreset (90);   // preset 89 "Major Pentatonic" in E
    f.box.editDiceScaleFlag (4, false);   // the key's own flag comes back
    f.box.editDiceScaleFlag (5, true);
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 1, 4, 5, 6, 8, 11 }));
    EXPECT_EQ (f.box.getDiceScaleId(), 121);

    // Recorded flags are pitch classes as they sound and are not rotated: turning 0, 4 and 7 by
    // the key 9 would give 1, 4 and 9.
    f.box.recordDiceScale (0x091, 9);   // the scale recording, from the audio thread
    EXPECT_EQ (pitchClasses (f.box.getDiceScaleFlags()), (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (f.box.getDiceKey(), 9);
}

// Score bars without beats of their own (no voice, or a voice without beats:
// simile marks, slash notation) in ".gp" and ".gpx" files: each keeps its
// measure as a rest, so every later note keeps its time in the song, the tab
// dump, the notes the player sends, its MIDI export and host following.
#include "SilentBarsScore.h"
#include "TabPlayerFixture.h"

#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

using namespace tabplay;
using silentbars::Score;
using silentbars::Signature;

namespace
{
constexpr double quarterFrames = 22050.0;   // 120 bpm at 44.1 kHz

struct Rest
{
    int value;
    bool dotted;
    int times;
};

/** Signatures of the five bars, and the rests expected in bars 1 and 3. */
struct Case
{
    const char* name;
    std::array<Signature, Score::bars> signatures;
    Rest rest1, rest3;
};

const Case cases[] = {
    { "common time", { { { 4, 4 }, { 4, 4 }, { 4, 4 }, { 4, 4 }, { 4, 4 } } }, { 1, false, 1 }, { 1, false, 1 } },
    { "mixed", { { { 4, 4 }, { 3, 4 }, { 7, 8 }, { 7, 8 }, { 6, 8 } } }, { 2, true, 1 }, { 8, false, 7 } },
    { "odd", { { { 3, 4 }, { 5, 4 }, { 2, 2 }, { 6, 8 }, { 12, 8 } } }, { 4, false, 5 }, { 2, true, 1 } },
};

Score scoreOf (const Case& c)
{
    Score score;
    score.signatures = c.signatures;
    return score;
}

juce::MemoryBlock packed (const Score& score, const juce::String& extension)
{
    return extension == "gp" ? silentbars::gpArchive (score.document()) : silentbars::gpxContainer (score.document());
}

/** A player with the score loaded from a ".gp" file. */
void load (PlayerFixture& f, const Score& score)
{
    const auto data = packed (score, "gp");
    ASSERT_TRUE (f.player.loadFromMemory (data.getData(), data.getSize(), "silent.gp"));
}

long frameOf (int64_t tick)
{
    return 1 + std::lround ((double) tick / 960.0 * quarterFrames);
}
} // namespace

TEST (GPSilentBars, EachBarWithoutBeatsRestsForItsMeasure)
{
    for (const auto& c : cases)
    {
        const auto score = scoreOf (c);
        for (const juce::String extension : { "gp", "gpx" })
        {
            SCOPED_TRACE (std::string (c.name) + " ." + extension.toStdString());
            const auto data = packed (score, extension);
            ZnTabSong song;
            ASSERT_EQ (ZnTabPlayer::readSong (data.getData(), data.getSize(), extension, song), 0);
            const auto& measures = song.tracks[0].measures;
            ASSERT_EQ (measures.size(), (size_t) Score::bars);

            // The notes, placed by the lengths of the beats before them.
            std::vector<silentbars::Note> notes;
            int64_t tick = 0;
            for (int m = 0; m < Score::bars; ++m)
            {
                const auto& measure = measures[(size_t) m];
                EXPECT_EQ (measure.header.timeSignature.getMeasureLength(), score.barTicks (m)) << m;
                int64_t inMeasure = 0;
                for (const auto& beat : measure.beats)
                {
                    const int length = beat.voices[0].duration.getLength();
                    for (const auto& note : beat.voices[0].notes)
                        notes.push_back ({ tick + inMeasure, Score::openPitch + note.fret, length });
                    inMeasure += length;
                }
                EXPECT_EQ (inMeasure, score.barTicks (m)) << m;
                tick += inMeasure;
                if (Score::isFilled (m))
                    continue;

                ASSERT_EQ (measure.beats.size(), 1u) << m;
                const auto& rest = measure.beats[0];
                const auto& expected = m == 1 ? c.rest1 : c.rest3;
                const auto& d = rest.voices[0].duration;
                EXPECT_TRUE (rest.voices[0].notes.empty());
                EXPECT_EQ (d.value, expected.value) << m;
                EXPECT_EQ (d.dotted, expected.dotted) << m;
                EXPECT_EQ (d.enters, 1) << m;
                EXPECT_EQ (d.times, expected.times) << m;
                EXPECT_GT (rest.x, measure.x) << m;   // laid out like any beat
            }
            const auto expected = score.notes();
            ASSERT_EQ (notes.size(), expected.size());
            for (size_t i = 0; i < notes.size(); ++i)
            {
                EXPECT_EQ (notes[i].tick, expected[i].tick) << i;
                EXPECT_EQ (notes[i].pitch, expected[i].pitch) << i;
            }
        }
    }
}

TEST (GPSilentBars, TabDumpKeepsLaterNotesAtTheirTicks)
{
    const auto score = scoreOf (cases[1]);
    std::string expected = "track 0 \"\" strings=4 tuning=43,38,33,28\n";
    for (const auto& n : score.notes())
        expected += std::to_string (n.tick) + " " + std::to_string (n.pitch) + " " + std::to_string (n.length) + "\n";

    ScopedTempDir dir;
    for (const juce::String extension : { "gp", "gpx" })
    {
        const auto file = dir.get().getChildFile ("silent." + extension);
        const auto data = packed (score, extension);
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        const auto result = runCommand ({ TORVELL_TABDUMP_PATH, file.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (result.output.toStdString(), expected) << extension;
    }
}

TEST (GPSilentBars, PlayerSendsEveryNoteAtItsTime)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto score = scoreOf (c);
        const auto expected = score.notes();
        PlayerFixture f;
        load (f, score);
        f.start();
        f.engine.run (frameOf (score.barStart (Score::bars)) + 100);
        EXPECT_FALSE (f.player.isOn);   // the song ended

        const auto notes = struck (f);
        ASSERT_EQ (notes.size(), expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].fret, expected[i].pitch - Score::openPitch) << i;
            EXPECT_NEAR ((double) notes[i].frame, (double) frameOf (expected[i].tick), 1.0) << i;
        }

        // The exported MIDI track (480 ticks a quarter): each note starts
        // at its time (the first one tick later, after the opening key switch).
        juce::MidiMessageSequence exported;
        ASSERT_TRUE (f.player.buildExportTrack (exported));
        std::vector<const juce::MidiMessage*> noteOns;
        for (int i = 0; i < exported.getNumEvents(); ++i)
        {
            const auto& m = exported.getEventPointer (i)->message;
            const int tabPitch = m.getNoteNumber() - 12;   // key switches lie far from the notes
            if (m.isNoteOn() && tabPitch >= Score::openPitch && tabPitch < Score::openPitch + Score::bars)
                noteOns.push_back (&m);
        }
        ASSERT_EQ (noteOns.size(), expected.size());
        for (size_t i = 0; i < noteOns.size(); ++i)
        {
            EXPECT_EQ (noteOns[i]->getNoteNumber(), expected[i].pitch + 12) << i;
            EXPECT_NEAR (noteOns[i]->getTimeStamp(), (double) expected[i].tick / 2.0, 1.0) << i;
        }
    }
}

TEST (GPSilentBars, HostFollowingStartsAtTheHostsBar)
{
    // Host and tab in 4/4: a start at bar n plays bar n's notes from there on;
    // a start on a silent bar waits its length before the next bar's notes.
    const auto score = scoreOf (cases[0]);
    const auto all = score.notes();
    for (int n = 0; n < Score::bars; ++n)
    {
        SCOPED_TRACE (n);
        PlayerFixture f;
        load (f, score);
        f.engine.setParameterFromAudio (338, 1.0f);
        Host host (f, 512);
        const auto start = score.barStart (n);
        host.block (false, (double) start / 960.0);   // a stopped host positions the tab
        EXPECT_EQ (f.player.measureIndex, n);
        EXPECT_EQ (f.player.beatIndex, 0);
        const long before = f.engine.frame.load();
        const double quarters = (double) (score.barStart (Score::bars) - start) / 960.0;
        host.play ((double) start / 960.0, (int) (quarters * quarterFrames / 512) + 2);

        std::vector<silentbars::Note> expected;
        for (const auto& note : all)
            if (note.tick >= start)
                expected.push_back (note);
        const auto notes = struck (f);
        ASSERT_EQ (notes.size(), expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].fret, expected[i].pitch - Score::openPitch) << i;
            EXPECT_NEAR ((double) (notes[i].frame - before), (double) frameOf (expected[i].tick - start), 1.0) << i;
        }
    }
}

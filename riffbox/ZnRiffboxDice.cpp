/*
 * Draws random notes for the first measure of the edited riff, copies them to the further
 * measures, and maintains the scale that limits which pitches may be drawn. A dice run loads the
 * packed scale word once and passes a stack record through its steps, whose order matters: the
 * pitch range needs the tonic, the lengths need every taken step, and the repetition copies
 * finished lengths. Notes are edited without touching the history until one closing riffModified
 * records and posts the result. The scale setters rebuild the whole word and retry when another
 * thread changed it meanwhile, so flags, key and id stay consistent.
 */
#include "riffbox/ZnRiffbox.h"

#include "foundation/ZnUtility.h"
#include "riffbox/ZnRiffTiming.h"
#include "riffbox/ZnScale.h"
#include "foundation/ZnVocabulary.h"

#include <algorithm>

namespace
{
// Offset in semitones that belongs to entry 0 of a style's pitch weight row; together with
// highestOffset it spans the row's 25 entries.
constexpr int lowOffsetBelowTonic = -5;
constexpr int highestOffset = 19;
constexpr int maxDraws = 10000;   // a pick that keeps failing is given up
constexpr uint32_t flagBits = 0xfffu;

uint64_t draw() noexcept { return ZnUtility::nextRandom(); }

/** One draw; the first entry whose running sum exceeds it, or -1 when every
    weight is 0. */
int pickWeighted (const int* weights, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += std::max (0, weights[i]);
    if (sum <= 0)
        return -1;
    // With weights 2, 0, 3 the sum is 5 and rem is 0..4: 0 and 1 pick entry 0, 2 to 4 pick entry
    // 2. The strict comparison below keeps a zero weight from being picked.
    const int rem = int (draw() % uint64_t (sum));
    int running = 0;
    for (int i = 0; i < count; ++i)
    {
        running += std::max (0, weights[i]);
        if (running > rem)
            return i;
    }
    return -1;
}

uint32_t packScale (uint32_t flags, int key, int id)
{
    // The masks keep an out-of-range value out of the neighbouring fields; an id of -1 is stored
    // as 255.
    return (flags & flagBits) | (uint32_t (key & 0xf) << 12) | (uint32_t (id & 0xff) << 16);
}

uint32_t rotateFlags (uint32_t flags, int semitones)
{
    // Brings negative distances into 0..11, so 3 semitones down become 9 up.
    const int up = ((semitones % 12) + 12) % 12;
    // Bits pushed past 11 come back at the bottom: two semitones up, bit 11 leaves through the
    // mask and returns as bit 1. The flags must have no bits above 11, or the right shift would
    // bring them in.
    return ((flags << up) | (flags >> (12 - up))) & flagBits;
}

/** How many notes a diced measure gets: number (1..17, 17 "Random": drawn)
    sixteenths of the measure, at least 1 and at most one per step of
    nonzero weight. */
int diceNoteCount (int number, int perMeasure, const int* stepWeights)
{
    // A fixed number scales with the measure and is truncated: 6 in a measure of 12 steps gives
    // 4.5, hence 4 notes. The random choice is a plain count of 1..16 that does not scale.
    int count = number == ZnRiffbox::diceRandomNumber ? 1 + pickWeighted (ZnRiffbox::diceCountWeights_, 16)
                                                      : int (float (perMeasure) * (float (number) * 0.0625f));
    count = std::max (1, count);
    int freeSteps = 0;
    for (int s = 0; s < perMeasure; ++s)
        freeSteps += stepWeights[s] > 0 ? 1 : 0;
    // Steps of weight 0 are never drawn, so a larger count would only use up the draw limit. The
    // cap also wins over the minimum of 1: with no weighted step the result is 0.
    return std::min (count, freeSteps);
}
} // namespace

//==============================================================================
void ZnRiffbox::setDiceScaleKey (int k)
{
    k = juce::jlimit (0, 11, k);
    uint32_t state = diceScaleState.load();
    for (;;)
    {
        const int key = int ((state >> 12) & 0xfu);
        if (key == k)
            return;
        const uint32_t next = packScale (rotateFlags (state & flagBits, k - key), k, int ((state >> 16) & 0xffu));
        // On failure the exchange reloads state, so the next round works out the rotation from the
        // key that is current then.
        if (diceScaleState.compare_exchange_weak (state, next))
            return;
    }
}

void ZnRiffbox::chooseScalePreset (int itemId)
{
    uint32_t state = diceScaleState.load();
    for (;;)
    {
        const int key = int ((state >> 12) & 0xfu);
        uint32_t flags = state & flagBits;
        // The preset mask is rotated by the key in the same word that is exchanged, so a key
        // change in between forces a new rotation. For ids outside the preset range the flags stay
        // as they are.
        if (itemId >= 1 && itemId <= ZnScale::numPresets)
            flags = rotateFlags (ZnScale::scalePresets_[(size_t) itemId - 1].mask(), key);   // presets are relative to C
        if (diceScaleState.compare_exchange_weak (state, packScale (flags, key, itemId - 1)))
            return;
    }
}

void ZnRiffbox::editDiceScaleFlag (int pitchClass, bool on)
{
    if (pitchClass < 0 || pitchClass > 11)
        return;
    uint32_t state = diceScaleState.load();
    for (;;)
    {
        const int key = int ((state >> 12) & 0xfu);
        uint32_t flags = on ? (state | (1u << pitchClass)) : (state & ~(1u << pitchClass));
        flags |= 1u << key;   // the key always belongs to the scale
        if (diceScaleState.compare_exchange_weak (state, packScale (flags, key, userScaleId)))
            return;
    }
}

void ZnRiffbox::recordDiceScale (uint16_t flags, int key) noexcept
{
    // A plain store without a retry loop: nothing of the old word is kept, so the audio thread
    // does a fixed amount of work. The message thread's setters notice it through their failed
    // exchange.
    diceScaleState.store (packScale (flags, juce::jlimit (0, 11, key), userScaleId));
}

juce::String ZnRiffbox::getDiceScaleName() const
{
    const int id = getDiceScaleId();
    // Ids beyond the presets fall through to "User": userScaleId, and also 255, which
    // chooseScalePreset stores for item id 0.
    return id >= 0 && id < ZnScale::numPresets ? ZnScale::scalePresets_[(size_t) id].name : juce::String ("User");
}

//==============================================================================
int ZnRiffbox::diceVelocity() const
{
    const int variation = juce::jlimit (0, 50, diceVelocityVariation.load());
    // Gives 2 * variation + 1 equally spaced values around the insert velocity: 70 with variation
    // 30 yields 40..100 before the MIDI limit.
    const int r = int (draw() % uint64_t (2 * variation + 1));
    return juce::jlimit (1, 127, insertVelocity.load() - variation + r);
}

// The first measure being diced, on dice()'s stack.
struct ZnRiffbox::DiceMeasure
{
    // Points at a note inside the edited riff, so it may only be used while no note is removed;
    // setDiceLengths is its last user, before the repetition starts removing notes.
    struct Placed
    {
        ZnRiffNote* note;
        int step;
    };

    /** True when pitch entry j (from lowOffset up) lies in the scale. */
    bool inScale (int j) const noexcept { return (flags >> ((tonic + lowOffset + j) % 12) & 1u) != 0; }

    uint32_t flags = 0;                   // the scale's pitch classes
    int perMeasure = 1;
    const int* stepWeights = nullptr;     // perMeasure entries
    int tonicFret = 0;
    int tonic = 0;
    int lowOffset = 0;                    // the lowest pitch drawn, from the tonic
    const int* pitchWeights = nullptr;    // pitchEntries entries from lowOffset up
    int pitchEntries = 0;
    bool scaleUsable = false;             // some drawable pitch lies in the scale
    std::vector<Placed> placed;
    // Marked per step across all strings, so a diced measure has at most one note beginning on a
    // step.
    bool taken[ZnRiffTiming::maxStepsPerMeasure] {};
};

void ZnRiffbox::dice()
{
    if (editedRiff == nullptr)
        return;
    ZnRiff& riff = *editedRiff;

    // One consistent view of the scale, which the audio thread may rewrite.
    const uint32_t scale = diceScaleState.load();
    DiceMeasure measure;
    measure.flags = scale & flagBits;
    // The key field has four bits and could hold up to 15; the remainder keeps it a pitch class.
    const int key = int ((scale >> 12) & 0xfu) % 12;

    riff.clear();
    riff.key = key;

    const int signature = juce::jlimit (0, numTimeSignatures - 1, getTimeSignature());
    // The same signature selects the measure length and the weight row, so the step draw stays
    // within the row.
    measure.perMeasure = ZnRiffTiming::stepsPerMeasure (signature);
    const int style = juce::jlimit (0, numDiceStyles - 1, diceStyle.load());
    measure.stepWeights = diceStepWeights_[style][signature];
    const int number = juce::jlimit (1, diceRandomNumber, diceNumber.load());
    const int count = diceNoteCount (number, measure.perMeasure, measure.stepWeights);

    setDiceTonic (measure, key);
    setDicePitchRange (measure, diceNoteWeights_[style]);
    placeDiceNotes (measure, count);
    setDiceLengths (measure);
    repeatFirstMeasure (measure.perMeasure);

    // Comes after all note edits, which record nothing themselves, so one undo takes back the
    // whole dice run. It also posts the new riff before play is restarted below.
    riffModified();

    if (isPlaying())
    {
        ZnCtrlMsg playOn;
        playOn.type = ZnCtrlMsg::riffPlayOn;
        link.postCtrlMsgToAudio (playOn);
    }
    link.raiseGuiUpdateFlag (guiFlagRiffChanged);
}

void ZnRiffbox::setDiceTonic (DiceMeasure& measure, int key) const
{
    // Tonic on the lowest string when the key lies above its open note, else
    // on the second string with the range starting a fourth below.
    const int open0 = getOpenStringNote (0);
    const int open1 = getOpenStringNote (1);
    // With open notes 28 and 33, key 7 gives fret 3 and tonic 31 on the lowest string. Key 2 lies
    // below 28 % 12 = 4, so the second string takes it: fret 5, tonic 38, and the range starts at
    // 33.
    if (key >= open0 % 12)
    {
        measure.tonicFret = key - open0 % 12;
        measure.tonic = open0 + measure.tonicFret;
        measure.lowOffset = 0;
    }
    else
    {
        measure.tonicFret = (((key - open1 % 12) % 12) + 12) % 12;
        measure.tonic = open1 + measure.tonicFret;
        measure.lowOffset = lowOffsetBelowTonic;
    }
}

void ZnRiffbox::setDicePitchRange (DiceMeasure& measure, const int* noteWeights)
{
    // Skips the weights below the range: a range starting at the tonic begins at entry 5 and has
    // 20 entries, one starting at -5 uses all 25.
    const int firstEntry = measure.lowOffset - lowOffsetBelowTonic;
    measure.pitchWeights = noteWeights + firstEntry;
    measure.pitchEntries = highestOffset - measure.lowOffset + 1;
    for (int j = 0; j < measure.pitchEntries; ++j)
        if (measure.pitchWeights[j] > 0 && measure.inScale (j))
            measure.scaleUsable = true;
}

void ZnRiffbox::placeDiceNotes (DiceMeasure& measure, int count)
{
    // The first pass skips both draws and puts the tonic on step 0; since that step is then taken,
    // no later note can begin there.
    for (int i = 0; i < count; ++i)
    {
        int pitch = measure.tonic;
        int step = 0;
        if (i > 0)
        {
            const int entry = drawDicePitchEntry (measure);
            if (entry < 0)
                continue;   // no pitch of the scale can be drawn: the note is skipped
            pitch = measure.tonic + measure.lowOffset + entry;

            step = drawDiceStep (measure);
            if (step < 0)
                continue;
        }

        const int velocity = diceVelocity();

        int string = -1;
        // Searches from the highest string for one that reaches the pitch at or above the tonic's
        // fret, which keeps the notes near one hand position. With open notes 28, 33, 38, 43 and
        // tonic fret 3, pitch 38 goes to the second string at fret 5, as the third would need an
        // open note.
        for (int s = numStrings - 1; s >= 0; --s)
            if (getOpenStringNote (s) + measure.tonicFret <= pitch)
            {
                string = s;
                break;
            }
        if (string < 0)
            continue;

        auto* note = addNote (step, string, pitch - getOpenStringNote (string), velocity);
        measure.placed.push_back ({ note, step });
        measure.taken[step] = true;
    }
}

int ZnRiffbox::drawDicePitchEntry (const DiceMeasure& measure)
{
    // Redrawing until the pitch fits keeps the style's relative weights among the scale's pitches.
    // scaleUsable avoids 10000 futile draws when no weighted pitch is in the scale.
    for (int tries = 0; measure.scaleUsable && tries < maxDraws; ++tries)
    {
        const int j = pickWeighted (measure.pitchWeights, measure.pitchEntries);
        if (j >= 0 && measure.inScale (j))
            return j;
    }
    return -1;
}

int ZnRiffbox::drawDiceStep (const DiceMeasure& measure)
{
    for (int tries = 0; tries < maxDraws; ++tries)
    {
        const int s = pickWeighted (measure.stepWeights, measure.perMeasure);
        if (s >= 0 && ! measure.taken[s])
            return s;
    }
    return -1;
}

// Runs after all placements, because notes are drawn in no step order and a later one may shorten
// the room of an earlier one.
void ZnRiffbox::setDiceLengths (DiceMeasure& measure)
{
    // Up to the next taken step or the end of the measure.
    const int perMeasure = measure.perMeasure;
    for (const auto& p : measure.placed)
    {
        int room = 1;
        if (p.step + 1 < perMeasure)
        {
            room = perMeasure - p.step;
            for (int s = p.step + 1; s < perMeasure; ++s)
                if (measure.taken[s])
                {
                    room = s - p.step;
                    break;
                }
        }

        if (p.step != 0)
        {
            // End steps are inclusive: a note on step 4 with the next taken step 7 has room 3 and
            // ends on 4, 5 or 6.
            p.note->end = p.note->begin + int (draw() % uint64_t (room));
            continue;
        }
        const int length = 1 + pickWeighted (diceFirstLengthWeights_, std::min (room, 4));
        // A drawn length of 4 stands for four or more when there is room: with room 8 the end is
        // drawn from 3..7. Otherwise the end is length - 1, as this note begins on step 0.
        p.note->end = length == 4 && room >= 5 ? 3 + int (draw() % uint64_t (room - 3)) : length - 1;
    }
}

void ZnRiffbox::repeatFirstMeasure (int perMeasure)
{
    const ZnRiff& riff = *editedRiff;
    const int measures = juce::jlimit (ZnRiff::minMeasures, ZnRiff::maxMeasures, (int) riff.measures);
    for (int m = 1; m < measures; ++m)
    {
        // Notes reaching in from a neighbouring measure are trimmed to their outside part first;
        // otherwise the removal below would delete them whole.
        for (int list = 0; list <= ZnRiff::strumLane; ++list)
            cutInterMeasureNote (m, list, true);
        for (int step = m * perMeasure; step < (m + 1) * perMeasure; ++step)
        {
            for (int list = 0; list < numStrings; ++list)
                removeNote (step, list, true);
            removeNote (step, ZnRiff::fxLane, true);
            // Strings were already cleared at this step, so the strum note is removed alone.
            removeNote (step, ZnRiff::strumLane, false);
        }
        // The check on the target step makes each note copy once: a note on steps 4..6 is copied
        // at s = 4, and at 5 and 6 the copy already covers the target.
        for (int s = 0; s < perMeasure; ++s)
            for (int list = 0; list <= ZnRiff::strumLane; ++list)
                if (! findNote (riff, m * perMeasure + s, list).first && findNote (riff, s, list).first)
                    copyNoteOnString (s, list, m * perMeasure);
        for (int list = 0; list <= ZnRiff::strumLane; ++list)
            cutInterMeasureNote (m, list, false);
    }
}

//==============================================================================
void ZnRiffbox::copyNoteOnString (int step, int list, int offset)
{
    if (editedRiff == nullptr)
        return;
    const auto found = findNote (*editedRiff, step, list);
    if (! found.first)
        return;

    const ZnRiffNote& source = found.second;
    // Inserted at the shifted begin so that the note takes its place in step order; the assignment
    // below then brings over the remaining attributes.
    auto* copy = addNote (offset + source.begin, list, source.fret, source.velocity);
    if (copy == nullptr)
        return;

    const int lastStep = std::max (0, juce::jlimit (ZnRiff::minMeasures, ZnRiff::maxMeasures, (int) editedRiff->measures)
                                          * ZnRiffTiming::stepsPerMeasure (getTimeSignature()) - 1);
    *copy = source;
    // The assignment also copied the source's own steps, so both are shifted again here, limited
    // to the last step of the riff.
    copy->begin = juce::jlimit (0, lastStep, offset + source.begin);
    copy->end = juce::jlimit (0, lastStep, offset + source.end);
}

void ZnRiffbox::cutInterMeasureNote (int m, int list, bool clearBorders)
{
    if (editedRiff == nullptr)
        return;
    auto* notes = editedRiff->listForLane (list);
    if (notes == nullptr)
        return;

    // For m = 1 and 16 steps the measure is 16..31. A note on 14..18 becomes 14..15 with
    // clearBorders, else 16..18; a note on 30..33 becomes 32..33, else 30..31.
    const int perMeasure = ZnRiffTiming::stepsPerMeasure (getTimeSignature());
    const int first = m * perMeasure;
    const int last = (m + 1) * perMeasure - 1;
    const int next = last + 1;

    auto covering = [notes] (int step)
    {
        return std::find_if (notes->begin(), notes->end(),
                             [step] (const ZnRiffNote& n) { return n.begin <= step && step <= n.end; });
    };

    auto before = covering (first);
    if (before != notes->end() && before->begin < first)
    {
        if (clearBorders)
            before->end = first - 1;
        else
            before->begin = first;
    }

    // Searched again after the first cut, so a note spanning the whole measure can be trimmed at
    // both borders when the inside is kept: 10..40 becomes 16..40, then 16..31.
    auto after = covering (last);
    if (after != notes->end() && after->end >= next)
    {
        if (clearBorders)
            after->begin = next;
        else
            after->end = last;
    }
}

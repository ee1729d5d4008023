#include "riffbox/ZnRiffbox.h"

#include "foundation/ZnUtility.h"
#include "riffbox/ZnRiffTiming.h"
#include "riffbox/ZnScale.h"
#include "foundation/ZnVocabulary.h"

#include <algorithm>

namespace
{
constexpr int guiFlagRiffChanged = 7;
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
    return (flags & flagBits) | (uint32_t (key & 0xf) << 12) | (uint32_t (id & 0xff) << 16);
}

uint32_t rotateFlags (uint32_t flags, int semitones)
{
    const int up = ((semitones % 12) + 12) % 12;
    return ((flags << up) | (flags >> (12 - up))) & flagBits;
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
    diceScaleState.store (packScale (flags, juce::jlimit (0, 11, key), userScaleId));
}

juce::String ZnRiffbox::getDiceScaleName() const
{
    const int id = getDiceScaleId();
    return id >= 0 && id < ZnScale::numPresets ? ZnScale::scalePresets_[(size_t) id].name : juce::String ("User");
}

//==============================================================================
int ZnRiffbox::diceVelocity() const
{
    const int variation = juce::jlimit (0, 50, diceVelocityVariation.load());
    const int r = int (draw() % uint64_t (2 * variation + 1));
    return juce::jlimit (1, 127, insertVelocity.load() - variation + r);
}

void ZnRiffbox::dice()
{
    if (editedRiff == nullptr)
        return;
    ZnRiff& riff = *editedRiff;

    // One consistent view of the scale, which the audio thread may rewrite.
    const uint32_t scale = diceScaleState.load();
    const uint32_t flags = scale & flagBits;
    const int key = int ((scale >> 12) & 0xfu) % 12;

    riff.clear();
    riff.key = key;

    const int signature = juce::jlimit (0, numTimeSignatures - 1, getTimeSignature());
    const int perMeasure = ZnRiffTiming::stepsPerMeasure (signature);
    const int style = juce::jlimit (0, numDiceStyles - 1, diceStyle.load());
    const int* stepWeights = diceStepWeights_[style][signature];
    const int* noteWeights = diceNoteWeights_[style];
    const int number = juce::jlimit (1, diceRandomNumber, diceNumber.load());

    int count = number == diceRandomNumber ? 1 + pickWeighted (diceCountWeights_, 16)
                                           : int (float (perMeasure) * (float (number) * 0.0625f));
    count = std::max (1, count);
    int freeSteps = 0;
    for (int s = 0; s < perMeasure; ++s)
        freeSteps += stepWeights[s] > 0 ? 1 : 0;
    count = std::min (count, freeSteps);

    // Tonic on the lowest string when the key lies above its open note, else
    // on the second string with the range starting a fourth below.
    const int open0 = getOpenStringNote (0);
    const int open1 = getOpenStringNote (1);
    int tonicFret, tonic, lowOffset;
    if (key >= open0 % 12)
    {
        tonicFret = key - open0 % 12;
        tonic = open0 + tonicFret;
        lowOffset = 0;
    }
    else
    {
        tonicFret = (((key - open1 % 12) % 12) + 12) % 12;
        tonic = open1 + tonicFret;
        lowOffset = lowOffsetBelowTonic;
    }

    const int firstEntry = lowOffset - lowOffsetBelowTonic;
    const int* pitchWeights = noteWeights + firstEntry;
    const int pitchEntries = highestOffset - lowOffset + 1;
    bool scaleUsable = false;   // some drawable pitch lies in the scale
    for (int j = 0; j < pitchEntries; ++j)
        if (pitchWeights[j] > 0 && (flags >> ((tonic + lowOffset + j) % 12) & 1u) != 0)
            scaleUsable = true;

    struct Placed
    {
        ZnRiffNote* note;
        int step;
    };
    std::vector<Placed> placed;
    bool taken[ZnRiffTiming::maxStepsPerMeasure] {};

    for (int i = 0; i < count; ++i)
    {
        int pitch = tonic;
        int step = 0;
        if (i > 0)
        {
            int entry = -1;
            for (int tries = 0; scaleUsable && tries < maxDraws; ++tries)
            {
                const int j = pickWeighted (pitchWeights, pitchEntries);
                if (j >= 0 && (flags >> ((tonic + lowOffset + j) % 12) & 1u) != 0)
                {
                    entry = j;
                    break;
                }
            }
            if (entry < 0)
                continue;   // no pitch of the scale can be drawn: the note is skipped
            pitch = tonic + lowOffset + entry;

            step = -1;
            for (int tries = 0; tries < maxDraws; ++tries)
            {
                const int s = pickWeighted (stepWeights, perMeasure);
                if (s >= 0 && ! taken[s])
                {
                    step = s;
                    break;
                }
            }
            if (step < 0)
                continue;
        }

        const int velocity = diceVelocity();

        int string = -1;
        for (int s = numStrings - 1; s >= 0; --s)
            if (getOpenStringNote (s) + tonicFret <= pitch)
            {
                string = s;
                break;
            }
        if (string < 0)
            continue;

        auto* note = addNote (step, string, pitch - getOpenStringNote (string), velocity);
        placed.push_back ({ note, step });
        taken[step] = true;
    }

    // Lengths: up to the next taken step or the end of the measure.
    for (const auto& p : placed)
    {
        int room = 1;
        if (p.step + 1 < perMeasure)
        {
            room = perMeasure - p.step;
            for (int s = p.step + 1; s < perMeasure; ++s)
                if (taken[s])
                {
                    room = s - p.step;
                    break;
                }
        }

        if (p.step != 0)
        {
            p.note->end = p.note->begin + int (draw() % uint64_t (room));
            continue;
        }
        const int length = 1 + pickWeighted (diceFirstLengthWeights_, std::min (room, 4));
        p.note->end = length == 4 && room >= 5 ? 3 + int (draw() % uint64_t (room - 3)) : length - 1;
    }

    // Every further measure repeats the first.
    const int measures = juce::jlimit (ZnRiff::minMeasures, ZnRiff::maxMeasures, (int) riff.measures);
    for (int m = 1; m < measures; ++m)
    {
        for (int list = 0; list <= ZnRiff::strumLane; ++list)
            cutInterMeasureNote (m, list, true);
        for (int step = m * perMeasure; step < (m + 1) * perMeasure; ++step)
        {
            for (int list = 0; list < numStrings; ++list)
                removeNote (step, list, true);
            removeNote (step, ZnRiff::fxLane, true);
            removeNote (step, ZnRiff::strumLane, false);
        }
        for (int s = 0; s < perMeasure; ++s)
            for (int list = 0; list <= ZnRiff::strumLane; ++list)
                if (! findNote (riff, m * perMeasure + s, list).first && findNote (riff, s, list).first)
                    copyNoteOnString (s, list, m * perMeasure);
        for (int list = 0; list <= ZnRiff::strumLane; ++list)
            cutInterMeasureNote (m, list, false);
    }

    riffModified();

    if (isPlaying())
    {
        ZnCtrlMsg playOn;
        playOn.type = ZnCtrlMsg::riffPlayOn;
        link.postCtrlMsgToAudio (playOn);
    }
    link.raiseGuiUpdateFlag (guiFlagRiffChanged);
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
    auto* copy = addNote (offset + source.begin, list, source.fret, source.velocity);
    if (copy == nullptr)
        return;

    const int lastStep = std::max (0, juce::jlimit (ZnRiff::minMeasures, ZnRiff::maxMeasures, (int) editedRiff->measures)
                                          * ZnRiffTiming::stepsPerMeasure (getTimeSignature()) - 1);
    *copy = source;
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

    auto after = covering (last);
    if (after != notes->end() && after->end >= next)
    {
        if (clearBorders)
            after->begin = next;
        else
            after->end = last;
    }
}

// Changes a host makes while a note sounds: each is heard without a click.
// A held note is rendered three times from a fresh processor: steady at the
// first value, steady at the second, and changed from one to the other at a
// block's start and back later; around each change the largest jump between
// two consecutive samples stays within twice the larger of the two steady
// renders' in the same 30 ms (200 ms where a switch's fades run that long),
// and no 10 ms stretch swells more than 3 dB above the louder steady render.
#include "tests/plugin/ProcessorFixture.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/XRDPresetBinding.h"

#include <functional>
#include <vector>

using namespace processor_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int blocks = 200;                       // about 1.07 s
constexpr int noteBlock = 10;                     // the note starts at about 53 ms
constexpr int changeBlocks[] { 80, 160 };         // about 0.43 s and 0.85 s: there and back
constexpr int stepWindow = (int) (0.03 * rate);
constexpr int levelWindow = (int) (0.01 * rate);

/** A change a row makes: to (true) or from (false) its second value, on the
    audio thread before the block. */
using Change = std::function<void (Qel2AudioProcessor&, bool toSecond)>;

/** A host parameter set to a plain value as a host's automation sets it:
    its normalised value, on the thread that renders. */
Change hostSets (int id, float first, float second)
{
    return [=] (Qel2AudioProcessor& p, bool toSecond)
    {
        auto* host = p.parameterList.getParam (id)->hostParameter_;
        ASSERT_NE (host, nullptr) << id;
        host->setValue (host->convertTo0to1 (toSecond ? second : first));
    };
}

struct Row
{
    const char* what;
    Change change;
    /** Settings made before the first block. */
    std::vector<std::pair<int, float>> setup;
    /** The host's bypass: the second value is the bypass on. */
    bool bypass = false;
    /** How long after the change a jump is looked for, in samples. */
    int stepWindow = ::stepWindow;
    /** The block whose start releases the note's key (-1: held to the end). */
    int releaseBlock = -1;
};

/** Renders the note; `second` says per block whether the row's second value
    is in force from that block on. */
juce::AudioBuffer<float> render (const Row& row, const std::function<bool (int)>& second)
{
    ZnSamplePool::getInstance().resetCycle();
    auto p = makeReady (rate);
    for (const auto& [id, value] : row.setup)
        p->setParameterFromGUI (id, value, nullptr);
    juce::AudioBuffer<float> out (2, blocks * block);
    out.clear();
    bool inForce = false;
    for (int b = 0; b < blocks; ++b)
    {
        const bool want = second (b);
        if (b == 0 || want != inForce)
        {
            if (! row.bypass)
                row.change (*p, want);
            inForce = want;
        }
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        if (b == noteBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100), 0);
        if (b == row.releaseBlock)
            midi.addEvent (juce::MidiMessage::noteOff (1, 41), 0);
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        if (row.bypass && inForce)
            p->processBlockBypassed (buffer, midi);
        else
            p->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * block, buffer, c, 0, block);
    }
    return out;
}

/** The largest jump between consecutive samples from the sample before
    `from` to the end of the window. */
float largestStep (const juce::AudioBuffer<float>& x, int from, int window)
{
    float largest = 0.0f;
    for (int c = 0; c < x.getNumChannels(); ++c)
        for (int i = std::max (1, from); i < from + window; ++i)
            largest = std::max (largest, std::abs (x.getSample (c, i) - x.getSample (c, i - 1)));
    return largest;
}

double levelDb (const juce::AudioBuffer<float>& x, int from)
{
    double sum = 0.0;
    for (int c = 0; c < x.getNumChannels(); ++c)
        for (int i = from; i < from + levelWindow; ++i)
            sum += (double) x.getSample (c, i) * x.getSample (c, i);
    return 10.0 * std::log10 (std::max (sum / (2.0 * levelWindow), 1.0e-30));
}
} // namespace

TEST (ProcessorMidNoteChange, NoChangeIsHeardAsAClick)
{
    const std::vector<std::pair<int, float>> eqOff { { FX_EQ_Toggle, -1.0f } };
    const std::vector<std::pair<int, float>> eqOn { { FX_EQ_Toggle, 1.0f } };
    const Row rows[] {
        { "compressor makeup 5 -> 19.2 dB", hostSets (FX_Comp_MakeupGain, 5.0f, 19.2f), eqOff },
        { "compressor makeup 5 -> 6 dB", hostSets (FX_Comp_MakeupGain, 5.0f, 6.0f), eqOff },
        { "equaliser makeup 0 -> 1.8 dB", hostSets (FX_EQ_MakeupGain, 0.0f, 1.8f), eqOn },
        { "equaliser makeup 0 -> 14.4 dB", hostSets (FX_EQ_MakeupGain, 0.0f, 14.4f), eqOn },
        { "compressor on -> off", hostSets (FX_Comp_Toggle, 1.0f, -1.0f), eqOff },
        { "sound mode 0 -> 3", hostSets (M_Sound_Mode, 0.0f, 3.0f), eqOff },
        { "delay send -18 -> 3 dB", hostSets (FX_Delay_Send, -18.0f, 3.0f), { { FX_EQ_Toggle, -1.0f }, { FX_Delay_Toggle, 1.0f } } },
        { "host bypass off -> on", {}, eqOff, true },
        // The rack's switch: the compressor glides in and out with it, and the reverb, once
        // faded out, stays out while the equaliser's longer switch runs on.
        { "rack on -> off", hostSets (FX_Bypassed, 1.0f, -1.0f), eqOn, false, (int) (0.2 * rate) },
        { "rack on -> off, equaliser off", hostSets (FX_Bypassed, 1.0f, -1.0f), eqOff, false, (int) (0.2 * rate) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto first = render (row, [] (int) { return false; });
        const auto second = render (row, [] (int) { return true; });
        // There and back, and back and there.
        for (const bool startSecond : { false, true })
        {
            const auto changed = render (row, [startSecond] (int b)
                                         { return startSecond != (b >= changeBlocks[0] && b < changeBlocks[1]); });
            for (const int at : changeBlocks)
            {
                const int from = at * block;
                const bool toSecond = startSecond != (at == changeBlocks[0]);
                SCOPED_TRACE ((toSecond ? "to the second value at " : "to the first value at ") + juce::String (from / rate, 3).toStdString() + " s");
                const float steady = std::max (largestStep (first, from, row.stepWindow), largestStep (second, from, row.stepWindow));
                ASSERT_GT (steady, 0.0f) << "the note must sound";
                EXPECT_LE (largestStep (changed, from, row.stepWindow), 2.0f * steady);
                for (int w = from; w < from + (int) (0.2 * rate); w += levelWindow)
                    EXPECT_LE (levelDb (changed, w), std::max (levelDb (first, w), levelDb (second, w)) + 3.0) << "at " << w / rate << " s";
            }
        }
    }
}

namespace
{
/** The state of a fresh processor once the settings are made. */
juce::MemoryBlock stateWith (const std::vector<std::pair<int, float>>& settings)
{
    auto p = makeReady (rate);
    for (const auto& [id, value] : settings)
        p->setParameterFromGUI (id, value, nullptr);
    juce::MemoryBlock state;
    p->getStateInformation (state);
    return state;
}

/** A host restoring one of two states, as it recalls a project or a snapshot. */
Change restores (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    return [=] (Qel2AudioProcessor& p, bool toSecond)
    {
        const auto& state = toSecond ? second : first;
        p.setStateInformation (state.getData(), (int) state.getSize());
    };
}

/** The plug-in's own browser loading a global preset file. */
Change loadsPreset (const juce::File& file)
{
    return [=] (Qel2AudioProcessor& p, bool)
    {
        ASSERT_TRUE (XRDPresetBinding::loadGlobalPreset (*p.parameterList.globalPresets_, file.getFullPathName()));
    };
}
} // namespace

// A state or a preset recalled while the note rings: where it changes nothing
// that stops the note, the note rings on as if nothing had been recalled, and
// a change it makes is heard without a click.
TEST (ProcessorMidNoteChange, ARecallWhileTheNoteRingsKeepsIt)
{
    const std::vector<std::pair<int, float>> delayOn { { FX_Delay_Toggle, 1.0f } };
    const auto plain = stateWith ({});
    const auto louder = stateWith ({ { M_Master_Vol, 1.8f } });   // +6 dB from 0.9
    const auto withDelay = stateWith (delayOn);
    const auto bandUp = stateWith ({ { FX_EQ_Gain1, 6.0f } });
    const auto smallerRoom = stateWith ({ { FX_Reverb_Size, 50.0f } });
    const ScopedTempDir dir;
    const auto preset = dir.get().getChildFile ("Same.qelstate");
    {
        auto p = makeReady (rate);
        ASSERT_TRUE (p->parameterList.saveState()->writeTo (preset));
    }
    struct RecallRow
    {
        Row row;
        /** Both states alike: every 10 ms also stays within 3 dB of the steady render. */
        bool same;
    };
    const RecallRow rows[] {
        { { "the instance's own state", restores (plain, plain) }, true },
        { { "a global preset holding the same values", loadsPreset (preset) }, true },
        { { "the instance's own state, the delay on", restores (withDelay, withDelay), delayOn }, true },
        { { "a state with the master volume 6 dB up", restores (plain, louder) }, false },
        { { "a state with the equaliser's first band 6 dB up", restores (plain, bandUp) }, false },
        { { "a state with a smaller reverb room", restores (plain, smallerRoom) }, false },
    };
    for (const auto& [row, same] : rows)
    {
        SCOPED_TRACE (row.what);
        const auto first = render (row, [] (int) { return false; });
        const auto second = render (row, [] (int) { return true; });
        const auto changed = render (row, [] (int b) { return b >= changeBlocks[0] && b < changeBlocks[1]; });
        for (const int at : changeBlocks)
        {
            const int from = at * block;
            SCOPED_TRACE ("recalled at " + juce::String (from / rate, 3).toStdString() + " s");
            const float steady = std::max (largestStep (first, from, stepWindow), largestStep (second, from, stepWindow));
            ASSERT_GT (steady, 0.0f) << "the note must sound";
            EXPECT_LE (largestStep (changed, from, stepWindow), 2.0f * steady);
            for (int w = from; w < from + (int) (0.2 * rate); w += levelWindow)
            {
                const double level = levelDb (changed, w);
                EXPECT_LE (level, std::max (levelDb (first, w), levelDb (second, w)) + 3.0) << "at " << w / rate << " s";
                if (same)
                    EXPECT_GE (level, levelDb (first, w) - 3.0) << "at " << w / rate << " s";
            }
        }
    }
}

// A state at another voice count rebuilds the pool and stops the note; its
// key's release then finds nothing to release and plays no release noise.
TEST (ProcessorMidNoteChange, ANoteStoppedByARecallPlaysNoReleaseNoise)
{
    constexpr int releaseBlock = 120;   // about 0.64 s, after the recall at about 0.43 s
    const auto plain = stateWith ({});
    for (const float voices : { 32.0f, 96.0f })
    {
        SCOPED_TRACE ("Max Voices " + std::to_string ((int) voices));
        const auto other = stateWith ({ { Max_Voices, voices } });
        const auto recallAt = [] (int b) { return b >= changeBlocks[0]; };
        Row released { "released", restores (plain, other) };
        released.releaseBlock = releaseBlock;
        const Row held { "held", restores (plain, other) };
        {
            // The control module's lists, in the block after the recall.
            ZnSamplePool::getInstance().resetCycle();
            auto p = makeReady (rate);
            restores (plain, other) (*p, false);
            playNote (*p, 41, 10);
            ASSERT_FALSE (p->ctrlModule.soundingNotes.isEmpty());
            restores (plain, other) (*p, true);
            juce::MidiBuffer none;
            renderBlock (*p, none, block);
            EXPECT_TRUE (p->ctrlModule.soundingNotes.isEmpty());
            for (const auto& list : p->ctrlModule.stringNotes)
                EXPECT_TRUE (list.isEmpty());
        }
        const auto withRelease = render (released, recallAt);
        const auto heldOn = render (held, recallAt);
        const int from = releaseBlock * block;
        for (int w = from; w < from + (int) (0.3 * rate); w += levelWindow)
        {
            const double level = levelDb (withRelease, w);
            if (level >= -100.0)
                EXPECT_LE (level, levelDb (heldOn, w) + 1.0) << "at " << w / rate << " s";
        }
    }
}

// The bypass's fade and the instrument playing on unheard behind it keep to
// the audio thread's rules in real time.
TEST (ProcessorMidNoteChange, TheBypassFadesInRealTimeWithoutAllocatingOrWaiting)
{
    auto p = makeReady (rate);
    p->setNonRealtime (false);
    for (int b = 0; b < 60; ++b)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        if (b == 2)
            midi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100), 0);
        if (b == 40)
            midi.addEvent (juce::MidiMessage::noteOff (1, 41), 0);
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        const int before = realtime_check::report().count;
        {
            const realtime_check::AudioSpan span;
            if (b >= 20 && b < 50)
                p->processBlockBypassed (buffer, midi);
            else
                p->processBlock (buffer, midi);
        }
        EXPECT_EQ (realtime_check::report().count, before) << "block " << b << ": " << realtime_check::describe (realtime_check::report());
        if (b >= 22 && b < 50)
            EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f) << "block " << b << " is past the fade";
    }
}

// The processor's audio callback, transport and parameter entry points.
#include "tests/plugin/ProcessorFixture.h"
#include "engine/WavSRC.h"
#include "engine/ZnSample.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace processor_test;

TEST (ProcessorAudio, ANoteSoundsAfterTheFirstLoad)
{
    auto p = makeReady();
    EXPECT_EQ (p->loadStatus, "Success");
    EXPECT_EQ (p->loadResult.load(), 0);
    EXPECT_GT (playNote (*p), 0.001f);
}

#include "foundation/XRDParametersEnum.h"

namespace
{
/** A play head the test moves by hand. */
struct ManualPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, denominator });
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return info;
    }
    bool present = true, playing = false;
    double bpm = 120.0, ppq = 0.0;
    int denominator = 4;
};

/** Records the events the engine hands to the control module. */
struct EventRecorder : ZnControlModule
{
    void processMidi (ZnMidiEvent& event, ZnCtrlMsg&) override { events.push_back (event); }
    void processCtrlMsg (ZnCtrlMsg&) override {}
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}
    std::vector<ZnMidiEvent> events;
};
} // namespace

TEST (ProcessorAudio, HostRates)
{
    // A rate the conversion chain does not serve (8 kHz .. 768 kHz) counts as
    // not reported: 44.1 kHz.
    struct Case { double host; int engine, taken; };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto& c : { Case { 44100.0, 44100, 44100 }, Case { 48000.0, 48000, 48000 }, Case { 96000.0, 48000, 96000 },
                           Case { nan, 44100, 44100 }, Case { inf, 44100, 44100 }, Case { 1.0e300, 44100, 44100 },
                           Case { 0.0, 44100, 44100 }, Case { -48000.0, 44100, 44100 }, Case { 4000.0, 44100, 44100 },
                           Case { 1.0e6, 44100, 44100 } })
    {
        auto p = makeReady (c.host);
        EXPECT_EQ (p->srcWrapper->wavSRC->hostRate, c.taken) << c.host;
        EXPECT_EQ (p->srcWrapper->engineRate(), c.engine) << c.host;
        EXPECT_DOUBLE_EQ (p->parameterList.qnIncrement_, 2.0 / c.engine) << c.host;
        EXPECT_EQ (p->ctrlModule.sampleRate, c.engine);
        const float peak = playNote (*p);
        EXPECT_GT (peak, 0.001f) << c.host;
        EXPECT_LT (peak, 100.0f) << c.host << ": finite";
    }
}

// The demo's sustain notes have two velocity layers: only the middle
// boundary (63 as the parameter list starts, "Layer" ID 2 in the state)
// splits them.
TEST (ProcessorAudio, VelocityChoosesTheLayerAndTheStateMovesTheBoundary)
{
    auto p = makeReady();
    // The velocity layer of the sample that a note at this velocity starts;
    // -1 when none starts.
    auto layerAt = [&p] (int velocity)
    {
        p->instrument.lastMainSample.store (nullptr);
        juce::MidiBuffer on, off;
        on.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) velocity), 0);
        renderBlock (*p, on);
        const auto* sample = p->instrument.lastMainSample.load();
        off.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
        renderBlock (*p, off);
        return sample != nullptr ? sample->info.velLayer : -1;
    };
    EXPECT_EQ (layerAt (20), 1) << "a soft note plays the soft layer";
    EXPECT_EQ (layerAt (63), 1);
    EXPECT_EQ (layerAt (64), 0);
    EXPECT_EQ (layerAt (110), 0) << "a hard note plays the loud layer";

    juce::MemoryBlock chunk;
    p->getStateInformation (chunk);
    auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    for (auto* layer : state->getChildWithTagNameIterator ("Layer"))
        if (layer->getStringAttribute ("ID") == "2")
            layer->setAttribute ("Value", 15);
    juce::AudioProcessor::copyXmlToBinary (*state, chunk);
    p->setStateInformation (chunk.getData(), (int) chunk.getSize());
    p->waitForLoad();

    EXPECT_EQ (p->instrument.getLayerThreshold (1), 15);
    EXPECT_EQ (layerAt (20), 0) << "above the restored boundary";
    EXPECT_EQ (layerAt (15), 1);
}

namespace
{
/** A bare suspension on a thread of its own, as a rebuild takes one: the
    constructor returns once it is held; it is given back as soon as a block
    has found the gate closed (the processor counted one more silenced or
    waited block), so the suspension overlaps exactly the next block. */
class SuspensionOnAnotherThread
{
public:
    explicit SuspensionOnAnotherThread (Qel2AudioProcessor& p) : processor (p), before (found())
    {
        thread = std::thread ([this]
        {
            processor.suspendAudioIO (true);
            held = true;
            while (found() == before)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            processor.suspendAudioIO (false);
        });
        while (! held.load())
            std::this_thread::yield();
    }
    ~SuspensionOnAnotherThread() { thread.join(); }

private:
    int64_t found() const { return processor.getSilencedBlocks() + processor.getWaitedBlocks(); }

    Qel2AudioProcessor& processor;
    const int64_t before;
    std::atomic<bool> held { false };
    std::thread thread;
};
} // namespace

// In real time a block while suspended is silence, reaches no voice and
// never waits; offline it waits until the suspension (another thread's) is
// given back, and then plays its note.
TEST (ProcessorAudio, ASuspendedBlockIsSilenceInRealTimeAndWaitsOffline)
{
    for (const bool offline : { false, true })
    {
        auto p = makeReady();
        p->setNonRealtime (offline);
        const auto silenced = p->getSilencedBlocks();
        const auto waited = p->getWaitedBlocks();
        if (offline)
        {
            const SuspensionOnAnotherThread suspension (*p);
            EXPECT_GT (playNote (*p, 40, 20), 0.001f) << "the note of the block that waited sounds";
            EXPECT_EQ (p->getWaitedBlocks(), waited + 1);
            EXPECT_EQ (p->getSilencedBlocks(), silenced);
            continue;
        }
        p->suspendAudioIO (true);
        EXPECT_EQ (playNote (*p, 40, 4), 0.0f);
        EXPECT_TRUE (p->instrument.audioModule.activeVoices.empty());
        EXPECT_EQ (p->getSilencedBlocks(), silenced + 4);
        EXPECT_EQ (p->getWaitedBlocks(), waited);
        p->suspendAudioIO (false);
        EXPECT_GT (playNote (*p, 40, 20), 0.001f);
    }
}

TEST (ProcessorAudio, OverlappingSuspensionsKeepBlocksOutUntilTheLastOneEnds)
{
    // Two rebuilds that overlap (on two threads) each suspend and resume:
    // the first to end must not let blocks in while the other still works.
    // In real time, where the blocks do not wait for it.
    auto p = makeReady();
    p->setNonRealtime (false);
    p->suspendAudioIO (true);
    p->suspendAudioIO (true);
    p->suspendAudioIO (false);
    const auto silenced = p->getSilencedBlocks();
    EXPECT_EQ (playNote (*p, 40, 4), 0.0f);
    EXPECT_EQ (p->getSilencedBlocks(), silenced + 4) << "one suspension is still held";
    EXPECT_TRUE (p->instrument.audioModule.activeVoices.empty());
    p->suspendAudioIO (false);
    EXPECT_GT (playNote (*p, 40, 20), 0.001f);
}

// An offline render (a host's export) loses nothing to another thread: a
// bare suspension taken and given back on another thread, overlapping the
// block that holds a note-on, leaves every note in and the render exactly as
// it is without it.
TEST (ProcessorAudio, AnOfflineRenderIsTheSameWhenAnotherThreadSuspendsDuringANoteOn)
{
    struct Note { int block, key; };
    constexpr Note notes[] { { 1, 40 }, { 14, 43 }, { 27, 45 } };
    constexpr int blocks = 40, heldBlocks = 8, suspendedBlock = 14;

    struct Render
    {
        std::vector<float> samples;
        int noteOns = 0;
        int64_t silenced = 0, waited = 0;
    };
    auto render = [&] (bool suspend)
    {
        Render r;
        auto p = makeReady();
        p->parameterList.midiOut_ = true;
        const auto silenced = p->getSilencedBlocks();
        const auto waited = p->getWaitedBlocks();
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            for (const auto& n : notes)
            {
                if (b == n.block)
                    midi.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8) 100), 100);
                if (b == n.block + heldBlocks)
                    midi.addEvent (juce::MidiMessage::noteOff (1, n.key), 100);
            }
            std::optional<SuspensionOnAnotherThread> suspension;
            if (suspend && b == suspendedBlock)
                suspension.emplace (*p);
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            midi.ensureSize (2048);
            p->processBlock (buffer, midi);
            for (const auto m : midi)
                r.noteOns += m.getMessage().isNoteOn() ? 1 : 0;
            for (int c = 0; c < 2; ++c)
                r.samples.insert (r.samples.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
        }
        r.silenced = p->getSilencedBlocks() - silenced;
        r.waited = p->getWaitedBlocks() - waited;
        return r;
    };

    const auto plain = render (false);
    const auto suspended = render (true);
    EXPECT_EQ (plain.noteOns, (int) std::size (notes));
    EXPECT_EQ (suspended.noteOns, (int) std::size (notes)) << "every note is present";
    EXPECT_EQ (suspended.silenced + suspended.waited, 1) << "the suspension overlapped the note-on's block";
    EXPECT_EQ (suspended.silenced, 0);
    ASSERT_EQ (plain.samples.size(), suspended.samples.size());
    size_t differing = 0;
    for (size_t i = 0; i < plain.samples.size(); ++i)
        differing += plain.samples[i] != suspended.samples[i] ? 1 : 0;
    EXPECT_EQ (differing, 0u) << "the render is the same without the suspension";
}

TEST (ProcessorAudio, OnlyTwoAndThreeByteMessagesReachTheEngine)
{
    auto p = makeReady();
    EventRecorder recorder;
    auto* module = p->instrument.controlModule;
    p->instrument.controlModule = &recorder;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (2, 5), 3);
    const juce::uint8 sysex[] { 0xF0, 0x7E, 0x01, 0xF7 };
    midi.addEvent (sysex, 4, 5);
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 90), 7);
    midi.addEvent (juce::MidiMessage (0xF8), 9);   // clock: one byte
    renderBlock (*p, midi);
    p->instrument.controlModule = module;

    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_EQ (recorder.events[0].numBytes, 2);
    EXPECT_EQ (recorder.events[0].status, 0xC0);
    EXPECT_EQ (recorder.events[0].channel, 1);
    EXPECT_EQ (recorder.events[0].data1, 5);
    EXPECT_EQ (recorder.events[1].numBytes, 3);
    EXPECT_EQ (recorder.events[1].data1, 45);
    EXPECT_EQ (recorder.events[1].fromHost, 1);
    EXPECT_EQ (recorder.events[1].eventTag, -1);
}

TEST (ProcessorAudio, MidiOutFollowsTheSetting)
{
    for (bool enabled : { true, false })
    {
        auto p = makeReady();
        p->parameterList.midiOut_ = enabled;
        int noteOns = 0, echoed = 0;
        for (int b = 0; b < 4; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100), 0);   // key switch
                midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 10);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);
            }
            renderBlock (*p, midi);
            for (const auto m : midi)
            {
                noteOns += m.getMessage().isNoteOn() ? 1 : 0;
                echoed += m.getMessage().isController() || m.getMessage().getNoteNumber() == 24 ? 1 : 0;
            }
        }
        EXPECT_EQ (noteOns > 0, enabled);
        EXPECT_EQ (echoed, 0) << "the host's MIDI is never echoed";
    }
}

// MIDI out lands where the host sent the note: past the engine's 512-frame
// chunks and through the rate converter (a 48 kHz host runs a 44.1 kHz engine).
TEST (ProcessorAudio, MidiOutKeepsTheHostPositionOfTheNote)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int at : { 10, 700, 1023 })
        {
            auto p = makeReady (rate);
            p->parameterList.midiOut_ = true;
            p->prepareToPlay (rate, 1024);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100), 0);   // key switch
            renderBlock (*p, midi, 1024);
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), at);
            renderBlock (*p, midi, 1024);
            int position = -1;
            for (const auto m : midi)
                if (m.getMessage().isNoteOn())
                    position = m.samplePosition;
            EXPECT_NEAR (position, at, 2) << rate << " Hz, note at " << at;
        }
}

TEST (ProcessorAudio, HostStopIsHandledOnce)
{
    auto p = makeReady();
    ManualPlayHead head;
    p->setPlayHead (&head);
    juce::MidiBuffer none;

    head.playing = true;
    head.ppq = 4.0;
    renderBlock (*p, none);
    EXPECT_TRUE (p->parameterList.hostPlaying_.load());
    EXPECT_DOUBLE_EQ (p->parameterList.clockStartPosition(), 4.0);

    p->setParameterFromGUI (R_Play_Toggle, 1.0f, nullptr);
    p->ctrlModule.heldArticulationKey = 25;
    head.playing = false;
    renderBlock (*p, none);
    EXPECT_FALSE (p->parameterList.hostPlaying_.load());
    EXPECT_DOUBLE_EQ (p->parameterList.hostPosition_.load(), 0.0);
    EXPECT_EQ (p->parameterList.getParameter (R_Play_Toggle) > 0.5f, false);
    EXPECT_EQ (p->ctrlModule.heldArticulationKey, -1);

    p->setParameterFromGUI (R_Play_Toggle, 1.0f, nullptr);
    renderBlock (*p, none);
    EXPECT_GT (p->parameterList.getParameter (R_Play_Toggle), 0.5f) << "a stopped host is handled once";

    // A missing play head counts as a stop after playing.
    head.playing = true;
    renderBlock (*p, none);
    head.present = false;
    renderBlock (*p, none);
    EXPECT_FALSE (p->parameterList.hostPlaying_.load());
    EXPECT_EQ (p->parameterList.getParameter (R_Play_Toggle) > 0.5f, false);
    p->setPlayHead (nullptr);
}

TEST (ProcessorAudio, TempoChangesRecomputeTheBeatRates)
{
    auto p = makeReady (48000.0);
    EXPECT_DOUBLE_EQ (p->parameterList.qnIncrement_, 2.0 / 48000.0);

    struct Case { double bpm; int denominator; };
    for (const auto& c : { Case { 90.0, 4 }, Case { 90.0, 8 }, Case { 150.0, 8 } })
    {
        p->updateBpm (c.bpm, c.denominator);
        EXPECT_DOUBLE_EQ (p->parameterList.beatsPerSecond_.load(), c.bpm / 60.0);
        EXPECT_DOUBLE_EQ (p->parameterList.beatsPerMs_.load(), c.bpm / 60000.0);
        EXPECT_DOUBLE_EQ (p->parameterList.qnIncrement_, c.bpm / 60.0 / 48000.0);
        EXPECT_EQ (p->parameterList.timeSigDenominator_.load(), c.denominator);
    }

    // The delay takes the tempo on the message thread.
    p->controller.applyHostTempo();
    EXPECT_TRUE (p->controller.isGuiFlagRaised (ZnPluginController::tempoChanged));
    EXPECT_EQ (p->fxModule.delay.instance (0).getTempo(), 150.0);
    EXPECT_EQ (p->fxModule.delay.instance (0).getDenominator(), 8);

    // Without the sync the delay keeps its own tempo; a new denominator still applies.
    p->setParameterFromGUI (FX_Delay_BPMSync, 0.0f, nullptr);
    p->setParameterFromGUI (FX_Delay_BPM, 100.0f, nullptr);
    p->updateBpm (80.0, 2);
    p->controller.applyHostTempo();
    EXPECT_EQ (p->fxModule.delay.instance (0).getTempo(), 100.0);
    EXPECT_EQ (p->fxModule.delay.instance (0).getDenominator(), 2);
}

TEST (ProcessorAudio, ParameterIdsOutsideTheTableAreIgnored)
{
    auto p = makeReady();
    const auto before = [&p]
    {
        juce::MemoryBlock b;
        p->getStateInformation (b);
        return b;
    }();
    for (int id : { -1, 354, 1000, std::numeric_limits<int>::min() })
    {
        p->setParameterFromGUI (id, 0.5f, nullptr);
        p->setParameterFromAudio (id, 0.5f);
    }
    juce::MemoryBlock after;
    p->getStateInformation (after);
    EXPECT_EQ (before, after);
    p->setParameterFromAudio (M_Master_Vol, 0.5f);
    EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), 0.5f);
}

// In real time a host's recall of a state that keeps the database and the
// voice count changes nothing a block reads in place: the blocks that come
// while it runs on the host's thread render, none is silence. Blocks of 64
// and 512 frames, rendered back to back while the host recalls.
TEST (ProcessorAudio, ARealTimeRecallThatKeepsTheVoicesSilencesNoBlock)
{
    for (const int frames : { 64, 512 })
    {
        auto p = makeReady (48000.0);
        p->setNonRealtime (false);
        juce::MemoryBlock same, louder;
        p->getStateInformation (same);
        p->setParameterFromGUI (M_Master_Vol, 1.8f, nullptr);
        p->getStateInformation (louder);
        p->setParameterFromGUI (M_Master_Vol, 0.9f, nullptr);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 100), 0);
        renderBlock (*p, midi, frames);
        const auto silenced = p->getSilencedBlocks();
        std::atomic<bool> recalled { false };
        std::thread host ([&]
        {
            for (int i = 0; i < 4; ++i)
            {
                const auto& state = i % 2 == 0 ? louder : same;
                p->setStateInformation (state.getData(), (int) state.getSize());
            }
            recalled = true;
        });
        int blocks = 0;
        while (! recalled.load())
        {
            juce::MidiBuffer none;
            renderBlock (*p, none, frames);
            ++blocks;
        }
        host.join();
        EXPECT_EQ (p->getSilencedBlocks() - silenced, 0) << frames << " frames, " << blocks << " blocks during the recalls";
    }
}

namespace
{
/** What a host does to an instance between two runs: re-activates it at the
    rate it had (as before an export), or resets it (setProcessing (false)). */
struct HostPause
{
    const char* what;
    void (*call) (Qel2AudioProcessor&, double rate);
};
constexpr double pauseRate = 48000.0;
constexpr int pauseBlock = 512;
const HostPause hostPauses[] {
    { "release and prepare at the same rate", [] (Qel2AudioProcessor& p, double rate) { p.releaseResources(); p.prepareToPlay (rate, pauseBlock); } },
    { "reset", [] (Qel2AudioProcessor& p, double) { p.reset(); } },
};

/** A processor at the host rate with the delay on or off and the reverb on
    (as the default state has it), holding key 40 for 0.2 s: a note, echoes
    and a tail sound. */
std::unique_ptr<Qel2AudioProcessor> holdingANote (bool delayOn, double rate = pauseRate)
{
    auto p = makeReady (rate);
    p->setParameterFromGUI (FX_Delay_Toggle, delayOn ? 1.0f : -1.0f, nullptr);
    EXPECT_GT (p->parameterList.getParameter (FX_Reverb_Toggle), 0.5f);
    EXPECT_GT (p->parameterList.getParameter (FX_Bypassed), 0.5f) << "the rack is in use";
    float peak = 0.0f;
    for (int b = 0; b < (int) (0.2 * rate) / pauseBlock; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        peak = renderBlock (*p, midi, pauseBlock);
    }
    EXPECT_GT (peak, 0.001f) << "the note sounds";
    return p;
}

/** Key 40 struck at the next block's start, from the sample library's first
    round-robin place; `seconds` of both channels, one after the other. */
std::vector<float> strikeFromTheFirstCycle (Qel2AudioProcessor& p, double seconds)
{
    ZnSamplePool::getInstance().resetCycle();
    const int blocks = (int) (seconds * pauseRate) / pauseBlock;
    std::vector<float> left, right;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        midi.ensureSize (2048);
        juce::AudioBuffer<float> buffer (2, pauseBlock);
        buffer.clear();
        p.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + pauseBlock);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + pauseBlock);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

double decibels (float level) { return 20.0 * std::log10 (std::max ((double) level, 1.0e-12)); }
} // namespace

// After a host's reset or re-activation nothing that played before sounds:
// the held note stops, the delay's echoes and the reverb's tail are gone, and
// where the host rate is converted, the converter's filters hold none of it.
// The run after the pause is in real time: what the pause asked for is served
// without allocating or waiting.
TEST (ProcessorAudio, AHostResetOrReactivationEndsWhatSounded)
{
    struct Row { bool delayOn; double rate; };
    const Row rows[] { { true, pauseRate }, { false, pauseRate },
                       // Doubled, doubled then decimated by 2/3, decimated by 2/3, resampled.
                       { true, 96000.0 }, { true, 64000.0 }, { true, 32000.0 }, { true, 50000.0 } };
    for (const auto& row : rows)
        for (const auto& pause : hostPauses)
        {
            SCOPED_TRACE (std::string (pause.what) + (row.delayOn ? ", delay and reverb at " : ", reverb at ")
                          + std::to_string ((int) row.rate) + " Hz");
            auto p = holdingANote (row.delayOn, row.rate);
            p->setNonRealtime (false);
            pause.call (*p, row.rate);
            float peak = 0.0f;
            for (int b = 0; b < (int) (2.0 * row.rate) / pauseBlock; ++b)
            {
                juce::MidiBuffer none;
                peak = std::max (peak, renderBlock (*p, none, pauseBlock));
            }
            EXPECT_LT (decibels (peak), -120.0) << "the peak of the 2 s after the pause";
            EXPECT_TRUE (p->instrument.audioModule.activeVoices.empty());
        }
}

// A note struck after the pause is the note a fresh instance plays, from the
// same round-robin place: the same string (the held key left the control
// module's lists), no echo or tail of the earlier note, the effects from a
// clear state. A fresh instance's level smoothers rise from 0 while its first
// note sounds (still 48 dB apart after 0.1 s): they are set to their values
// here, as the paused instance's are, and the comparison starts 10 ms in.
TEST (ProcessorAudio, ANoteAfterAHostResetOrReactivationPlaysAsInAFreshInstance)
{
    constexpr double seconds = 1.0;
    auto fresh = makeReady (pauseRate);
    fresh->setParameterFromGUI (FX_Delay_Toggle, 1.0f, nullptr);
    {
        auto& list = fresh->parameterList;
        const auto settle = [] (ZnParamFloat& param) { param.smoothed_ = param.getValue(); };
        for (int id = 0; id < XRDParameterList::numParameters; ++id)
            if (auto* param = list.getParam (id); param != nullptr && (param->kind_ == ZnParam::kindFloat || param->kind_ == ZnParam::kindFloatLog))
                settle (*static_cast<ZnParamFloat*> (param));
        settle (list.leftPanGain_);
        settle (list.rightPanGain_);
    }
    const auto expected = strikeFromTheFirstCycle (*fresh, seconds);
    const size_t half = expected.size() / 2, skip = (size_t) (0.01 * pauseRate);
    for (const auto& pause : hostPauses)
    {
        SCOPED_TRACE (pause.what);
        auto p = holdingANote (true);
        pause.call (*p, pauseRate);
        const auto played = strikeFromTheFirstCycle (*p, seconds);
        ASSERT_EQ (played.size(), expected.size());
        float largest = 0.0f, loudest = 0.0f;
        for (size_t i = 0; i < played.size(); ++i)
            if (i % half >= skip)
            {
                largest = std::max (largest, std::abs (played[i] - expected[i]));
                loudest = std::max (loudest, std::abs (expected[i]));
            }
        EXPECT_GT (loudest, 0.001f) << "the note sounds";
        EXPECT_LT (decibels (largest), -100.0) << "the largest difference from 10 ms on";
    }
}

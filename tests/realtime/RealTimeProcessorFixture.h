#pragma once

// The in-process processor rendering as a real-time host drives it: told it
// renders in real time, short blocks, a play head the test moves, and every
// processBlock inside an audio span of the real-time detector. The test's
// thread plays both the audio thread (inside the spans) and the message
// thread (between blocks, where it carries out the parameter work left for
// it).
#include "tests/plugin/ProcessorFixture.h"
#include "engine/ZnDSHelper.h"
#include "parameters/XRDDeferredChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace realtime_test
{
/** A play head the test moves: it advances by each rendered block while
    playing. Read on the audio thread, written by the test between blocks. */
struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return info;
    }
    void advance (int frames, double rate)
    {
        if (playing)
            ppq += frames / rate * bpm / 60.0;
    }
    bool playing = false;
    double bpm = 120.0, ppq = 0.0;
};

/** MIDI for the first block of a render call: (message, frame in block). */
using Events = std::vector<std::pair<juce::MidiMessage, int>>;

/** One processor prepared for real-time rendering, its play head and the
    detector's record cleared. Build and use it on the test's thread. */
class RealTimeProcessor
{
public:
    static constexpr double rate = 44100.0;
    static constexpr int blockFrames = 256;

    RealTimeProcessor()
    {
        p = processor_test::makeReady (rate);
        // A real-time host: streamed voices never wait for the disk (their
        // refills are done between blocks, see messageThreadTurn).
        p->setNonRealtime (false);
        p->prepareToPlay (rate, blockFrames);
        p->setPlayHead (&head);
        realtime_check::reset();
    }

    ~RealTimeProcessor()
    {
        // The test's thread is the message thread again, for the processor's
        // destruction.
        p->parameterList.audioThreads_.leave();
        p->setPlayHead (nullptr);
        p.reset();
        realtime_check::reset();
    }
    RealTimeProcessor (const RealTimeProcessor&) = delete;
    RealTimeProcessor& operator= (const RealTimeProcessor&) = delete;

    /** Set by a test that plants violations on purpose: the blocks are then
        not failed one by one (the test reads the record itself). */
    bool plantedViolations = false;

    /** Renders `blocks` blocks, `events` in the first; between blocks the
        play head moves on and the other threads' share runs. Returns the
        largest peak; counts the note-ons sent out. */
    float render (const Events& events = {}, int blocks = 1)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            midi.ensureSize (2048);   // as the VST3 wrapper reserves it
            if (b == 0)
                for (const auto& [message, frame] : events)
                    midi.addEvent (message, frame);
            peak = std::max (peak, processor_test::renderBlock (*p, midi, blockFrames, ! plantedViolations));
            for (const auto m : midi)
                notesOut += m.getMessage().isNoteOn() ? 1 : 0;
            head.advance (blockFrames, rate);
            messageThreadTurn();
        }
        return peak;
    }

    /** What the other threads do between two blocks: the message thread
        carries out the parameter work left for it, and the streaming voices'
        refills are done, as a disk-streaming thread keeping real-time pace
        does them before the next block needs them. */
    void messageThreadTurn()
    {
        auto& audioThreads = p->parameterList.audioThreads_;
        const bool wasAudioThread = audioThreads.isAudioThread();
        audioThreads.leave();
        p->parameterList.drainDeferredChanges();
        if (auto* streaming = p->instrument.dsHelper)
            streaming->runOnePass();
        if (wasAudioThread)
            audioThreads.enter();
    }

    /** Sets a host parameter from the audio thread as the VST3 wrapper does
        inside its process call: setValue on the audio thread (our code, in
        the span), then the framework's own listener notification (outside). */
    void automate (juce::AudioProcessorParameter& param, float normalised)
    {
        p->parameterList.audioThreads_.enter();
        if (param.getValue() == normalised)
            return;
        {
            const realtime_check::AudioSpan span;
            param.setValue (normalised);
        }
        param.sendValueChangedMessageToListeners (normalised);
    }

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
    static juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }
    static juce::MidiMessage bend (int value) { return juce::MidiMessage::pitchWheel (1, value); }

    std::unique_ptr<Qel2AudioProcessor> p;
    MovingPlayHead head;
    int notesOut = 0;   // note-ons the processor sent out (MIDI out) so far
};
/** Skips the calling test where the detector is compiled out. */
#define REQUIRE_REALTIME_DETECTOR()  \
    if (! realtime_check::compiledIn) \
    GTEST_SKIP() << "the real-time detector is compiled out in this runner"
} // namespace realtime_test

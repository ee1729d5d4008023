#pragma once

// The in-process processor rendering as a real-time host drives it: told it
// renders in real time, short blocks, a play head the test moves, and every
// processBlock inside an audio span of the real-time detector. A thread of
// the fixture plays the host's audio thread: it renders the blocks and
// applies the host's parameter changes, as a VST3 host's process call does,
// while the test's thread (the message thread) waits; between blocks the
// test's thread carries out the parameter work left for the message thread.
#include "tests/plugin/ProcessorFixture.h"
#include "engine/ZnDSHelper.h"
#include "parameters/XRDDeferredChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

/** The host's audio thread: runs each job handed to it, one at a time,
    while the handing thread waits for it to end. A job opens its own audio
    span; the hand-over itself happens outside any span. */
class HostAudioThread
{
public:
    HostAudioThread() : worker ([this] { serve(); }) {}
    ~HostAudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quitting = true;
        }
        wake.notify_all();
        worker.join();
    }
    HostAudioThread (const HostAudioThread&) = delete;
    HostAudioThread& operator= (const HostAudioThread&) = delete;

    /** Runs job on the audio thread; returns once it has ended. */
    void run (const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = &job;
        done = false;
        wake.notify_all();
        wake.wait (lock, [this] { return done; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return quitting || pending != nullptr; });
            if (quitting)
                return;
            const auto* job = std::exchange (pending, nullptr);
            lock.unlock();
            (*job)();
            lock.lock();
            done = true;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    bool done = false, quitting = false;
    std::thread worker;   // last: it starts once the rest is built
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
            onAudioThread ([&] { peak = std::max (peak, processor_test::renderBlock (*p, midi, blockFrames, ! plantedViolations)); });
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
        p->parameterList.drainDeferredChanges();
        if (auto* streaming = p->instrument.dsHelper)
            streaming->runOnePass();
    }

    /** Sets a host parameter on the audio thread as the VST3 wrapper does
        inside its process call, before the block it belongs to: setValue
        (our code, in the span), then the framework's own listener
        notification (outside). The thread is not marked first: before the
        first block after a preparation the processor does not know it yet. */
    void automate (juce::AudioProcessorParameter& param, float normalised)
    {
        onAudioThread ([&] {
            if (param.getValue() == normalised)
                return;
            {
                const realtime_check::AudioSpan span;
                param.setValue (normalised);
            }
            param.sendValueChangedMessageToListeners (normalised);
        });
    }

    /** The wrapper's switch between offline and real-time rendering, made on
        the audio thread inside its process call, after the block's parameter
        changes and before the block. */
    void setRenderingOffline (bool offline)
    {
        onAudioThread ([&] {
            const realtime_check::AudioSpan span;
            p->setNonRealtime (offline);
        });
    }

    /** Runs job on the host's audio thread; returns once it has ended. */
    void onAudioThread (const std::function<void()>& job) { audio.run (job); }

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
    static juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }
    static juce::MidiMessage bend (int value) { return juce::MidiMessage::pitchWheel (1, value); }

    std::unique_ptr<Qel2AudioProcessor> p;
    HostAudioThread audio;
    MovingPlayHead head;
    int notesOut = 0;   // note-ons the processor sent out (MIDI out) so far
};
/** Skips the calling test where the detector is compiled out. */
#define REQUIRE_REALTIME_DETECTOR()  \
    if (! realtime_check::compiledIn) \
    GTEST_SKIP() << "the real-time detector is compiled out in this runner"
} // namespace realtime_test

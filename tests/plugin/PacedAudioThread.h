#pragma once

// An audio thread that renders one processor's blocks at real-time pace with
// notes playing, and the message loop that the test's main thread runs
// meanwhile as the message thread.
#include "tests/plugin/ProcessorFixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace processor_test
{
/** What one block gave: its peak (1e9 when a sample was not finite),
    whether the render gate refused it, whether it sent MIDI out, and whether
    it started after the restore had ended. */
struct BlockRecord
{
    float peak = 0.0f;
    bool silenced = false;
    bool sentMidi = false;
    bool afterRestore = false;
};

/** An audio thread that renders a block, then sleeps a block's duration,
    until stopped. A note starts every eighth block and ends six blocks later;
    with a controller number given, every third block also sends that
    controller (at frame 100, its value stepping through the range), as a
    control surface moving a learned knob does. Each processBlock call runs
    in an audio span of the real-time detector. */
class PacedAudioThread
{
public:
    static constexpr double rate = 44100.0;
    static constexpr int blockFrames = 512;

    static constexpr int controllerEvery = 3;

    explicit PacedAudioThread (Qel2AudioProcessor& p, int controllerNumber = -1) : processor (p), controller (controllerNumber)
    {
        records.reserve (4096);
        thread = std::thread ([this] { run(); });
    }

    ~PacedAudioThread() { stop(); }

    void stop()
    {
        stopRequested = true;
        if (thread.joinable())
            thread.join();
    }

    /** Test thread: returns once `more` further blocks have been rendered. */
    void waitForBlocks (int more)
    {
        const int target = rendered.load() + more;
        while (rendered.load() < target)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    /** Blocks started from now on count as after the restore. */
    void markRestored() { restored = true; }

    /** Blocks rendered so far. Any thread. */
    int renderedBlocks() const { return rendered.load(); }

    /** After stop(). */
    const std::vector<BlockRecord>& blocks() const { return records; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        const auto blockDuration = std::chrono::microseconds ((int64_t) (1.0e6 * blockFrames / rate));
        for (int block = 0; ! stopRequested.load(); ++block)
        {
            midi.clear();
            const int note = 40;
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            else if (block % 8 == 6)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            if (controller >= 0 && block % controllerEvery == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, (block / controllerEvery * 37) % 128), 100);
            buffer.clear();

            BlockRecord record;
            record.afterRestore = restored.load();
            const auto silencedBefore = processor.getSilencedBlocks();
            {
                const realtime_check::AudioSpan span;
                processor.processBlock (buffer, midi);
            }
            record.silenced = processor.getSilencedBlocks() > silencedBefore;
            record.sentMidi = ! midi.isEmpty();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockFrames; ++i)
                {
                    const float s = buffer.getSample (c, i);
                    record.peak = std::isfinite (s) ? std::max (record.peak, std::abs (s)) : 1.0e9f;
                }
            records.push_back (record);
            ++rendered;
            std::this_thread::sleep_for (blockDuration);
        }
    }

    Qel2AudioProcessor& processor;
    const int controller;
    std::vector<BlockRecord> records;
    std::atomic<int> rendered { 0 };
    std::atomic<bool> restored { false };
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};

/** Runs the message loop on this thread (the message thread) until done(). */
inline void runMessageLoopUntil (const std::function<bool()>& done)
{
    while (! done())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace processor_test

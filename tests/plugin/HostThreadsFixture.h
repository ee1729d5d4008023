#pragma once

// A host calling into one processor on a thread of its own while the test's
// main thread does the editor's and the drain's work as the message thread
// and an audio thread renders at real-time pace: each side loops its calls
// for a bounded time, and a watch ends the process if they get stuck.
#include "tests/StuckWatch.h"
#include "tests/plugin/PacedAudioThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace processor_test
{
/** Seconds each pair of threads runs: TORVELL_CONCURRENT_SECONDS (a longer
    run by hand, e.g. 10), else 1.5 (the ThreadSanitizer suite's share of
    CI's time). */
inline double concurrentSeconds()
{
    if (const char* text = std::getenv ("TORVELL_CONCURRENT_SECONDS"))
        if (const double seconds = juce::String (text).getDoubleValue(); seconds > 0.0)
            return seconds;
    return 1.5;
}

/** Dispatches what is waiting for the message thread (the timers: the
    deferred changes' drain, the controller), a bounded number of messages. */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** A stereo 16-bit WAV of `frames` frames of a decaying response. */
inline juce::File writeResponseWav (const juce::File& file, int frames)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> response (2, frames);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            response.setSample (ch, i, std::exp (-(0.01f + 0.01f * (float) ch) * (float) i));
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    if (writer == nullptr)
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    else
        writer->writeFromAudioSampleBuffer (response, 0, frames);
    return file;
}

/** One processor rendering in real time on the paced audio thread, files in
    a temporary folder of the test, and a watch over the whole test. The
    test's main thread is the message thread. */
class HostThreadsFixture : public ::testing::Test
{
protected:
    static constexpr double rate = PacedAudioThread::rate;
    static constexpr int blockFrames = PacedAudioThread::blockFrames;
    /** How long the threads may take beyond the run before the test counts as stuck. */
    static constexpr double stuckSeconds = 60.0;

    HostThreadsFixture() : watch (concurrentSeconds() + stuckSeconds + 30.0) {}

    /** A processor ready to play, rendering in real time (its deferred
        effects work left to the message thread's timer). */
    static std::unique_ptr<Qel2AudioProcessor> makeLive()
    {
        auto p = makeReady (rate);
        p->setNonRealtime (false);
        p->prepareToPlay (rate, blockFrames);
        return p;
    }

    /** The chunk getStateInformation gives now. */
    static juce::MemoryBlock chunkOf (Qel2AudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    static void restore (Qel2AudioProcessor& p, const juce::MemoryBlock& chunk)
    {
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    /** The paced audio thread on p (sending controllerNumber every few
        blocks when given), started with the real-time detector's record
        cleared, once it has rendered a few blocks. */
    static std::unique_ptr<PacedAudioThread> startAudio (Qel2AudioProcessor& p, int controllerNumber = -1)
    {
        realtime_check::reset();
        auto audio = std::make_unique<PacedAudioThread> (p, controllerNumber);
        audio->waitForBlocks (4);
        return audio;
    }

    /** Runs each host loop on a thread of its own, round after round, and
        messageRound on this thread (the message thread, dispatching what
        waits for it between rounds), for concurrentSeconds(); then lets the
        host threads end their rounds and joins them. Returns the rounds the
        message thread did. */
    static int runAtOnce (std::initializer_list<std::function<void (int round)>> hostLoops,
                          const std::function<void (int round)>& messageRound)
    {
        std::atomic<bool> stop { false };
        std::atomic<int> running { (int) hostLoops.size() };
        std::vector<std::thread> hosts;
        for (const auto& loop : hostLoops)
            hosts.emplace_back ([&stop, &running, loop]
            {
                for (int round = 0; ! stop.load(); ++round)
                    loop (round);
                --running;
            });
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (concurrentSeconds());
        int rounds = 0;
        for (; std::chrono::steady_clock::now() < end; ++rounds)
        {
            messageRound (rounds);
            dispatchPendingMessages();
        }
        stop = true;
        // The message loop goes on while the host threads end their rounds.
        runMessageLoopUntil ([&running] { return running.load() == 0; });
        for (auto& host : hosts)
            host.join();
        return rounds;
    }

    /** Stops the audio thread after `blocks` more blocks that start once the
        threads are done, and checks what every block gave: bounded, and
        notes heard in the blocks after the run (the render gate open).
        `loudest` is the bound of a sound signal; a test whose changes raise
        the level (an automated makeup gain) raises it by as much. */
    static void expectPlayingAfterTheRun (PacedAudioThread& audio, int blocks = 24, float loudest = 4.0f)
    {
        audio.markRestored();
        audio.waitForBlocks (blocks);
        audio.stop();
        EXPECT_TRUE (realtime_check::noViolation());
        float after = 0.0f;
        const auto& records = audio.blocks();
        for (size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_LT (records[i].peak, loudest) << "block " << i << " is not a bounded signal";
            if (records[i].afterRestore)
                after = std::max (after, records[i].peak);
        }
        EXPECT_GT (after, 0.0005f) << "notes are heard once the threads are done";
    }

    ScopedTempDir temp;

private:
    StuckWatch watch;
};
} // namespace processor_test

#include "HostRender.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace
{
/** Room for the plug-in's MIDI out in one block, in bytes. */
constexpr int midiBufferBytes = 64 * 1024;
/** Room for MIDI-out events per block in a real-time render (and a floor). */
constexpr size_t midiOutPerBlock = 16, midiOutFloor = 4096;

/** Gives the calling thread a real-time scheduling class, as a host's audio
    thread has; where the system refuses it, the thread keeps its own. */
void raiseToAudioPriority()
{
    sched_param param {};
    param.sched_priority = std::max (sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO) / 2);
    pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
}
} // namespace

HostRender::HostRender (juce::AudioPluginInstance& pluginIn, HostPlayHead& playHeadIn, int blockSizeIn, double rateIn,
                        juce::int64 totalFramesIn, HostSchedule scheduleIn, Clock::time_point instantiatedIn)
    : plugin (pluginIn), playHead (playHeadIn), blockSize (blockSizeIn), rate (rateIn), totalFrames (totalFramesIn),
      schedule (std::move (scheduleIn)), instantiated (instantiatedIn), outChannels (plugin.getTotalNumOutputChannels()),
      levels (outChannels)
{
    const int bufferChannels = std::max (plugin.getTotalNumInputChannels(), outChannels);
    block.setSize (std::max (1, bufferChannels), blockSize);
    midi.ensureSize (midiBufferBytes);
}

HostRender::~HostRender()
{
    stopLoop();
}

void HostRender::renderOffline (const BlockSink& blockSink)
{
    sink = blockSink ? &blockSink : nullptr;
    for (juce::int64 position = 0; position < totalFrames; position += blockSize)
        renderBlock (position);
    sink = nullptr;
}

void HostRender::renderOfflineWithMessageWork (const BlockSink& blockSink, juce::int64 at, std::function<void()> work)
{
    sink = blockSink ? &blockSink : nullptr;
    std::thread render ([this, at, &work]
    {
        bool handedOver = false;
        for (juce::int64 position = 0; position < totalFrames; position += blockSize)
        {
            if (! handedOver && at < position + blockSize)
            {
                // The message thread does the work while this render waits:
                // the block that holds its time is the first to follow it.
                juce::WaitableEvent done;
                juce::MessageManager::callAsync ([&work, &done]
                {
                    work();
                    done.signal();
                });
                done.wait();
                handedOver = true;
            }
            renderBlock (position);
        }
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    render.join();
    sink = nullptr;
}

void HostRender::keepWholeOutput()
{
    rendered.setSize (std::max (1, outChannels), (int) totalFrames);
    rendered.clear();
}

void HostRender::renderRealtime()
{
    const auto blocks = (size_t) ((totalFrames + blockSize - 1) / blockSize);
    midiOut.reserve (std::max (midiOutFloor, blocks * midiOutPerBlock));
    boundedMidiOut = true;
    keepWholeOutput();

    std::thread audio ([this]
    {
        paceBlocks (false);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    audio.join();
}

void HostRender::startLoop()
{
    if (audioThread.joinable())
        return;
    keepMidiOut = false;
    stopRequested = false;
    keepWholeOutput();
    audioThread = std::thread ([this] { paceBlocks (true); });
}

void HostRender::stopLoop()
{
    stopRequested = true;
    if (audioThread.joinable())
        audioThread.join();
}

void HostRender::paceBlocks (bool loop)
{
    raiseToAudioPriority();
    const auto blockDuration = std::chrono::duration_cast<Clock::duration> (
        std::chrono::duration<double> (double (blockSize) / rate));
    auto due = Clock::now();
    juce::int64 position = 0;
    while (loop ? ! stopRequested.load() : position < totalFrames)
    {
        renderBlock (position);
        position += blockSize;
        if (loop && position >= totalFrames)
        {
            // The next pass: the schedule from its start, the transport on.
            position = 0;
            transportOffset += totalFrames;
            nextEvent = 0;
            nextAutomation = 0;
        }
        // The next block is due one block duration after this one was;
        // after a late block the schedule starts again from now, as a
        // sound card that skipped a period would.
        due += blockDuration;
        const auto now = Clock::now();
        if (due < now)
            due = now;
        std::this_thread::sleep_until (due);
    }
}

void HostRender::renderBlock (juce::int64 position)
{
    const auto started = Clock::now();
    const int frames = (int) std::min<juce::int64> (blockSize, totalFrames - position);
    const auto end = position + frames;

    while (nextAutomation < schedule.automation.size() && schedule.automation[nextAutomation].sample < end)
    {
        // The host side of a hosted parameter hands the value to the
        // plug-in with the block; the plug-in's wrapper sets it and notifies
        // its listeners before it calls the processor.
        const auto& point = schedule.automation[nextAutomation++];
        point.parameter->setValue (point.value);
    }
    while (nextTempo < schedule.tempoChanges.size() && schedule.tempoChanges[nextTempo].sample < end)
        playHead.setTempo (schedule.tempoChanges[nextTempo++].bpm, transportOffset + position);

    block.setSize (block.getNumChannels(), frames, false, false, true);
    block.clear();
    midi.clear();
    const auto& events = schedule.events;
    while (nextEvent < events.size() && events[nextEvent].sample < end)
    {
        const auto offset = (int) std::max<juce::int64> (0, events[nextEvent].sample - position);
        midi.addEvent (events[nextEvent].message, offset);
        ++nextEvent;
    }

    playHead.setSamplePosition (transportOffset + position);
    plugin.processBlock (block, midi);

    const auto ended = Clock::now();
    const auto took = ended - started;
    if (took > std::chrono::duration<double> (double (frames) / rate))
        ++lateBlocks;

    float blockPeak = 0.0f;
    for (int c = 0; c < outChannels; ++c)
        blockPeak = std::max (blockPeak, block.getMagnitude (c, 0, frames));
    peakSeen = std::max (peakSeen, blockPeak);
    const bool loud = blockPeak > loudPeak;
    if (loud && loudStretch.load (std::memory_order_relaxed) == 0)
        ++loudStretches;
    loudStretch.store (loud ? loudStretches : 0, std::memory_order_relaxed);
    if (firstSoundMs < 0.0 && blockPeak > soundThreshold)
        firstSoundMs = std::chrono::duration<double, std::milli> (ended - instantiated).count();

    levels.add (block, frames);
    if (sink != nullptr)
        (*sink) (block, frames);
    if (rendered.getNumSamples() >= position + frames)
        for (int c = 0; c < outChannels; ++c)
            rendered.copyFrom (c, (int) position, block, c, 0, frames);
    if (! keepMidiOut)
        return;
    for (const auto metadata : midi)
    {
        auto message = metadata.getMessage();
        if (message.isNoteOn())
            ++midiOutNotes;
        if (boundedMidiOut && midiOut.size() == midiOut.capacity())
            ++droppedMidiOut;
        else
            midiOut.push_back ({ position + metadata.samplePosition, message });
    }
}

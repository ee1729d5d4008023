#pragma once

#include "HostLevels.h"
#include "HostPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

/** A MIDI message at a sample position from the start of the render. */
struct TimedMessage
{
    juce::int64 sample;
    juce::MidiMessage message;
};

/** A host parameter change as a host's automation makes it: the normalised
    value is set before the block that holds sample. */
struct HostAutomationPoint
{
    juce::int64 sample;
    juce::AudioProcessorParameter* parameter;
    float value;
};

/** A transport tempo change from the block that holds sample on. */
struct HostTempoPoint
{
    juce::int64 sample;
    double bpm;
};

/** What a render plays: every list sorted by sample (equal samples keep
    their order). */
struct HostSchedule
{
    std::vector<TimedMessage> events;
    std::vector<HostAutomationPoint> automation;
    std::vector<HostTempoPoint> tempoChanges;
};

/** Renders a prepared plug-in block by block: before each block, the
    automation points and tempo changes that fall inside it (or earlier) are
    applied and its MIDI events are handed over at their offsets; the output's
    levels and the plug-in's MIDI out are collected.

    Offline, everything runs on the calling thread (or on a thread of its
    own, beside the message loop) as fast as the plug-in goes, and each
    block's output goes to the caller's sink as it is made (no full-length
    copy is kept). In real time, an audio thread of its own (with
    a real-time scheduling class where the system grants one) renders one
    block every block duration of a steady clock (sleeping between blocks,
    never inside one) while the calling thread, which must be the message
    thread, runs the message loop until the render ends; the whole output is
    kept (from silence) for the caller to read afterwards. The audio thread
    allocates nothing: the output, the MIDI buffer and the MIDI-out list are
    sized beforehand, and MIDI-out events past the list's room are dropped
    and counted.

    Looped, the same audio thread renders the schedule over and over (the
    events and automation again from the start of each pass, the transport
    running on without a jump, tempo changes kept once made) from
    startLoop() until stopLoop(), while the caller runs the message loop as
    it needs; the output holds the latest pass and no MIDI out is kept.

    The plug-in, its play head (the one given here) and the parameters of
    the schedule outlive the render. One render per object.

    The render also times the start: from `instantiated` (the moment just
    before the host asked the factory for the instance) to the end of the
    first block whose output is not silent (any sample magnitude above
    `soundThreshold`). */
class HostRender
{
public:
    using Clock = std::chrono::steady_clock;

    /** A block with a sample magnitude above this sounds. */
    static constexpr float soundThreshold = 1.0e-6f;
    /** A block with a sample magnitude above this (-40 dB) is loud: it
        lights the editor's meters. */
    static constexpr float loudPeak = 0.01f;

    /** Takes each offline block as it is made: the block's buffer (the
        plug-in's output channels first) and its frame count. */
    using BlockSink = std::function<void (const juce::AudioBuffer<float>& block, int frames)>;

    HostRender (juce::AudioPluginInstance& plugin, HostPlayHead& playHead, int blockSize, double rate,
                juce::int64 totalFrames, HostSchedule schedule, Clock::time_point instantiated);

    /** Stops a looped render that still runs. */
    ~HostRender();

    /** Renders every block on the calling thread, handing each to sink (an
        empty sink drops them). */
    void renderOffline (const BlockSink& sink);

    /** Renders offline as renderOffline does, but on a thread of its own
        while the calling thread (the message thread) runs the message loop,
        as a host exports; before the block that holds sample `at`, the
        render hands `work` to the message thread and waits until it has
        returned. Returns when the render has ended. */
    void renderOfflineWithMessageWork (const BlockSink& sink, juce::int64 at, std::function<void()> work);

    /** Renders at real-time pace on an audio thread while the calling thread
        (the message thread) runs the message loop; returns when the render
        has ended. */
    void renderRealtime();

    /** Starts the looped real-time render on its audio thread and returns at
        once. Message thread; at most once per object. */
    void startLoop();

    /** Ends the looped render after the block in progress and joins its
        thread; nothing when no loop runs. Message thread. */
    void stopLoop();

    /** The whole output of a real-time or looped render (empty offline). */
    const juce::AudioBuffer<float>& getRendered() const noexcept { return rendered; }
    /** The levels of every block rendered so far, over the plug-in's output
        channels (read them once the render has ended). */
    const HostLevels& getLevels() const noexcept { return levels; }
    const std::vector<TimedMessage>& getMidiOut() const noexcept { return midiOut; }
    int getMidiOutNotes() const noexcept { return midiOutNotes; }
    /** Blocks whose processing (automation, tempo, MIDI in and the plug-in's
        block) took longer than the block lasts. */
    int getLateBlocks() const noexcept { return lateBlocks; }
    /** MIDI-out events a real-time render had no room for. */
    int getDroppedMidiOut() const noexcept { return droppedMidiOut; }
    /** Milliseconds from `instantiated` to the end of the first block that
        sounded; -1 when no block did. */
    double getFirstSoundMs() const noexcept { return firstSoundMs; }
    /** The largest sample magnitude of every block rendered so far (read it
        once the render has ended). */
    float getPeak() const noexcept { return peakSeen; }
    /** Which stretch of sound the output is in as of the block rendered
        last: 0 when that block was quiet (no sample magnitude above
        loudPeak), else the number of its stretch of loud blocks, counted
        from 1 and new for every stretch that follows a quiet block. The same
        number at two moments means the output sounded without a break
        between them. Any thread (a looped render's listener asks while it
        runs). */
    juce::int64 getLoudStretch() const noexcept { return loudStretch.load (std::memory_order_relaxed); }

private:
    /** The block that starts at position: apply, process, collect, and count
        it late when it took longer than it lasts. */
    void renderBlock (juce::int64 position);

    /** The audio thread's body: blocks at real-time pace, once through the
        schedule or, looped, until a stop is asked. */
    void paceBlocks (bool loop);

    /** Sizes the full-length output, silent, before a real-time render. */
    void keepWholeOutput();

    juce::AudioPluginInstance& plugin;
    HostPlayHead& playHead;
    const int blockSize;
    const double rate;
    const juce::int64 totalFrames;
    const HostSchedule schedule;
    const Clock::time_point instantiated;

    const int outChannels;
    HostLevels levels;
    const BlockSink* sink = nullptr;   // offline only
    juce::AudioBuffer<float> block, rendered;
    juce::MidiBuffer midi;
    std::vector<TimedMessage> midiOut;
    bool boundedMidiOut = false;   // real time: midiOut never grows past its reserve
    bool keepMidiOut = true;       // false when looped
    juce::int64 transportOffset = 0;   // samples of the passes before this one
    std::thread audioThread;           // the looped render's
    std::atomic<bool> stopRequested { false };
    float peakSeen = 0.0f;
    juce::int64 loudStretches = 0;                // audio thread: stretches begun so far
    std::atomic<juce::int64> loudStretch { 0 };   // see getLoudStretch
    static_assert (std::atomic<juce::int64>::is_always_lock_free);
    size_t nextEvent = 0, nextAutomation = 0, nextTempo = 0;
    int midiOutNotes = 0, lateBlocks = 0, droppedMidiOut = 0;
    double firstSoundMs = -1.0;
};

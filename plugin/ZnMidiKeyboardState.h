#pragma once

#include "foundation/ZnOwnedTimer.h"
#include "foundation/ZnBoundedQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

/** The on-screen keyboard's note state and the two note queues that link it
    to the audio callback, so that the audio thread never touches the
    framework's keyboard state (its lock, its growing event buffer, its
    listeners).

    Threads:
    - The base class is the display state and belongs to the message thread:
      the on-screen keyboard reads it and calls noteOn/noteOff on it, and its
      listeners are called there only.
    - Audio thread: beginBlock() hands the block's host note-ons, note-offs
      and all-notes-off (controller 123) to the display queue, and takes the
      on-screen notes queued since the last block; forEachBlockEvent() then
      walks the host MIDI with those notes merged in.
    - Message thread: drainHostNotes() (a 30 Hz timer of its own, or a test)
      applies the queued host notes to the display state, notifying its
      listeners.
    - prepare() runs on the host's set-up thread while no block runs (the
      host never overlaps preparation and processing): it drops the queued
      on-screen notes and queues a display reset.

    Queues and drop rules (both single-producer, single-consumer, lock-free):
    - host notes to the display: hostQueueSize entries; a note-on is dropped
      once fewer than hostReserve are free; note-offs, all-notes-off and
      resets may use every slot. Should even one of those be lost, the next
      drain turns every displayed note off, so no key stays lit.
    - on-screen notes to the audio thread: screenQueueSize entries; a
      note-on is dropped once fewer than screenReserve are free; note-offs
      may use every slot. A dropped note-on takes its note-off with it, so
      the reserve only holds releases of notes that did reach the engine.
      Events queued more than staleAfterMs before the newest one a block
      takes (clicks made while no block ran) are dropped by that block.
    Every dropped event is counted. */
class ZnMidiKeyboardState : public juce::MidiKeyboardState,
                            private juce::MidiKeyboardState::Listener
{
public:
    static constexpr size_t hostQueueSize = 1024;
    static constexpr size_t hostReserve = 256;
    static constexpr size_t screenQueueSize = 256;
    static constexpr size_t screenReserve = 64;
    static constexpr int drainIntervalMs = 33;
    /** A block forgets on-screen events queued more than this before the
        newest one it takes. */
    static constexpr int staleAfterMs = 500;

    /** Starts the drain timer when a message manager exists. Message thread. */
    ZnMidiKeyboardState();
    ~ZnMidiKeyboardState() override;

    //==========================================================================
    // Audio thread.

    /** Queues hostMidi's note events for the display and takes the on-screen
        events queued so far, spread over a block of numSamples samples
        (spreadPosition); those older than staleAfterMs before the newest are
        dropped. A block without samples takes none: they wait for the next
        block. Never blocks, never allocates. */
    void beginBlock (const juce::MidiBuffer& hostMidi, int numSamples) noexcept;

    /** Calls fn (const juce::uint8* data, int numBytes, int samplePosition)
        for every event of hostMidi and of the on-screen events beginBlock
        took, in sample order; at the same position host events come first,
        on-screen events keep their queue order. hostMidi must be the buffer
        given to beginBlock. */
    template <typename Fn>
    void forEachBlockEvent (const juce::MidiBuffer& hostMidi, Fn&& fn) const
    {
        size_t k = 0;
        for (const auto metadata : hostMidi)
        {
            for (; k < blockCount && blockEvents[k].position < metadata.samplePosition; ++k)
                fn (blockEvents[k].bytes.data(), 3, blockEvents[k].position);
            fn (metadata.data, metadata.numBytes, metadata.samplePosition);
        }
        for (; k < blockCount; ++k)
            fn (blockEvents[k].bytes.data(), 3, blockEvents[k].position);
    }

    /** Number of on-screen events the current block took. */
    size_t blockEventCount() const noexcept { return blockCount; }

    //==========================================================================
    // Set-up thread, while no block runs.

    /** Drops the queued on-screen events and queues a display reset (every
        note off, listeners told). */
    void prepare() noexcept;

    //==========================================================================
    // Message thread.

    /** Applies the host notes queued by the audio thread to the display
        state, in order; the listeners hear them here. */
    void drainHostNotes();

    /** Queues one on-screen note-on or note-off made at timeMs (the
        millisecond counter) for the audio thread; the display state's own
        noteOn/noteOff come here. A time earlier than the previous event's
        counts as the previous event's. Returns false when it was dropped;
        other messages are ignored (false). */
    bool queueScreenEvent (const juce::MidiMessage& message, juce::uint32 timeMs);

    //==========================================================================
    // Any thread.

    /** Host note events the display queue had no room for. */
    juce::uint32 droppedHostEvents() const noexcept { return hostDrops.load (std::memory_order_relaxed); }
    /** On-screen events the audio queue had no room for, with the note-offs
        of dropped note-ons, and the stale ones a block forgot. */
    juce::uint32 droppedScreenEvents() const noexcept { return screenDrops.load (std::memory_order_relaxed); }

    /** The sample at which an event queued at time lands in a block of
        blockLength samples whose first and last queued events came at
        firstTime and lastTime (milliseconds, wrapping):
        (time - first) x blockLength / (last - first + 1), rounded to the
        nearest integer and clamped to 0..blockLength - 1. */
    static int spreadPosition (juce::uint32 time, juce::uint32 firstTime, juce::uint32 lastTime, int blockLength) noexcept;

private:
    /** A short MIDI message; status 0 asks the display for a reset. */
    struct HostNote
    {
        juce::uint8 status = 0, data1 = 0, data2 = 0;
    };

    struct ScreenEvent
    {
        std::array<juce::uint8, 3> bytes {};
        juce::uint32 timeMs = 0;
        int position = 0;
    };

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    void pushHostNote (const HostNote& note, bool urgent) noexcept;
    /** Every displayed note off, listeners told; the framework's own event
        list emptied. Message thread. */
    void resetDisplay();

    ZnBoundedQueue<HostNote, hostQueueSize> hostQueue;
    ZnBoundedQueue<ScreenEvent, screenQueueSize> screenQueue;
    std::atomic<juce::uint32> hostDrops { 0 };
    std::atomic<juce::uint32> screenDrops { 0 };
    /** Set by the audio side when a note-off or reset found no room. */
    std::atomic<bool> hostReleaseLost { false };

    // Audio thread.
    std::array<ScreenEvent, screenQueueSize> blockEvents {};
    size_t blockCount = 0;

    // Message thread.
    /** True while drainHostNotes applies host notes: the listener calls it
        causes are not on-screen notes. */
    bool applyingHostNotes = false;
    /** Channel x note whose on-screen note-on was dropped. */
    std::bitset<16 * 128> droppedNoteOns;
    juce::uint32 lastScreenTime = 0;
    bool anyScreenEvent = false;

    /** Calls drainHostNotes on the message thread; its stop waits for a
        running drain, so the object may be destroyed on a host's thread. */
    ZnOwnedTimer drainTimer { [this] { drainHostNotes(); } };

    JUCE_DECLARE_NON_COPYABLE (ZnMidiKeyboardState)
};

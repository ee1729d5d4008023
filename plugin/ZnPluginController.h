#pragma once

#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"
#include "foundation/ZnBoundedQueue.h"
#include "foundation/ZnMultiProducerQueue.h"
#include "foundation/ZnOwnedTimer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace juce { class AudioProcessor; }
class XRDAudioThreads;

/** The only road between the editor and the audio thread besides parameter
    changes: queues from the editor (and other producers) to the audio
    thread, one queue of note messages from the audio thread to the timer,
    and the GUI update flags.

    Queues are bounded and lock-free. A MIDI event or message posted on one
    of the instance's known audio threads (audioThreads: the parameter
    dispatch during and between blocks, the riff and tab players posting
    during a block) goes to an audio-side queue that only the thread
    rendering the instance's blocks fills and drains; the host renders one
    block of an instance at a time. Every other thread posts to the editor
    queues, which take any number of producers without a lock: a host's
    audio thread that brings parameter changes before its first block has
    made it known posts there too, and never waits. The note queue has one
    producer (the audio thread). A full queue
    drops the newest value and counts it, except that the last
    `reservedForReleases` slots of each queue are kept for note-offs and
    releases (message types 1, 3, 4 and 5; MIDI note-offs), so those are
    never dropped while the reserve lasts. */
class ZnPluginController
{
public:
    /** GUI update flag indices. */
    enum GuiFlag
    {
        tempoChanged = 0,
        keyboardSkinChanged = 1,
        riffPositionChanged = 6,
        riffChanged = 7,
        diceKeyChanged = 8,
        riffPlayChanged = 9,
        beatChanged = 10,
        tabLoaded = 11,
        dialogsOnTopChanged = 12,
        tooltipsChanged = 13,
        fretboardNotesChanged = 14,
        articulationChanged = 15,
        playingPositionChanged = 16,
        forcedStringChanged = 17,
        positionSelectChanged = 18,
        stateLoaded = 19,
        riffNoteDisplayChanged = 23
    };

    static constexpr int numGuiFlags = 24;
    static constexpr size_t queueCapacity = 512;
    static constexpr size_t reservedForReleases = 128;

    /** processor gives the active editor; it may be null (tests). */
    explicit ZnPluginController (juce::AudioProcessor* processor = nullptr);
    virtual ~ZnPluginController();

    /** Any thread: queues a copy for the audio thread, which handles it at
        the end of its next block (at the end of the current one when posted
        during a block). False when the queue was full (the value is dropped
        and counted). Never blocks on a real-time thread. */
    bool postMidiEvent (const ZnMidiEvent& event);
    bool postCtrlMsg (const ZnCtrlMsg& message);

    /** Audio thread: queues a copy of a note message for the timer. Never
        blocks or allocates; a full queue drops and counts. */
    virtual void notifyUiNoteUpdate (const ZnCtrlMsg& message);

    /** Any thread: raises GUI update flag `index` (0..23; others ignored).
        Only the timer clears flags, so a flag raised while no editor exists
        is handled once one is open. */
    virtual void raiseGuiFlag (int index);

    bool isGuiFlagRaised (int index) const noexcept;

    /** Calls timerCallback on the message thread every intervalMs. Any thread. */
    void startTimer (int intervalMs) { timer.start (intervalMs); }
    /** Returns once no timerCallback runs (but one that calls it) and none
        will. Any thread; an owner stops the timer before what timerCallback
        uses goes away. */
    void stopTimer() { timer.stop(); }
    bool isTimerRunning() const noexcept { return timer.isRunning(); }

    /** Message thread, every 100 ms once started: processGuiUpdate. */
    virtual void timerCallback();

    /** Audio thread, last step of every block: drains the editor queues. */
    virtual void processProcUpdate() = 0;

    /** Message thread: drains the note queue, then serves the flags and
        refreshes controls while an editor exists. */
    virtual void processGuiUpdate() = 0;

    /** The threads rendering the owner's blocks, set by the owner before
        anything posts; null: every post goes to the editor queues. */
    const XRDAudioThreads* audioThreads = nullptr;

    /** Whether a message or MIDI event uses the queues' reserve. */
    static bool isRelease (const ZnCtrlMsg& message) noexcept;
    static bool isRelease (const ZnMidiEvent& event) noexcept;

    /** Values dropped because a queue was full. */
    std::atomic<uint64_t> droppedCtrlMsgs { 0 };
    std::atomic<uint64_t> droppedMidiEvents { 0 };
    std::atomic<uint64_t> droppedUiNotes { 0 };

    /** Bodies of the notes sounding now; message thread only. */
    std::vector<ZnCtrlExt> soundingNotes;

protected:
    /** Clears flag `index`; true when it was raised. */
    bool takeGuiFlag (int index) noexcept;

    juce::AudioProcessor* processor;
    std::array<std::atomic<bool>, numGuiFlags> guiFlags {};
    ZnMultiProducerQueue<ZnCtrlMsg, queueCapacity> ctrlMsgQueue;
    ZnMultiProducerQueue<ZnMidiEvent, queueCapacity> midiEventQueue;
    ZnBoundedQueue<ZnCtrlMsg, queueCapacity> uiNoteQueue;
    /** Filled and drained by the real-time thread only, never locked. */
    ZnBoundedQueue<ZnCtrlMsg, queueCapacity> audioCtrlMsgQueue;
    ZnBoundedQueue<ZnMidiEvent, queueCapacity> audioMidiEventQueue;

private:
    ZnOwnedTimer timer { [this] { timerCallback(); } };
};

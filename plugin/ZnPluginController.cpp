/*
 * Routes posted MIDI events and messages to one of two queues, carries note messages towards the
 * timer, and keeps the GUI flags. Both post calls share one template, which picks the queue by the
 * calling thread and asks isRelease whether the value may use the reserve. Draining is left to
 * derived classes, which the timer reaches through processGuiUpdate.
 */
#include "plugin/ZnPluginController.h"

#include "parameters/XRDDeferredChanges.h"

ZnPluginController::ZnPluginController (juce::AudioProcessor* owner) : processor (owner)
{
    for (auto& flag : guiFlags)
        flag.store (false, std::memory_order_relaxed);
}

ZnPluginController::~ZnPluginController()
{
    // A derived class is already gone here, so one whose processGuiUpdate uses its own members has
    // to stop the timer in its own destructor.
    stopTimer();
}

bool ZnPluginController::isRelease (const ZnCtrlMsg& message) noexcept
{
    switch (message.type)
    {
        case ZnCtrlMsg::noteOff:
        case ZnCtrlMsg::groupRelease:
        case ZnCtrlMsg::releaseAll:
        case ZnCtrlMsg::fastReleaseAll:
            return true;
        default:
            return false;
    }
}

bool ZnPluginController::isRelease (const ZnMidiEvent& event) noexcept
{
    // In MIDI a note-on with velocity 0 ends the note: 90 3C 00 counts as a release, 90 3C 01 does
    // not.
    return event.status == 0x80 || (event.status == 0x90 && event.numBytes == 3 && event.data2 == 0);
}

namespace
{
/** Pushes value to the audio-side queue on a known audio thread, else to
    the editor queue (lock-free, any number of producers); counts a drop. */
template <typename Value, typename EditorQueue, typename AudioQueue>
bool post (const Value& value, EditorQueue& editorQueue, AudioQueue& audioQueue, std::atomic<uint64_t>& dropped,
           const XRDAudioThreads* audioThreads)
{
    // With 512 slots and 128 reserved, ordinary values are refused once 384 are taken.
    const bool urgent = ZnPluginController::isRelease (value);
    bool stored = false;
    if (audioThreads != nullptr && audioThreads->isAudioThread())
    {
        stored = audioQueue.push (value, urgent, ZnPluginController::reservedForReleases);
    }
    else
    {
        stored = editorQueue.push (value, urgent, ZnPluginController::reservedForReleases);
    }
    if (! stored)
        dropped.fetch_add (1, std::memory_order_relaxed);
    return stored;
}
} // namespace

bool ZnPluginController::postMidiEvent (const ZnMidiEvent& event)
{
    return post (event, midiEventQueue, audioMidiEventQueue, droppedMidiEvents, audioThreads);
}

bool ZnPluginController::postCtrlMsg (const ZnCtrlMsg& message)
{
    return post (message, ctrlMsgQueue, audioCtrlMsgQueue, droppedCtrlMsgs, audioThreads);
}

void ZnPluginController::notifyUiNoteUpdate (const ZnCtrlMsg& message)
{
    if (! uiNoteQueue.push (message, isRelease (message), reservedForReleases))
        droppedUiNotes.fetch_add (1, std::memory_order_relaxed);
}

void ZnPluginController::raiseGuiFlag (int index)
{
    if (index >= 0 && index < numGuiFlags)
        guiFlags[(size_t) index].store (true, std::memory_order_release);
}

bool ZnPluginController::isGuiFlagRaised (int index) const noexcept
{
    return index >= 0 && index < numGuiFlags && guiFlags[(size_t) index].load (std::memory_order_acquire);
}

bool ZnPluginController::takeGuiFlag (int index) noexcept
{
    // One exchange reads and clears, so a raise that lands just after it stays for the next take.
    return index >= 0 && index < numGuiFlags && guiFlags[(size_t) index].exchange (false, std::memory_order_acq_rel);
}

void ZnPluginController::timerCallback()
{
    processGuiUpdate();
}

#include "plugin/ZnPluginController.h"

ZnPluginController::ZnPluginController (juce::AudioProcessor* owner) : processor (owner)
{
    for (auto& flag : guiFlags)
        flag.store (false, std::memory_order_relaxed);
}

ZnPluginController::~ZnPluginController()
{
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
    return event.status == 0x80 || (event.status == 0x90 && event.numBytes == 3 && event.data2 == 0);
}

bool ZnPluginController::postMidiEvent (const ZnMidiEvent& event)
{
    const std::lock_guard<std::mutex> guard (producerLock);
    if (midiEventQueue.push (event, isRelease (event), reservedForReleases))
        return true;
    droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
    return false;
}

bool ZnPluginController::postCtrlMsg (const ZnCtrlMsg& message)
{
    const std::lock_guard<std::mutex> guard (producerLock);
    if (ctrlMsgQueue.push (message, isRelease (message), reservedForReleases))
        return true;
    droppedCtrlMsgs.fetch_add (1, std::memory_order_relaxed);
    return false;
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
    return index >= 0 && index < numGuiFlags && guiFlags[(size_t) index].exchange (false, std::memory_order_acq_rel);
}

void ZnPluginController::timerCallback()
{
    processGuiUpdate();
}

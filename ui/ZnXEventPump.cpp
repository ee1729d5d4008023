// The framework's X window system and Xlib's names are needed here alone:
// this file is compiled on its own (never batched with others), so that
// Xlib's macros reach no other source.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "ui/ZnXEventPump.h"

ZnXEventPump::ZnXEventPump() { startTimer (intervalMs); }

ZnXEventPump::~ZnXEventPump() { stopTimer(); }

bool ZnXEventPump::dispatchQueuedEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    int waiting = 0;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // QueuedAlready reads nothing from the connection: only what a
        // reply has already brought in counts.
        waiting = x->xEventsQueued (display, QueuedAlready);
        connection = x->xConnectionNumber (display);
    }
    if (waiting <= 0)
        return false;
    // The handler the framework registered for its connection: it takes
    // every queued event, as when the run loop calls it.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}

void ZnXEventPump::timerCallback() { dispatchQueuedEvents(); }

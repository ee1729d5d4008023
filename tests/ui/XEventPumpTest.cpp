// Xlib's names are needed here: this file is compiled on its own, and the
// test framework's headers come before Xlib's macros (None) can reach them.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/ui/UiTestSupport.h"
#include "tools/common/ToolXDisplay.h"
#include "ui/ZnXEventPump.h"

#include <poll.h>

namespace
{
struct ClickedButton
{
    ClickedButton()
    {
        button.setBounds (100, 100, 120, 40);
        button.onClick = [this] { ++clicks; };
        button.addToDesktop (0);
        button.setVisible (true);
    }
    ~ClickedButton() { button.removeFromDesktop(); }

    ::Window window() const
    {
        auto* peer = button.getPeer();
        return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
    }

    juce::TextButton button { "Click" };
    int clicks = 0;
};

/** The framework's own connection to the X server. */
::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

/** A round trip on the framework's connection, as a paint's completion
    check or a pointer query makes: it reads every event that has arrived
    into Xlib's queue. Returns how many wait there. */
int readEventsIntoTheQueue (::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x->xSync (display, False);
    return x->xEventsQueued (display, QueuedAlready);
}

bool connectionReadable (::Display* display)
{
    pollfd fd { juce::X11Symbols::getInstance()->xConnectionNumber (display), POLLIN, 0 };
    return ::poll (&fd, 1, 0) > 0;
}
} // namespace

// A click whose events a reply has read into Xlib's queue leaves the
// connection with nothing to read, so the run loop never calls the
// framework's handler for it: the pump hands the waiting events over.
TEST (EditorXEventQueue, AClickReadIntoTheQueueByAReplyReachesItsButtonThroughThePump)
{
    if (! UiTest::hasDisplay())
        GTEST_SKIP() << "no display";
    std::string why;
    auto tool = ToolXDisplay::open (why);
    ASSERT_NE (tool, nullptr) << why;
    ClickedButton target;
    auto* display = frameworkDisplay();
    ASSERT_NE (display, nullptr);
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return target.window() != 0 && tool->isViewable (target.window()); }, 10000));

    ASSERT_TRUE (tool->click (target.window(), 60, 20));
    ASSERT_GT (readEventsIntoTheQueue (display), 0);
    EXPECT_FALSE (connectionReadable (display)) << "the click waits in the queue, not on the connection";
    EXPECT_EQ (target.clicks, 0);
    EXPECT_TRUE (ZnXEventPump::dispatchQueuedEvents());
    EXPECT_EQ (target.clicks, 1);

    // A living pump does the same from its timer, with nothing else arriving.
    ZnXEventPump pump;
    ASSERT_TRUE (tool->click (target.window(), 60, 20));
    ASSERT_GT (readEventsIntoTheQueue (display), 0);
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return target.clicks == 2; }, 5000));
}

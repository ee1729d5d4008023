/*
 * Gives an editor view a real X window to sit in and reports which windows are showing. All of it
 * goes through the one display connection that open() got from ToolXDisplay. Calls that change a
 * window end in sync(), so the server has carried them out before the plug-in meets the window on
 * its own connection.
 */
#include "RunnerScreen.h"

#include <algorithm>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::unique_ptr<RunnerScreen> RunnerScreen::open (std::string& error)
{
    auto x11 = ToolXDisplay::open (error);
    return x11 != nullptr ? std::unique_ptr<RunnerScreen> (new RunnerScreen (std::move (x11))) : nullptr;
}

RunnerScreen::WindowId RunnerScreen::createHostWindow (int width, int height)
{
    auto* d = x11->display();
    const auto black = BlackPixel (d, DefaultScreen (d));
    // X refuses a window with a zero side, hence the minimum of 1.
    const auto window = XCreateSimpleWindow (d, x11->root(), 0, 0, (unsigned) std::max (1, width),
                                             (unsigned) std::max (1, height), 0, black, black);
    XStoreName (d, window, "torvell-dlopen-runner");
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
    const long pid = (long) ::getpid();
    XChangeProperty (d, window, XInternAtom (d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&pid), 1);
    XMapRaised (d, window);
    sync();
    return window;
}

void RunnerScreen::resizeWindow (WindowId window, int width, int height)
{
    XResizeWindow (x11->display(), (::Window) window, (unsigned) std::max (1, width), (unsigned) std::max (1, height));
    sync();
}

void RunnerScreen::destroyWindow (WindowId window)
{
    XDestroyWindow (x11->display(), (::Window) window);
    sync();
}

bool RunnerScreen::showsChild (WindowId window) const
{
    if (! x11->isViewable (window))
        return false;
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool shows = false;
    if (XQueryTree (x11->display(), (::Window) window, &rootReturn, &parent, &children, &count) != 0 && children != nullptr)
    {
        // Stops at the first viewable child; Xlib allocated the list, so XFree has to give it
        // back.
        for (unsigned int i = 0; i < count && ! shows; ++i)
            shows = x11->isViewable (children[i]);
        XFree (children);
    }
    return shows;
}

RunnerScreen::WindowId RunnerScreen::findWindow (const std::string& title) const
{
    for (const auto window : x11->processWindows())
        if (x11->title (window) == title)
            return window;
    return 0;
}

void RunnerScreen::sync() const
{
    // False keeps the events waiting in the queue; True would discard them.
    XSync (x11->display(), False);
}

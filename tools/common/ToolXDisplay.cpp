/*
 * Finds this process's windows on an X display, reads their titles and clicks in them with
 * simulated input. open() comes first: it connects, checks for XTest and caches the screen size
 * and atoms that the other methods use. The connection lives in Impl, which closes it when the
 * object goes. Callers usually take a window id from processWindows() and pass it to title() or
 * click(), which leaves the pointer in the screen's corner.
 */
#include "tools/common/ToolXDisplay.h"

#include <cstdlib>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
/** Latin-1 text (an XA_STRING property) as UTF-8. */
std::string latin1ToUtf8 (const unsigned char* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = text[i];
        if (c < 0x80)
        {
            out += (char) c;
            continue;
        }
        // Codes from 0x80 up take two bytes in UTF-8, the top two bits in the first and the low
        // six in the second. 0xE9 gives 0xC3 0xA9.
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    return out;
}
} // namespace

struct ToolXDisplay::Impl
{
    ::Display* display = nullptr;
    ::Window root = 0;
    int screenWidth = 0, screenHeight = 0;
    ::Atom pidAtom = 0, netNameAtom = 0, utf8Atom = 0;

    // Also runs when open() gives up early, so a connection without XTest is closed too; the null
    // check covers a failed connection.
    ~Impl()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** The 32-bit cardinal property of window, or -1 when it has none. */
    long cardinal (::Window window, ::Atom property) const
    {
        ::Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        // Success is reported even for a missing property, so data, format and count are checked
        // as well. Xlib hands out 32-bit items as longs, which is why the value is read as
        // unsigned long, also where that has 64 bits.
        if (XGetWindowProperty (display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 32 && count == 1)
            value = (long) *reinterpret_cast<unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return value;
    }
};

ToolXDisplay::ToolXDisplay (std::unique_ptr<Impl> implIn) : impl (std::move (implIn)) {}
// Defined here because the unique_ptr can only delete Impl where its type is complete.
ToolXDisplay::~ToolXDisplay() = default;

// Returns null and fills error on each failure; error is left untouched on success.
std::unique_ptr<ToolXDisplay> ToolXDisplay::open (std::string& error)
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
    {
        error = "no X display: DISPLAY is not set (run under xvfb-run or on a desktop)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Null makes Xlib read DISPLAY itself; the name fetched above serves the check and the
    // messages.
    impl->display = XOpenDisplay (nullptr);
    if (impl->display == nullptr)
    {
        error = std::string ("cannot open the X display ") + name;
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // click() and parkPointer() send their input through XTest, so a display without it is refused
    // here.
    if (! XTestQueryExtension (impl->display, &eventBase, &errorBase, &major, &minor))
    {
        error = std::string ("the X display ") + name + " has no XTest extension";
        return nullptr;
    }
    impl->root = DefaultRootWindow (impl->display);
    impl->screenWidth = DisplayWidth (impl->display, DefaultScreen (impl->display));
    impl->screenHeight = DisplayHeight (impl->display, DefaultScreen (impl->display));
    // False has the server create the atom if it does not exist yet, so it can be cached before a
    // window uses it.
    impl->pidAtom = XInternAtom (impl->display, "_NET_WM_PID", False);
    impl->netNameAtom = XInternAtom (impl->display, "_NET_WM_NAME", False);
    impl->utf8Atom = XInternAtom (impl->display, "UTF8_STRING", False);
    return std::unique_ptr<ToolXDisplay> (new ToolXDisplay (std::move (impl)));
}

_XDisplay* ToolXDisplay::display() const noexcept { return impl->display; }
ToolXDisplay::WindowId ToolXDisplay::root() const noexcept { return impl->root; }
int ToolXDisplay::screenWidth() const noexcept { return impl->screenWidth; }
int ToolXDisplay::screenHeight() const noexcept { return impl->screenHeight; }

// Looks only at direct children of the root window, which the server lists from bottom to top, and
// keeps that order. A failed query gives an empty list.
std::vector<ToolXDisplay::WindowId> ToolXDisplay::processWindows() const
{
    std::vector<WindowId> windows;
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (impl->display, impl->root, &rootReturn, &parent, &children, &count) == 0)
        return windows;
    const long pid = (long) getpid();
    // A window without a process id yields -1, which never equals a real pid.
    for (unsigned int i = 0; i < count; ++i)
        if (isViewable (children[i]) && impl->cardinal (children[i], impl->pidAtom) == pid)
            windows.push_back (children[i]);
    if (children != nullptr)
        XFree (children);
    return windows;
}

std::string ToolXDisplay::title (WindowId window) const
{
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so 1024 allows 4096 bytes. A property of another type
    // delivers no text and leads to the fallback below.
    if (XGetWindowProperty (impl->display, window, impl->netNameAtom, 0, 1024, False, impl->utf8Atom, &type, &format,
                            &count, &after, &data) == Success
        && data != nullptr && format == 8)
        text.assign (reinterpret_cast<const char*> (data), (size_t) count);
    if (data != nullptr)
        XFree (data);
    if (text.empty())
    {
        // WM_NAME, as JUCE sets it (UTF-8 or Latin-1 text).
        XTextProperty property {};
        if (XGetWMName (impl->display, window, &property) != 0 && property.value != nullptr)
        {
            if (property.format == 8)
                text = property.encoding == XA_STRING
                           ? latin1ToUtf8 (property.value, (size_t) property.nitems)
                           : std::string (reinterpret_cast<const char*> (property.value), (size_t) property.nitems);
            XFree (property.value);
        }
    }
    return text;
}

// Viewable means that the window and all its ancestors are mapped; it may still be covered by
// others.
bool ToolXDisplay::isViewable (WindowId window) const
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes (impl->display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool ToolXDisplay::click (WindowId window, int x, int y) const
{
    int screenX = 0, screenY = 0;
    ::Window child = 0;
    XWindowAttributes attributes {};
    // x and y count from the window's corner, but XTest moves the pointer in screen coordinates.
    // For a window at (100, 50), the point (10, 20) becomes (110, 70).
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0
        || ! XTranslateCoordinates (impl->display, window, impl->root, x, y, &screenX, &screenY, &child))
        return false;
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), screenX, screenY, CurrentTime);
    // The delays keep press and release apart in time instead of sending them at once.
    XTestFakeButtonEvent (impl->display, 1, True, eventStepMs);
    XTestFakeButtonEvent (impl->display, 1, False, eventStepMs);
    // Sends the queued requests and waits until the server has handled them, before the pointer is
    // moved away.
    XSync (impl->display, False);
    parkPointer();
    return true;
}

void ToolXDisplay::parkPointer() const
{
    // Coordinates start at 0, so the bottom right pixel of a 1920 x 1080 screen is (1919, 1079).
    // Moving there ends any hover at the clicked spot.
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), impl->screenWidth - 1, impl->screenHeight - 1,
                          eventStepMs);
    XSync (impl->display, False);
}

#include "HostXDisplay.h"

#include <cstdlib>
#include <vector>
#include <unistd.h>

// Xlib's macros (None, Bool, Status, ...) clash with JUCE's names: Xlib
// comes after JUCE and stays inside this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
/** Milliseconds the server waits between the events of one click. */
constexpr unsigned long clickStepMs = 20;

/** The position of the lowest set bit of mask and the width of its run. */
void maskShape (unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (mask == 0)
        return;
    while ((mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1ul) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

/** A colour channel of a pixel scaled to 0..255. */
juce::uint8 channel (unsigned long pixel, int shift, int bits)
{
    if (bits <= 0)
        return 0;
    const unsigned long max = (1ul << bits) - 1ul;
    const unsigned long value = (pixel >> shift) & max;
    return (juce::uint8) ((value * 255ul + max / 2ul) / max);
}
} // namespace

struct HostXDisplay::Impl
{
    ::Display* display = nullptr;
    ::Window root = 0;
    int screenWidth = 0, screenHeight = 0;
    ::Atom pidAtom = 0, netNameAtom = 0, utf8Atom = 0;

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
        if (XGetWindowProperty (display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 32 && count == 1)
            value = (long) *reinterpret_cast<unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return value;
    }

    juce::String title (::Window window) const
    {
        ::Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        juce::String text;
        if (XGetWindowProperty (display, window, netNameAtom, 0, 1024, False, utf8Atom, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 8)
            text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
        if (data != nullptr)
            XFree (data);
        if (text.isEmpty())
        {
            // WM_NAME, as JUCE sets it (UTF-8 or Latin-1 text).
            XTextProperty property {};
            if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
            {
                if (property.format == 8)
                    text = property.encoding == XA_STRING
                               ? juce::String (reinterpret_cast<const char*> (property.value), (size_t) property.nitems)
                               : juce::String::fromUTF8 (reinterpret_cast<const char*> (property.value), (int) property.nitems);
                XFree (property.value);
            }
        }
        return text;
    }
};

HostXDisplay::HostXDisplay (std::unique_ptr<Impl> implIn) : impl (std::move (implIn)) {}
HostXDisplay::~HostXDisplay() = default;

std::unique_ptr<HostXDisplay> HostXDisplay::open (juce::String& error)
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
    {
        error = "no X display: DISPLAY is not set (run under xvfb-run or on a desktop)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay (nullptr);
    if (impl->display == nullptr)
    {
        error = juce::String ("cannot open the X display ") + name;
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (impl->display, &eventBase, &errorBase, &major, &minor))
    {
        error = juce::String ("the X display ") + name + " has no XTest extension";
        return nullptr;
    }
    impl->root = DefaultRootWindow (impl->display);
    impl->screenWidth = DisplayWidth (impl->display, DefaultScreen (impl->display));
    impl->screenHeight = DisplayHeight (impl->display, DefaultScreen (impl->display));
    impl->pidAtom = XInternAtom (impl->display, "_NET_WM_PID", False);
    impl->netNameAtom = XInternAtom (impl->display, "_NET_WM_NAME", False);
    impl->utf8Atom = XInternAtom (impl->display, "UTF8_STRING", False);
    return std::unique_ptr<HostXDisplay> (new HostXDisplay (std::move (impl)));
}

std::vector<HostXDisplay::TopLevel> HostXDisplay::processWindows() const
{
    std::vector<TopLevel> windows;
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (impl->display, impl->root, &rootReturn, &parent, &children, &count) == 0)
        return windows;
    const long pid = (long) getpid();
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (impl->display, children[i], &attributes) == 0 || attributes.map_state != IsViewable
            || impl->cardinal (children[i], impl->pidAtom) != pid)
            continue;
        windows.push_back ({ children[i], impl->title (children[i]), screenBounds (children[i]) });
    }
    if (children != nullptr)
        XFree (children);
    return windows;
}

bool HostXDisplay::showsWindowAtDepth (WindowId window, int depth) const
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    if (depth <= 0)
        return true;
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (impl->display, window, &rootReturn, &parent, &children, &count) == 0)
        return false;
    bool shows = false;
    for (unsigned int i = 0; i < count && ! shows; ++i)
        shows = showsWindowAtDepth (children[i], depth - 1);
    if (children != nullptr)
        XFree (children);
    return shows;
}

juce::Rectangle<int> HostXDisplay::screenBounds (WindowId window) const
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0)
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    if (! XTranslateCoordinates (impl->display, window, impl->root, 0, 0, &x, &y, &child))
        return {};
    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> HostXDisplay::screenArea() const { return { 0, 0, impl->screenWidth, impl->screenHeight }; }

juce::Image HostXDisplay::grabScreenArea (juce::Rectangle<int> area) const
{
    area = area.getIntersection (screenArea());
    if (area.isEmpty())
        return {};
    XImage* shot = XGetImage (impl->display, impl->root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                              (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    int rs = 0, rb = 0, gs = 0, gb = 0, bs = 0, bb = 0;
    maskShape (shot->red_mask, rs, rb);
    maskShape (shot->green_mask, gs, gb);
    maskShape (shot->blue_mask, bs, bb);

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const unsigned long p = XGetPixel (shot, x, y);
                pixels.setPixelColour (x, y, juce::Colour (channel (p, rs, rb), channel (p, gs, gb), channel (p, bs, bb)));
            }
    }
    XDestroyImage (shot);
    return image;
}

bool HostXDisplay::click (WindowId window, int x, int y) const
{
    int screenX = 0, screenY = 0;
    ::Window child = 0;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0
        || ! XTranslateCoordinates (impl->display, window, impl->root, x, y, &screenX, &screenY, &child))
        return false;
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), screenX, screenY, CurrentTime);
    XTestFakeButtonEvent (impl->display, 1, True, clickStepMs);
    XTestFakeButtonEvent (impl->display, 1, False, clickStepMs);
    XSync (impl->display, False);
    parkPointer();
    return true;
}

bool HostXDisplay::typeKeys (const juce::String& combination) const
{
    auto parts = juce::StringArray::fromTokens (combination.toLowerCase(), "+", {});
    parts.removeEmptyStrings();
    if (parts.isEmpty())
        return false;
    std::vector<KeyCode> codes;
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        const auto name = i + 1 < parts.size() ? (part == "ctrl" ? juce::String ("Control_L")
                                                 : part == "shift" ? juce::String ("Shift_L")
                                                 : part == "alt" ? juce::String ("Alt_L") : juce::String())
                                               : part;
        const auto keysym = name.isEmpty() ? NoSymbol : XStringToKeysym (name.toRawUTF8());
        const auto code = keysym == NoSymbol ? 0 : XKeysymToKeycode (impl->display, keysym);
        if (code == 0)
            return false;
        codes.push_back (code);
    }
    for (auto code : codes)
        XTestFakeKeyEvent (impl->display, code, True, clickStepMs);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent (impl->display, *it, False, clickStepMs);
    XSync (impl->display, False);
    return true;
}

bool HostXDisplay::holdsFocus (WindowId window) const
{
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (impl->display, &focus, &revertTo);
    // PointerRoot (1) and None (0) are no window.
    for (int depth = 0; focus > 1 && depth < 64; ++depth)
    {
        if (focus == window)
            return true;
        if (focus == impl->root)
            return false;
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (impl->display, focus, &rootReturn, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        focus = parent;
    }
    return false;
}

void HostXDisplay::parkPointer() const
{
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), impl->screenWidth - 1, impl->screenHeight - 1,
                          clickStepMs);
    XSync (impl->display, False);
}

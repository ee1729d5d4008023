/*
 * Reads windows and pixels from an X display and sends it key presses and clicks. Everything runs
 * over the one connection that open obtains and Impl holds; some calls go on to ToolXDisplay, the
 * others use Xlib directly. Window positions are brought to root coordinates by screenBounds, so
 * they can be passed to grabScreenArea, which clips them to the screen and converts the pixels to
 * RGB. A failed query gives an empty or false result.
 */
#include "HostXDisplay.h"

#include "tools/common/ToolXDisplay.h"

#include <vector>

// Xlib's macros (None, Bool, Status, ...) clash with JUCE's names: Xlib
// comes after JUCE and stays inside this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
/** The position of the lowest set bit of mask and the width of its run. */
void maskShape (unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    // Without this the loop below would never end, as a zero mask has no set bit to stop at. A
    // mask of 0xff00 gives shift 8 and bits 8.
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
    if (bits == 8)
        return (juce::uint8) ((pixel >> shift) & 0xfful);
    if (bits <= 0)
        return 0;
    const unsigned long max = (1ul << bits) - 1ul;
    const unsigned long value = (pixel >> shift) & max;
    // Adding half of max rounds to the nearest step: for 5 bits max is 31, so 16 gives (4080 + 15)
    // / 31 = 132 and 31 gives 255.
    return (juce::uint8) ((value * 255ul + max / 2ul) / max);
}

/** Converts a grabbed XImage into rows of RGB pixels. A ZPixmap of 24 or
    32 bits a pixel (every TrueColor screen of today's servers) is read
    straight from its data, row by row, each pixel as the integer of its
    bytes in the image's byte order; any other layout through XGetPixel. */
void convertImage (XImage& shot, juce::Image::BitmapData& pixels)
{
    int rs = 0, rb = 0, gs = 0, gb = 0, bs = 0, bb = 0;
    maskShape (shot.red_mask, rs, rb);
    maskShape (shot.green_mask, gs, gb);
    maskShape (shot.blue_mask, bs, bb);
    auto put = [&] (juce::uint8* dest, unsigned long p)
    {
        reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (255, channel (p, rs, rb), channel (p, gs, gb),
                                                           channel (p, bs, bb));
    };
    const int bytes = shot.bits_per_pixel / 8;
    // The last test makes sure that a row holds all the pixels asked for before it is read through
    // a raw pointer.
    if (shot.format != ZPixmap || (shot.bits_per_pixel != 24 && shot.bits_per_pixel != 32)
        || shot.bytes_per_line < pixels.width * bytes)
    {
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                put (pixels.getPixelPointer (x, y), XGetPixel (&shot, x, y));
        return;
    }
    const bool lowByteFirst = shot.byte_order == LSBFirst;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* source = reinterpret_cast<const unsigned char*> (shot.data) + (size_t) y * (size_t) shot.bytes_per_line;
        auto* dest = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, source += bytes, dest += pixels.pixelStride)
        {
            // Puts the most significant byte in first: bytes 10 20 30 00 (hex) give 0x00302010
            // when the low byte comes first, else 0x10203000. The colour masks apply to this
            // integer, so no channel order is assumed.
            unsigned long p = 0;
            if (lowByteFirst)
                for (int i = bytes; i-- > 0;)
                    p = (p << 8) | source[i];
            else
                for (int i = 0; i < bytes; ++i)
                    p = (p << 8) | source[i];
            put (dest, p);
        }
    }
}
} // namespace

struct HostXDisplay::Impl
{
    // Kept here so that it lives as long as display, which was obtained from it.
    std::unique_ptr<ToolXDisplay> x;
    ::Display* display = nullptr;
    ::Window root = 0;
};

HostXDisplay::HostXDisplay (std::unique_ptr<Impl> implIn) : impl (std::move (implIn)) {}
HostXDisplay::~HostXDisplay() = default;

std::unique_ptr<HostXDisplay> HostXDisplay::open (juce::String& error)
{
    std::string why;
    auto x = ToolXDisplay::open (why);
    if (x == nullptr)
    {
        error = juce::String::fromUTF8 (why.c_str());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->display = x->display();
    impl->root = x->root();
    // Moved last, since display and root have to be asked of x while it still holds the object.
    impl->x = std::move (x);
    return std::unique_ptr<HostXDisplay> (new HostXDisplay (std::move (impl)));
}

std::vector<HostXDisplay::TopLevel> HostXDisplay::processWindows() const
{
    std::vector<TopLevel> windows;
    for (const auto id : impl->x->processWindows())
        windows.push_back ({ id, juce::String::fromUTF8 (impl->x->title (id).c_str()), screenBounds (id) });
    return windows;
}

// Searches down the window tree: depth 0 asks about the window itself, 1 about its children, and
// so on. A window that is not viewable ends its branch, so the whole chain down to the one found
// is viewable.
bool HostXDisplay::showsWindowAtDepth (WindowId window, int depth) const
{
    if (! impl->x->isViewable (window))
        return false;
    if (depth <= 0)
        return true;
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (impl->display, window, &rootReturn, &parent, &children, &count) == 0)
        return false;
    bool shows = false;
    // Stops at the first branch that reaches the depth, but leaves through the loop's end so that
    // the child list is still freed.
    for (unsigned int i = 0; i < count && ! shows; ++i)
        shows = showsWindowAtDepth (children[i], depth - 1);
    if (children != nullptr)
        XFree (children);
    return shows;
}

std::vector<juce::Rectangle<int>> HostXDisplay::openGLAreas (WindowId window) const
{
    // Collects, in screen coordinates, the viewable windows below this one that have no viewable
    // child of their own. One that covers exactly the same area as the whole window is left out.
    std::vector<juce::Rectangle<int>> areas;
    const auto whole = screenBounds (window);
    auto visit = [this, &areas, whole] (auto& self, ::Window w, int depth) -> void
    {
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        // Bounds the recursion; a window deeper than 16 levels is neither listed nor searched.
        if (depth > 16 || XQueryTree (impl->display, w, &rootReturn, &parent, &children, &count) == 0)
            return;
        int shown = 0;
        for (unsigned int i = 0; i < count; ++i)
            if (impl->x->isViewable (children[i]))
            {
                ++shown;
                self (self, children[i], depth + 1);
            }
        if (children != nullptr)
            XFree (children);
        // The depth test keeps the window itself out when it has no viewable children.
        if (shown == 0 && depth > 0)
        {
            const auto bounds = screenBounds (w);
            if (! bounds.isEmpty() && bounds != whole)
                areas.push_back (bounds);
        }
    };
    if (impl->x->isViewable (window))
        visit (visit, window, 0);
    return areas;
}

juce::Rectangle<int> HostXDisplay::screenBounds (WindowId window) const
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0)
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // The position in attributes is relative to the parent, so the window's own corner (0, 0) is
    // translated to the root instead. The result is not clipped and may reach off the screen.
    if (! XTranslateCoordinates (impl->display, window, impl->root, 0, 0, &x, &y, &child))
        return {};
    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> HostXDisplay::screenArea() const { return { 0, 0, impl->x->screenWidth(), impl->x->screenHeight() }; }

juce::Image HostXDisplay::grabScreenArea (juce::Rectangle<int> area) const
{
    // XGetImage fails with an X error for an area that leaves the root window. After clipping, the
    // image's pixel (0, 0) is the corner of the clipped area, not of the one asked for.
    area = area.getIntersection (screenArea());
    if (area.isEmpty())
        return {};
    XImage* shot = XGetImage (impl->display, impl->root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                              (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    // Not cleared first, as convertImage writes every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        convertImage (*shot, pixels);
    }
    XDestroyImage (shot);
    return image;
}

bool HostXDisplay::click (WindowId window, int x, int y) const { return impl->x->click (window, x, y); }

// Every part but the last must be ctrl, shift or alt, and the last is looked up as a keysym name:
// "ctrl+shift+s" gives Control_L, Shift_L and s.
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
        // All names are resolved before the first press, so an unknown one returns without leaving
        // a modifier held down.
        if (code == 0)
            return false;
        codes.push_back (code);
    }
    for (auto code : codes)
        XTestFakeKeyEvent (impl->display, code, True, ToolXDisplay::eventStepMs);
    // Released in reverse order, so that the modifiers stay down until the last key is up.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent (impl->display, *it, False, ToolXDisplay::eventStepMs);
    // Waits until the server has handled the key requests; False keeps the events already queued.
    XSync (impl->display, False);
    return true;
}

bool HostXDisplay::holdsFocus (WindowId window) const
{
    ::Window focus = 0;
    int revertTo = 0;
    // The focus may lie on a window nested inside the one asked about, so the loop climbs from
    // parent to parent until it meets that window or the root. At most 64 levels are tried.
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

void HostXDisplay::parkPointer() const { impl->x->parkPointer(); }

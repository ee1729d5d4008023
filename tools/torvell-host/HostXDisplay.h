#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** torvell-host's own connection to the X display, beside the one JUCE (and
    the hosted plug-in's own JUCE) keep: it finds the process's top-level
    windows, grabs what they show and clicks into them through the XTest
    extension, as a user at the screen would.

    Windows are X window ids (server-wide, so an id JUCE made on its own
    connection works here). Message thread only. */
class HostXDisplay
{
public:
    using WindowId = unsigned long;

    /** A top-level window of this process that is mapped and viewable. */
    struct TopLevel
    {
        WindowId id = 0;
        juce::String title;
        juce::Rectangle<int> bounds;   // on the screen
    };

    ~HostXDisplay();

    /** Opens the display named by DISPLAY; null with a one-line reason when
        DISPLAY is unset, the display cannot be opened or lacks XTest. */
    static std::unique_ptr<HostXDisplay> open (juce::String& error);

    /** The viewable top-level windows whose _NET_WM_PID is this process, in
        stacking order, bottom first. */
    std::vector<TopLevel> processWindows() const;

    /** Whether window is viewable and so is a window depth levels inside it
        (depth 0: window itself). A hosted editor shows once the plug-in's
        own window, inside the host's embedding window, is mapped. */
    bool showsWindowAtDepth (WindowId window, int depth) const;

    /** The screen areas of the windows an OpenGL context draws into inside
        window. JUCE gives each attached context a child X window of its own
        over its component, inside the window of the component's peer; every
        other window inside a JUCE window (a peer's, a hosted editor's) fills
        the window it is in. So these are the viewable windows inside window
        that show no window inside them and are smaller than it. */
    std::vector<juce::Rectangle<int>> openGLAreas (WindowId window) const;

    /** Where window is on the screen; empty when it is gone. */
    juce::Rectangle<int> screenBounds (WindowId window) const;

    /** The screen's area, from (0, 0). */
    juce::Rectangle<int> screenArea() const;

    /** What the screen shows of area (clipped to the screen), read from the
        root window as an RGB image: child windows of any depth and OpenGL
        drawing included, overlapping windows as they lie on top. Invalid
        when nothing of area is on the screen. */
    juce::Image grabScreenArea (juce::Rectangle<int> area) const;

    /** A left click at (x, y) of window, then the pointer is parked at the
        screen's bottom-right corner, away from every window, so that no
        hover state or tooltip stays in a later picture. False when the
        window is gone. */
    bool click (WindowId window, int x, int y) const;

    /** Types a key combination through XTest, as a user at the keyboard:
        "ctrl+shift+s" holds Control and Shift, presses and releases s, then
        lets the modifiers go. The keys go where the server sends keys (the
        window holding the keyboard focus). False when a name is unknown. */
    bool typeKeys (const juce::String& combination) const;

    /** Whether the keyboard focus is on window or a window inside it. A
        click gives the focus only once the program that got it has handled
        the click, which on a loaded machine may take a while; keys typed
        before then go elsewhere. */
    bool holdsFocus (WindowId window) const;

    /** Moves the pointer to the screen's bottom-right corner. */
    void parkPointer() const;

private:
    struct Impl;
    explicit HostXDisplay (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};

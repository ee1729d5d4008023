#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

/** A tool's own connection to the X display, beside any the code it hosts
    keeps: it finds the process's top-level windows and clicks into them
    through the XTest extension, as a user at the screen would (torvell-host's
    editor pictures, the dlopen runner's editor cycles). Window ids are
    server-wide, so a window made on another connection of the process is
    seen here. One thread only. */
class ToolXDisplay
{
public:
    using WindowId = unsigned long;

    ~ToolXDisplay();

    /** Opens the display named by DISPLAY; null with a one-line reason when
        DISPLAY is unset, the display cannot be opened or lacks XTest. */
    static std::unique_ptr<ToolXDisplay> open (std::string& error);

    /** The Xlib connection, for what a tool does beyond this class. */
    _XDisplay* display() const noexcept;
    WindowId root() const noexcept;
    int screenWidth() const noexcept;
    int screenHeight() const noexcept;

    /** The viewable top-level windows whose _NET_WM_PID is this process, in
        stacking order, bottom first. */
    std::vector<WindowId> processWindows() const;

    /** The window's title in UTF-8: _NET_WM_NAME, else WM_NAME. */
    std::string title (WindowId window) const;

    /** Whether the window exists and is viewable. */
    bool isViewable (WindowId window) const;

    /** A left click at (x, y) of window, then the pointer is parked at the
        screen's bottom-right corner, away from every window, so that no
        hover state or tooltip stays. False when the window is gone. */
    bool click (WindowId window, int x, int y) const;

    /** Moves the pointer to the screen's bottom-right corner. */
    void parkPointer() const;

    /** Milliseconds the server waits between the events of one click or key. */
    static constexpr unsigned long eventStepMs = 20;

private:
    struct Impl;
    explicit ToolXDisplay (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};

#pragma once

#include "tools/common/ToolXDisplay.h"

#include <memory>
#include <string>

/** The runner's own connection to the X display: the host window an editor
    view is embedded in, the process's other top-level windows found by
    title, and clicks through XTest as a user at the screen makes them.
    Main thread only. */
class RunnerScreen
{
public:
    using WindowId = ToolXDisplay::WindowId;

    /** Opens the display named by DISPLAY; null with a one-line reason when
        DISPLAY is unset, the display cannot be opened or lacks XTest. */
    static std::unique_ptr<RunnerScreen> open (std::string& error);

    /** A mapped top-level window of the given size at (0, 0), for a view. */
    WindowId createHostWindow (int width, int height);
    void resizeWindow (WindowId window, int width, int height);
    void destroyWindow (WindowId window);

    /** Whether window has a viewable child window (the view's own window). */
    bool showsChild (WindowId window) const;

    /** A viewable top-level window of this process with this title; 0 when
        there is none. */
    WindowId findWindow (const std::string& title) const;

    /** A left click at (x, y) of window; false when the window is gone. */
    bool click (WindowId window, int x, int y) const { return x11->click (window, x, y); }

private:
    explicit RunnerScreen (std::unique_ptr<ToolXDisplay> x11) : x11 (std::move (x11)) {}
    void sync() const;

    std::unique_ptr<ToolXDisplay> x11;
};

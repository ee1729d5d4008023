#pragma once

#include "HostEditorSteps.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/** What one top-level window of the plug-in showed at one grab of
    torvell-host's editor pictures. A grab is a list of them: the editor's
    window first, then every other one in stacking order (the topmost last).

    The comparisons below are pure functions of two grabs, so that what
    counts as a change between them is decided without a display. */
struct HostShot
{
    juce::String window;           // "editor", else the window's title
    juce::Rectangle<int> bounds;   // on the screen, as far as the screen shows the window
    juce::Image image;             // of bounds; invalid when the window is off the screen
    std::vector<juce::Rectangle<int>> openGLAreas;   // in the image's pixels (grabbed for a live step only)
    juce::Point<int> origin;       // the window's top-left corner on the screen (off it, if need be)

    /** An area given in the window's own pixels, in the image's pixels. */
    juce::Rectangle<int> inImage (HostStepArea area) const noexcept;

    /** The index in shots of a step's window: title "" is the editor's
        (the first), anything else the topmost window of that title; -1
        when it is not there. */
    static int find (const std::vector<HostShot>& shots, const juce::String& title);

    /** The step's window (see find) in a and in b, when both grabs show it
        at the same index and in the same place on the screen; nulls
        otherwise, as the pixels of the two grabs then cannot be compared. */
    static std::pair<const HostShot*, const HostShot*> inBoth (const std::vector<HostShot>& a,
                                                               const std::vector<HostShot>& b, const juce::String& title);

    /** Whether area of the step's window, in the window's own pixels, shows
        other pixels in b than in a: what changed anywhere else (another
        part of the page, another window) does not count, and neither does
        a window not shown in one place by both grabs. */
    static bool areaDiffers (const std::vector<HostShot>& a, const std::vector<HostShot>& b, const juce::String& title,
                             HostStepArea area);

    /** Same windows in the same places showing the same pixels. */
    static bool same (const std::vector<HostShot>& a, const std::vector<HostShot>& b);
    /** Both images invalid, or both valid with the same size, format and pixels. */
    static bool sameImage (const juce::Image& a, const juce::Image& b);
    /** Whether a and b, valid and alike in size and format, differ inside
        area (in their pixels, clipped to them). */
    static bool differsIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
};

#pragma once

#include "editor/ZnTabPainter.h"
#include "tab/ZnTabPlayerReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZnPluginController;

/** The tab page's tablature view: draws the shown track (ZnTabPainter) with
    the highlighted beat, follows the tab player's position and scrolls its
    viewport, and asks the player to jump to a clicked beat (code 20 on the
    controller's queue).

    It never reads a freed song: it holds its own reference to the song it
    shows, taken from the player together with the track and the position,
    and retaken when the player's song generation changes; the check runs
    before every paint, click and follow step.

    Message thread only. The player, the viewport and the controller
    outlive the view. */
class ZnTab : public juce::Component
{
public:
    ZnTab (ZnTabPlayer& player, juce::Viewport& viewport, ZnPluginController& controller);
    ~ZnTab() override;

    /** Shows the player's selected track with its cursor beat highlighted;
        takes the track's width and the viewport's height less its scroll
        bar, centres the highlighted beat (or scrolls to 0 without one) and
        repaints. False (nothing shown) when the player has no song. */
    bool showSelectedTrack();

    /** Flag 10: moves the highlight to the player's published cursor,
        repainting the two strips around the old and the new beat, and
        scrolls the viewport so that the beat stays in sight. */
    void followPlayer();

    /** The song and track shown (null when none) and the highlighted beat's
        x (-1 when none). */
    const ZnTabSong* getShownSong() const noexcept;
    const ZnTabTrack* getShownTrack() const noexcept;
    int getCurrentBeatX() const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** How far from a beat's x a click still hits it, in pixels. */
    static constexpr int clickReach = 7;
    /** The tab jump's control message code. */
    static constexpr int jumpCode = 20;

private:
    /** Width of the track, height of the viewport less its scroll bar;
        centres the highlighted beat (or scrolls to 0); repaints. */
    void placeInViewport();
    /** Retakes song, track and cursor when the player installed another
        song, then places the view; true when it did. */
    bool retakeSong();
    /** Repaints the strip around a beat's x. */
    void repaintAround (int x);
    /** The viewport's new x for a highlighted beat at x (the scroll rules). */
    int followedViewX (int x) const;

    ZnTabPlayer& player;
    juce::Viewport& viewport;
    ZnPluginController& controller;
    ZnTabPainter painter;
    ZnTabPlayerReader reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTab)
};

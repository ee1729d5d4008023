#pragma once

#include "editor/ZnTab.h"
#include "ui/ZnLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XRDParameterList;

/** The upper area of the tab page: four labels naming the loaded song
    (title, tab author, tempo, capo) above a horizontal viewport that
    scrolls the tab view. It is also the drop target for Guitar Pro files:
    a dropped file that loads becomes the state's tab path and is announced
    by a change message; one that fails shows "Open Tab Failed".

    Message thread only. The player, controller and parameter list outlive
    the viewer. */
class ZnTabViewer : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::ChangeBroadcaster
{
public:
    ZnTabViewer (ZnTabPlayer& player, ZnPluginController& controller, XRDParameterList& parameters);
    ~ZnTabViewer() override;

    /** The song labels from the player's song. */
    void songLoaded();
    /** The capo label, then the view shows the player's selected track. */
    void trackSelected();

    ZnTab& getView() noexcept { return *view; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    const ZnLabel& getTitleLabel() const noexcept { return title; }
    const ZnLabel& getAuthorLabel() const noexcept { return author; }
    const ZnLabel& getTempoLabel() const noexcept { return tempo; }
    const ZnLabel& getCapoLabel() const noexcept { return capo; }

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Whether a dropped path names a tab file: it contains ".gpx", ".gp5",
        ".gp4" or ".gp3" anywhere, with case. */
    static bool isTabPath (const juce::String& path);

    inline static const juce::String loadFailedTitle { "Open Tab Failed" };
    inline static const juce::String loadFailedText { "Please convert tab to an alternative format and try again." };

private:
    /** True while tab play is on ("T-Play Toggle"). */
    bool tabPlays() const;

    ZnLabel title, author, tempo, capo;
    juce::Viewport viewport;
    std::unique_ptr<ZnTab> view;
    ZnTabPlayer& player;
    XRDParameterList& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTabViewer)
};

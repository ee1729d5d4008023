#pragma once

#include "editor/ZnTabViewer.h"
#include "ui/FXClickButton.h"
#include "ui/FXComboBox.h"
#include "ui/FXStateButton.h"
#include "ui/ZnExportClickButton.h"
#include "ui/ZnTextSlider.h"

#include <array>
#include <functional>
#include <vector>

class Qel2AudioProcessorEditor;
class XRDParameterList;
class ZnPluginExtAPI;
class ZnPluginController;
class ZnTabPlayer;

/** The tab page (1250 x 290): the tab viewer (song labels and the
    tablature) on a light area, and along the bottom the tab's playing
    controls: swing and velocity humanisation, the track box, drag-out
    export, Load and Reload, the six navigation buttons around Play, Loop,
    Follow host, Sync, Convert to riff, velocity proportion and duration.

    What reaches the audio side leaves the page as a tab transport message
    on the controller's queue (Play and the navigation buttons: codes 18,
    19 and 21..26) or as a parameter change through the plug-in interface
    (Loop, Follow host, Sync, the sliders and the track box). Play never
    writes "T-Play Toggle" itself: the audio side does when it runs the
    code, and the refreshed parameter then sets the button and the
    enabling. The enabling reads "T-Play Toggle" for "playing".

    Loading asks for a file through the dialog service (asynchronous); a
    file that comes back after tab play has started is refused. A failed
    load, reload or drop shows "Open Tab Failed" and changes nothing.

    Message thread only. The player, api, parameter list, controller and
    editor outlive the page; the page owns its viewer and controls and
    destroys them in reverse order. */
class ZnTabPanelV1 : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public juce::Slider::Listener
{
public:
    static constexpr int iconSize = 26;
    /** The controls' row: y = height - rowOffset. */
    static constexpr int rowOffset = 35;
    static constexpr int swingIconX = 83, velHumIconX = 180, velPropIconX = 948, durationIconX = 1045;
    static inline const juce::Point<int> viewerPosition { 97, 63 };
    static inline const juce::String loadTitle { "Load Tab" };
    static inline const juce::String loadPatterns { "*.gp3;*.gp4;*.gp5;*.gpx;*.gp" };
    static inline const juce::String playingText { "The tab started playing while the file was being chosen. "
                                                   "Stop the tab and load it again." };
    /** The settings key of the last folder a tab was loaded from (section "info"). */
    static inline const juce::String tabPathKey { "TabPath" };

    ZnTabPanelV1 (const juce::Image& background, ZnTabPlayer& player, ZnPluginExtAPI& api, XRDParameterList& list,
                  ZnPluginController& controller, Qel2AudioProcessorEditor& editor);
    ~ZnTabPanelV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    /** The refreshed Play, Follow host, Sync, Loop and track box, and the
        viewer's announcement of a dropped file that loaded. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Refills the track box from the player's song: one item per track up
        to "T-Track Index"'s maximum + 1 and never more than the song has,
        "1", "2", ..., the unplayable ones greyed; selects the parameter's
        track and shows "Track N". Disabled without a song or while the tab
        plays. */
    void updateTabTrackBox();

    /** Flag 10: the view follows the player's position. */
    void beatChanged();
    /** Flag 11 (a state or preset loaded a tab), also after the page's own
        loads: labels, Play and Convert to riff enabled, track box. */
    void tabLoaded();

    /** The load sequence (the Load button): asks for a file, loads it. */
    void loadTab();
    /** Loads path into the player as Load does after the file was chosen:
        on success the song is shown, the state's tab path and the
        "TabPath" folder are stored; on failure the message box and nothing
        else. Refused with a message while the tab plays. */
    bool loadChosenTab (const juce::File& file);
    /** The reload sequence (the Reload button): the state's tab path again,
        keeping the track while it is playable and the measure while it
        exists and has beats. */
    bool reloadTab();
    /** Convert to riff: the current measure on into the edited riff, then
        the riff page shown and reloaded. */
    void convertToRiff();

    /** True while "T-Play Toggle" is on. */
    bool tabPlaying() const;
    /** True while the player holds a song. */
    bool songLoaded() const;
    /** Which tracks of the player's song are playable, one flag a track. */
    std::vector<bool> playableTracks() const;

    ZnTabViewer& getViewer() noexcept { return viewer; }
    ZnTabPlayer& getPlayer() noexcept { return player; }

    /** The drag-out button: the exported file goes to the system's drag and
        drop, or to onDrag when one is set. */
    struct ExportButton : ZnExportClickButton
    {
        using ZnExportClickButton::ZnExportClickButton;
        std::function<void (const juce::String& path)> onDrag;

    protected:
        void startExternalDrag (const juce::String& path) override
        {
            if (onDrag)
                onDrag (path);
            else
                ZnExportClickButton::startExternalDrag (path);
        }
    };

    //==========================================================================
    // Members (in declaration order; destroyed in reverse).
    juce::Image backgroundImage;
    juce::Image swingIcon, velHumIcon, velPropIcon, durationIcon;
    ZnTabViewer viewer;

    ZnTextSlider swingSlider, velHumSlider;
    FXComboBox trackBox;
    ExportButton exportButton;
    FXClickButton loadButton, reloadButton, firstMeasureButton, previousMarkerButton, previousMeasureButton;
    FXStateButton playButton;
    FXClickButton nextMeasureButton, nextMarkerButton, lastMeasureButton;
    FXStateButton loopButton, followHostButton, syncButton;
    FXClickButton convertButton;
    ZnTextSlider velPropSlider, durationSlider;

private:
    /** Every bottom-row control with its x, in the order of the row. */
    std::vector<std::pair<juce::Component*, int>> rowControls();
    /** The parameter id of one of the four sliders, -1 for anything else. */
    int sliderParameter (const juce::Slider* s) const noexcept;
    void postTransport (int code);
    void showLoadFailed();
    void updatePlayEnabling();
    void updateSyncEnabling();
    /** The controls that need a song: Play and Convert to riff. */
    void enableSongControls (bool enabled);

    ZnTabPlayer& player;
    ZnPluginExtAPI& api;
    XRDParameterList& parameterList;
    ZnPluginController& controller;
    Qel2AudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTabPanelV1)
};

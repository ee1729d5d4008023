#pragma once

#include "editor/ZnRiffAudition.h"
#include "editor/ZnRiffViewerV2.h"
#include "ui/FXClickButton.h"
#include "ui/FXComboBox.h"
#include "ui/FXStateButton.h"
#include "ui/ZnBendMap.h"
#include "ui/ZnExportClickButton.h"
#include "ui/ZnLabel.h"
#include "ui/ZnPopUpClickButtonV1.h"
#include "ui/ZnRadioButton.h"
#include "ui/ZnTextSlider.h"

#include <array>
#include <optional>

class XRDParameterList;
class ZnPluginExtAPI;
class ZnPluginController;

/** The riff editor page (1250 x 290): the riff's name, a row of attribute
    controls for the selected notes, the lane frame with the note map, and a
    tool row (measures and measure pages, drag-out export, File and Edit
    menus, edit tools, audition, metronome, insert velocity, dice, legato,
    restrict, play, sync, tempo, time signature, quantize). It also opens
    the bend editor for a selected string note.

    The File menu's operations and the dice window are reached through two
    virtual hooks (fileOperation, showDiceWindow) that do nothing here; the
    riff file operations and the dice window fill them.

    Re-timing (signature, quantize, measures, riff tempo) goes through
    retimeRiff, which hands the change to the riff player's clock gate; the
    page never writes the player's clock itself.

    Message thread only. The riffbox, the parameter list, api and the
    controller outlive the page; list, api and controller may be null
    (tests), then the bound widgets are bound to nothing. */
class ZnRiffPanelV3 : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener
{
public:
    /** The File menu's texts; row = the file operation id (row 0 empty). */
    static const juce::StringArray fileMenuItem_;
    /** The edit tool of each tool button. */
    static constexpr std::array<int, 6> buttonTools_ { 0, 1, 2, 3, 6, 7 };
    static constexpr int maxPageButtons = 17;

    ZnRiffPanelV3 (ZnRiffbox& riffbox, ZnPluginExtAPI* api, XRDParameterList* list, ZnPluginController* controller);
    ~ZnRiffPanelV3() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** The page's shortcuts; consumes every key. */
    bool keyPressed (const juce::KeyPress&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    //==========================================================================
    // Hooks filled by the riff file operations and the dice window.

    /** File operation 1 New, 2 Load, 3 Save, 4 Save As, 5 Import MIDI,
        6 Export MIDI (the File menu's ids and the page's shortcuts). */
    virtual void fileOperation (int /*id*/) {}
    /** The dice button: opens (or brings back) the dice window. */
    virtual void showDiceWindow() {}

    //==========================================================================
    // Refresh routines.

    /** Reloads everything from the edited riff: drops every note pointer
        and the bend editor, re-reads name, measures, tempo, signature,
        quantize, refits the map and lays out the measure pages. */
    void riffChanged();
    /** The attribute row follows the first selected note. */
    void checkMapStatus();
    /** The host tempo label or the riff tempo box, by "R-Sync Toggle". */
    void syncChanged();
    /** Controls that may not be used while the riff plays. */
    void updateControlsStatus (bool playing);
    /** One page button per 4 measures when the riff has more than 4. */
    void onNumMeasuresChanged();
    /** GUI flag 6: repaints the map and keeps the played step in view. */
    void riffPositionChanged();
    /** Re-times the riff player from the edited riff through the clock gate. */
    virtual void retimeRiff();
    /** Opens the bend editor for the first selected note (a string note),
        or closes an open one. */
    void toggleBendEditor();
    void closeBendEditor();

    /** The host tempo's text: the whole number toward zero. */
    static juce::String hostTempoText (double bpm);

    ZnRiffMapV2& map() noexcept { return riffViewer->getMap(); }
    ZnBendMap* getBendEditor() noexcept { return bendMap ? &*bendMap : nullptr; }

    //==========================================================================
    // Members (in declaration order; destroyed in reverse).
    juce::Image backgroundImage, dividerImage;
    std::optional<ZnBendMap> bendMap;
    ZnLabel riffNameLabel { {}, {}, nullptr, 0 };
    juce::ImageComponent pitchIcon, velocityIcon, offVelocityIcon, strumTimeIcon, vibratoIcon, bendIcon, durationIcon;
    FXComboBox pitchCombo, strumDirectionCombo, articulationCombo, fxSoundCombo, legatoCombo, bendTypeCombo;
    juce::ImageComponent expressionIcon;
    ZnTextSlider expressionTextSlider, velocityTextSlider, offVelocityTextSlider, strumTimeTextSlider, vibratoTextSlider,
        durationTextSlider;
    FXClickButton bendEditorButton;
    ZnTextSlider measuresTextSlider;
    ZnRadioButtonManager measurePageGroup;
    std::array<std::optional<ZnRadioButton>, maxPageButtons> measurePageButtons;
    int lastPageCount = 0;
    ZnExportClickButton exportButton;
    juce::PopupMenu fileMenu;
    ZnPopUpClickButtonV1 fileButton, editButton;
    std::array<std::optional<FXStateButton>, 6> editToolButtons;
    FXStateButton feedbackButton, metronomeButton;
    juce::ImageComponent insertVelocityIcon;
    ZnTextSlider insertVelocityTextSlider;
    FXClickButton fixVelocityButton, diceButton, legatoButton, restrictButton;
    FXStateButton playButton, syncButton;
    juce::ImageComponent hostBpmIcon;
    ZnLabel hostBpmLabel { {}, {}, nullptr, 0 };
    ZnTextSlider riffBpmTextSlider;
    FXComboBox timeSignatureCombo, quantizeCombo;

    ZnRiffbox& riffbox;
    ZnPluginExtAPI* api;
    XRDParameterList* parameterList;
    ZnPluginController* controller;
    ZnControllerAudition audition;
    std::optional<ZnRiffViewerV2> riffViewer;

    /** Every 100 ms: a riff snapshot the full queue refused is posted again. */
    struct SnapshotRetry : juce::Timer
    {
        explicit SnapshotRetry (ZnRiffbox& r) : riffbox (r) { startTimer (100); }
        ~SnapshotRetry() override { stopTimer(); }
        void timerCallback() override
        {
            const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
            riffbox.repostIfRefused();
        }
        ZnRiffbox& riffbox;
    };
    SnapshotRetry snapshotRetry { riffbox };

private:
    void buildAttributeRow();
    void buildToolRow();
    void refitMap();
    void applyQuantize (int newQuantize, bool rescale);
    void setParameter (int id, float value, ZnAutomationControl* sender);
    void queuePlay (bool on);
    bool feedbackOn() const;
    juce::ImageComponent& icon (juce::ImageComponent& c, const char* data, int size);
    bool riffHolds (const ZnRiffNote* note) const;
    /** The note the open bend editor edits, or null. */
    ZnRiffNote* bendNote = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffPanelV3)
};

#pragma once

#include "editor/XRDFretTables.h"
#include "editor/XRDMainPanelEditor.h"
#include "plugin/ZnDetachableEditor.h"
#include "plugin/ZnGuiUpdateTarget.h"
#include "ui/ZnEmbeddedFontsLook.h"
#include "ui/ZnLabel.h"
#include "ui/ZnSpinner.h"
#include "ui/ZnStateButton.h"
#include "ui/ZnTuner.h"
#include "ui/ZnXEventPump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class Qel2AudioProcessor;
class XRDParameterList;
class XRDMainPanel;
class XRDFretBoard;
class ZnTabPanelV1;
class ZnRiffEditorPage;
class PresetComponent;
class ZnOpenGLPage;
class ZnFXPage;
class ZnSettingsPanelV1;
class ZnSampleEditorWindowV1;

/** The plug-in's editor window, 1250 x 580, not resizable.

    The upper half is the header: six page buttons (Main, Riffbox, Tab, FX
    are one radio group; Settings and Editor open their windows), the
    fretboard view, the headstock with four string tuners and their two
    labels, the forced-string marker and the preset bar. The lower half,
    from y 290, shows one page at a time; a page is built the first time it
    is needed and kept until the editor goes. A page change slides the old
    page out and the new one in through the desktop's animator (250 ms,
    proxy images), or switches at once while the animation display flag is
    off. The page shown is stored in the parameter list by name, so the next
    editor of the same instance opens on it.

    The editor also keeps the settings window and the sample-editor window
    (built when opened, destroyed when closed), a busy spinner while the
    processor's loading thread runs, a failure band when the last load did
    not end in "Success", the tooltip window (none while tooltips are
    disabled) and the effects page's OpenGL switch (on 300 ms after the page
    became current, off when another page is chosen, never when the setting
    "GLEnabled" is "false").

    It is the controller's view side (ZnGuiUpdateTarget): guiFlagRaised runs
    the work of each GUI update flag on the members below.

    Everything runs on the message thread. The host owns the editor. A
    processor destroyed while its editor is open detaches it first
    (ZnDetachableEditor): the editor keeps only its background until the
    host deletes it. Members are public: the controller's
    flag work, the pages and the tests reach them. */
class Qel2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::ChangeListener,
                                 public juce::Button::Listener,
                                 public juce::Slider::Listener,
                                 public juce::Timer,
                                 public ZnGuiUpdateTarget,
                                 public ZnDetachableEditor,
                                 public XRDMainPanelEditor
{
public:
    static constexpr int editorWidth = 1250;
    static constexpr int editorHeight = 580;
    /** Pages fill the lower half: (0, pageTop, editorWidth, pageHeight). */
    static constexpr int pageTop = 290;
    static constexpr int pageHeight = 290;
    static constexpr int slideMs = 250;
    static constexpr int fadeMs = 250;
    /** The delay of the effects page's OpenGL switch-on. */
    static constexpr int openGLDelayMs = 300;
    static constexpr int tooltipDelayMs = 1000;

    /** The four pages, in the order of their buttons. */
    enum class Page { main, riff, tab, fx };
    static constexpr std::array<const char*, 4> pageNames { "main", "riff", "tab", "fx" };

    explicit Qel2AudioProcessorEditor (Qel2AudioProcessor& processor);
    ~Qel2AudioProcessorEditor() override;

    /** Makes the processor hand out this editor (createEditor, hasEditor).
        Called by the plug-in's entry point; tests call it too. */
    static void registerWithProcessor();

    //==========================================================================
    // Framework callbacks.
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    /** The one-shot OpenGL switch-on of the effects page. */
    void timerCallback() override;

    /** ZnDetachableEditor: ends fades, closes the windows and destroys
        every page, bar, button and view; the destructor runs it too. */
    void detachFromProcessor() override;

    /** ZnGuiUpdateTarget: the work of one raised GUI update flag. */
    void guiFlagRaised (int flag, const std::vector<ZnCtrlExt>& soundingNotes) override;

    /** XRDMainPanelEditor: the main page's capo controls move the
        fretboard's capo. */
    void setFretBoardCapo (int capo) override;

    //==========================================================================
    // Pages.

    /** Builds the page when it is not built yet (added hidden); returns it. */
    juce::Component* buildPage (Page page);
    /** The page if built, else null. */
    juce::Component* getPage (Page page) const noexcept;
    /** The button of a page. */
    ZnStateButton* pageButton (Page page) const noexcept;
    /** The page of a stored name; "main" for any unknown name. */
    static Page pageFromName (const juce::String& name) noexcept;

    /** Does what a click on the page's button does: builds it, stores its
        name, and (unless it is current) slides it in. */
    void showPage (Page page);

    void initTabPanel();
    void initFXPanel();

    //==========================================================================
    // Header (tables in editor coordinates).
    static inline const juce::Rectangle<int> fretBoardBound_ = XRDFretTables::fretBoardBound();
    static inline const juce::Rectangle<int> presetBarBound_ { 504, 11, 241, 26 };
    static inline const juce::Rectangle<int> spinnerBound_ { 600, 167, 50, 50 };
    static inline const juce::Rectangle<int> failureBand_ { 290, 85, 650, 60 };
    static inline const std::array<juce::Rectangle<int>, 4> tunerBounds_ { { { 145, 247, 47, 49 }, { 74, 242, 47, 49 },
                                                                           { 71, 127, 47, 49 }, { 143, 121, 47, 49 } } };
    static constexpr int firstTunerParameter = 308;
    static const std::array<const char*, 12> tunerTexts1_;
    static const std::array<const char*, 12> tunerTexts2_;
    static constexpr std::array<int, 4> strManX_ { 1215, 1215, 1215, 1215 };
    static constexpr std::array<int, 4> strManY_ { 172, 193, 214, 235 };
    /** The neck's geometry, shared with the fretboard view. */
    static constexpr const auto& fretY_ = XRDFretTables::fretY_;
    static constexpr const auto& fretXL_ = XRDFretTables::fretXL_;
    static constexpr const auto& fretXR_ = XRDFretTables::fretXR_;

    /** The caption row of tuner slot for value (clamped to -2..0): 3 slot - value. */
    static int tunerTextIndex (int slot, int value) noexcept;
    /** Gives both tuner labels the texts of slot's current value. */
    void updateTunerLabels (int slot);
    /** The slot of a tuner, or -1 when s is none. */
    int tunerSlotOf (const juce::Slider* s) const noexcept;
    /** Shows the forced-string marker at its row for forced string s
        (0..3), hides it for any other value. */
    void placeForcedStringMarker (int s);

    //==========================================================================
    // GUI flag work (guiFlagRaised). The hooks named for a later page are
    // empty until that page exists; the flag is already served here, so the
    // controller never changes when they are filled.

    /** Flag 0: the riff page's tempo label, the delay view's tempo box. */
    void tempoChanged();
    /** Flag 1: the main page's keyboard takes the skin index. */
    void keyboardSkinChanged();
    /** Flag 6: the riff note map repaints and follows the play position. */
    void riffPositionChanged();
    /** Flag 7: the riff page reloads the edited riff. */
    void riffChanged();
    /** Flag 8: the dice window's key box. */
    void diceKeyChanged();
    /** Flag 9: the main page's riff-play dependent controls. */
    void riffPlayChanged() {}
    /** Flag 10: the tab view follows the player's position. */
    void beatChanged();
    /** Flag 11: the tab page after a tab load by a state or a preset. */
    void tabLoaded();
    /** Flag 12: the open windows take "always on top" from the display
        flag (the settings and sample-editor windows here; the riff page's
        pop-up windows are its own). */
    void dialogsOnTopChanged();
    /** Flag 13: builds or drops the tooltip window. */
    void tooltipsChanged();
    /** Flag 14: the strings vibrate for the sounding notes, the fretboard
        repaints, and the open sample editor selects the playing sample. */
    void fretboardNotesChanged (const std::vector<ZnCtrlExt>& soundingNotes);
    /** Flag 14, the sample editor's step: selects the row of the sample
        playing now. */
    void selectPlayingSampleRow();
    /** Flag 15: the main page re-reads the keyboard state; fretboard repaint. */
    void articulationChanged();
    /** Flag 16: the fretboard takes the capo and repaints. */
    void playingPositionChanged();
    /** Flag 17: the forced-string marker. */
    void forcedStringChanged();
    /** Flag 18: the main page re-reads the keyboard state. */
    void positionSelectChanged();
    /** Flag 19, after a state load: the main page's channel-equaliser
        buttons show parameters 193 and 250; then stateLoadedByLaterParts. */
    void stateLoaded();
    /** Flag 19, the later parts' step: the open sample editor closes
        without a question; the preset bar shows the loaded preset. */
    void stateLoadedByLaterParts();
    /** Flag 23: the riff page repaints with the new note display. */
    void riffNoteDisplayChanged();
    /** Whenever a tuner changed: the riff note map repaints and re-checks
        its notes against the tuning. */
    void tuningChanged();

    //==========================================================================
    // Windows.
    void toggleSettingsWindow();
    void toggleSampleEditorWindow();
    /** Takes down a window that announced its own closing; it is destroyed
        later (disposeLater), never inside its own callback. */
    void settingsWindowClosed();
    void sampleEditorWindowClosed();
    /** Keeps a closed window until the message thread is past the callback
        that closed it and its fade-out (if any) has ended, then destroys it. */
    void disposeLater (std::unique_ptr<juce::Component> window);
    /** Destroys the closed windows whose fade-out has ended. */
    void disposeClosedWindows();

    //==========================================================================
    // Busy state.
    /** The processor's loading thread runs. */
    bool isLoading() const;

    //==========================================================================
    // Members, in order of declaration (destroyed in reverse).
    /** Draws every font by an embedded face while an editor is open. */
    juce::SharedResourcePointer<ZnEmbeddedFontsLook> embeddedFonts_;
    Qel2AudioProcessor& processor_;
    XRDParameterList* paramList_;
    juce::Image background_;

    std::unique_ptr<ZnStateButton> mainButton_, riffboxButton_, tabButton_, fxButton_, settingsButton_, editorButton_;
    std::unique_ptr<PresetComponent> presetBar_;

    std::unique_ptr<XRDMainPanel> mainPanel_;
    std::unique_ptr<ZnRiffEditorPage> riffPanel_;
    std::unique_ptr<ZnTabPanelV1> tabPanel_;
    std::unique_ptr<ZnFXPage> fxPanel_;
    /** The effects page's OpenGL switch (the page itself); null until built. */
    ZnOpenGLPage* fxOpenGL_ = nullptr;

    std::unique_ptr<ZnSettingsPanelV1> settingsPanel_;
    juce::Component* currentPanel_ = nullptr;
    juce::Component* lastPanel_ = nullptr;
    std::unique_ptr<ZnSampleEditorWindowV1> sampleEditorWindow_;
    /** Closed windows waiting to be destroyed (disposeLater). Whatever is
        left goes with the editor, its fade cancelled first, so that neither
        a window nor the animator's proxy image of one outlives the editor
        (a host may unload the plug-in right after closing it). */
    std::vector<std::unique_ptr<juce::Component>> closedWindows_;

    std::unique_ptr<XRDFretBoard> fretBoard_;
    std::array<std::unique_ptr<ZnTuner>, 4> tuners_;
    ZnLabel tunerLabel1_ { {}, {}, nullptr, 0 };
    ZnLabel tunerLabel2_ { {}, {}, nullptr, 0 };
    juce::ImageComponent headImage_;
    juce::ImageComponent strManImage_;

    ZnSpinner spinner_;
    juce::ComponentAnimator* animator_;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow_;
    bool glEnabled_ = true;
    /** detachFromProcessor() ran: nothing of the processor is reached. */
    bool detached_ = false;
    /** Clicks and keys for the editor and the windows it opens are handled
        when they come, not at the next X event. */
    ZnXEventPump xEventPump_;

private:
    void buildHeader();
    void buildPageButtons();
    void openPage (Page page);
    void slideTo (juce::Component* page);
    void finishSlide();

    // The neighbours' parts (PluginEditorNeighbours.cpp): everything the
    // editor asks of the main page and of the fretboard view.
    XRDMainPanel* makeMainPanel();
    void makeRiffPanel();
    void riffWindowsOnTopChanged (bool onTop);
    void buildFretBoard();
    void mainPanelCheckKeyboardState();
    void mainPanelSetKeyboardSkin (int skin);
    void mainPanelUpdateChannelEQButtons();
    void fretBoardShowSounding (const std::vector<ZnCtrlExt>& soundingNotes);
    void fretBoardCapoChanged();
    void repaintFretBoard();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Qel2AudioProcessorEditor)
};

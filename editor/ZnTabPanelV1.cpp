/*
 * Connects the bottom row of controls to the player and keeps what can be clicked in step with the
 * song and the play state. A click or drag enters through a listener callback and leaves through
 * postTransport or api.setParameterFromGUI. A control's change message comes back through
 * changeListenerCallback, which recomputes the enabling and the track box. Both directions read
 * "T-Play Toggle" and the player's song afresh, so the page keeps no copy of either. The refresh
 * methods set the track box without notification, otherwise a refresh would come back as a user's
 * choice.
 */
#include "editor/ZnTabPanelV1.h"

#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnPluginController.h"
#include "resources/BinaryDataCommon.h"
#include "tab/ZnTabPlayer.h"
#include "ui/ZnLookAndFeelV1.h"
#include "ui/EmbeddedImage.h"

using namespace BinaryDataCommon;

// The tab page: its controls, layout, enabling and the control callbacks.
// Loading, reloading and the riff conversion are in ZnTabPanelV1Loading.cpp.

namespace
{
using EmbeddedImage::fromData;

/** The tab transport codes of the navigation buttons. */
enum TransportCode
{
    // The values go out unchanged as ZnCtrlMsg::type, so they must match what the queue's reader
    // expects. They are written out because they are not contiguous: 20 is skipped.
    playCode = 18, stopCode = 19, firstMeasureCode = 21, previousMarkerCode = 22, previousMeasureCode = 23,
    nextMeasureCode = 24, nextMarkerCode = 25, lastMeasureCode = 26
};
} // namespace

// The initialisers use the arguments p, c and list because the reference members are declared last
// and are not bound yet at this point. The body sets up the controls, then the enabling, and sizes
// the page at the end.
ZnTabPanelV1::ZnTabPanelV1 (const juce::Image& background, ZnTabPlayer& p, ZnPluginExtAPI& a, XRDParameterList& list,
                            ZnPluginController& c, Qel2AudioProcessorEditor& e)
    : backgroundImage (background),
      viewer (p, c, list),
      swingSlider (this, 1.0, temp_binary_data_567, temp_binary_data_567Size, &list, T_Swing, "Tab Swing", false),
      velHumSlider (this, 1.0, temp_binary_data_567, temp_binary_data_567Size, &list, T_Vel_Hum, "Tab Vel Hum", false),
      trackBox (this, temp_binary_data_615, temp_binary_data_615Size, &list, T_Track_Index),
      exportButton (&p, temp_binary_data_105, temp_binary_data_105Size, {}),
      loadButton (this, temp_binary_data_89, temp_binary_data_89Size, true),
      reloadButton (this, temp_binary_data_114, temp_binary_data_114Size, true),
      firstMeasureButton (this, temp_binary_data_106, temp_binary_data_106Size, true),
      previousMarkerButton (this, temp_binary_data_95, temp_binary_data_95Size, true),
      previousMeasureButton (this, temp_binary_data_112, temp_binary_data_112Size, true),
      playButton (this, temp_binary_data_94, temp_binary_data_94Size, &list, T_Play_Toggle, true),
      nextMeasureButton (this, temp_binary_data_111, temp_binary_data_111Size, true),
      nextMarkerButton (this, temp_binary_data_93, temp_binary_data_93Size, true),
      lastMeasureButton (this, temp_binary_data_109, temp_binary_data_109Size, true),
      loopButton (this, temp_binary_data_110, temp_binary_data_110Size, &list, T_Loop_Toggle, true),
      followHostButton (this, temp_binary_data_108, temp_binary_data_108Size, &list, T_Playback_Toggle, true),
      syncButton (this, temp_binary_data_98, temp_binary_data_98Size, &list, T_Sync_Toggle, true),
      convertButton (this, temp_binary_data_115, temp_binary_data_115Size, true),
      velPropSlider (this, 1.0, temp_binary_data_567, temp_binary_data_567Size, &list, T_Vel_Prop, "Tab Vel Proportion", false),
      durationSlider (this, 1.0, temp_binary_data_567, temp_binary_data_567Size, &list, T_Duration,
                      "Tab Duration Proportion", false),
      player (p), api (a), parameterList (list), controller (c), editor (e)
{
    swingIcon = fromData (temp_binary_data_61, temp_binary_data_61Size);
    velHumIcon = fromData (temp_binary_data_63, temp_binary_data_63Size);
    velPropIcon = fromData (temp_binary_data_62, temp_binary_data_62Size);
    durationIcon = fromData (temp_binary_data_57, temp_binary_data_57Size);

    // This brings in the announcement of a dropped file; the destructor undoes it.
    viewer.addChangeListener (this);
    addAndMakeVisible (viewer);

    swingSlider.setUnit ("ticks");
    velPropSlider.setUnit ("%");
    durationSlider.setUnit ("%");
    for (auto* s : { &swingSlider, &velHumSlider, &velPropSlider, &durationSlider })
    {
        s->useCustomColour = true;
        s->customColour = juce::Colours::white;
    }

    exportButton.setTooltip ("Drag to Host\n*Move mouse over the button on the right for tips.");
    const std::pair<FXClickButton*, const char*> tips[] = {
        { &loadButton, "Load Tab" },
        { &reloadButton, "Reload Tab" },
        { &firstMeasureButton, "Go to First Measure" },
        { &previousMarkerButton, "Go to Previous Marker" },
        { &previousMeasureButton, "Go to Previous Measure" },
        { &nextMeasureButton, "Go to Next Measure" },
        { &nextMarkerButton, "Go to Next Marker" },
        { &lastMeasureButton, "Go to Last Measure" },
        { &convertButton, "Convert Current Measure to Riff" },
    };
    for (const auto& [button, tip] : tips)
        button->setTooltip (tip);
    // rowControls is the one list of the row: a control left out of it would be neither shown here
    // nor placed by resized.
    for (auto& [control, x] : rowControls())
        addAndMakeVisible (control);

    // Without a song only Play and Convert to riff are switched off. Load is left alone, since it
    // is a way to get a song.
    if (songLoaded())
        updatePlayEnabling();
    else
        enableSongControls (false);
    updateTabTrackBox();
    updateSyncEnabling();
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    // A change of size calls resized at once, which places the viewer and the row, so this comes
    // after they have been added. The image sets the page size: a height of 290 puts the row at y
    // = 290 - 35 = 255.
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
}

ZnTabPanelV1::~ZnTabPanelV1()
{
    // The viewer is a member and still exists in this body, so it can drop its pointer to the page
    // before the page's parts go.
    viewer.removeChangeListener (this);
    setLookAndFeel (nullptr);
}

// Built anew for each call from pointers to members, so the result must not outlive the page. The
// buttons from 408 to 876 stand 36 apart, which leaves a gap of 10 between icons 26 wide; a new
// button has to keep to that step.
std::vector<std::pair<juce::Component*, int>> ZnTabPanelV1::rowControls()
{
    return { { &swingSlider, 110 },         { &velHumSlider, 207 },        { &trackBox, 278 },
             { &exportButton, 408 },        { &loadButton, 444 },          { &reloadButton, 480 },
             { &firstMeasureButton, 516 },  { &previousMarkerButton, 552 }, { &previousMeasureButton, 588 },
             { &playButton, 624 },          { &nextMeasureButton, 660 },   { &nextMarkerButton, 696 },
             { &lastMeasureButton, 732 },   { &loopButton, 768 },          { &followHostButton, 804 },
             { &syncButton, 840 },          { &convertButton, 876 },       { &velPropSlider, 975 },
             { &durationSlider, 1072 } };
}

//==============================================================================
// Drawing and layout.

void ZnTabPanelV1::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    const int y = getHeight() - rowOffset;
    const std::pair<const juce::Image*, int> icons[] = {
        { &swingIcon, swingIconX }, { &velHumIcon, velHumIconX }, { &velPropIcon, velPropIconX },
        { &durationIcon, durationIconX } };
    // The icons share the row's y with the controls but are painted, not components, so their x
    // values live in the header and must be moved together with the sliders beside them.
    for (const auto& [icon, x] : icons)
        if (icon->isValid())
            g.drawImageAt (*icon, x, y);
}

void ZnTabPanelV1::resized()
{
    // Only the position is set, as the viewer gives itself its size in its constructor.
    viewer.setTopLeftPosition (viewerPosition);
    const int y = getHeight() - rowOffset;
    for (auto& [control, x] : rowControls())
    {
        // The track box is 120 wide, anything derived from juce::Slider 60, and the rest are
        // squares of iconSize. A slider added to the row gets its width without a change here.
        const int width = control == &trackBox ? 120 : dynamic_cast<juce::Slider*> (control) != nullptr ? 60 : iconSize;
        control->setBounds (x, y, width, iconSize);
    }
}

//==============================================================================
// State of the page.

bool ZnTabPanelV1::tabPlaying() const
{
    // The parameter is read rather than the Play button, whose state can already have changed
    // while the posted code is still waiting in the queue.
    return parameterList.getParameter (T_Play_Toggle) > 0.5f;
}

bool ZnTabPanelV1::songLoaded() const
{
    return player.getSong() != nullptr;
}

std::vector<bool> ZnTabPanelV1::playableTracks() const
{
    std::vector<bool> playable;
    // The shared reference keeps the song alive during the loop, even if the player takes another
    // one meanwhile. Without a song the result is empty.
    if (const auto song = player.shareSong())
        for (const auto& track : song->tracks)
            playable.push_back (ZnTabPlayer::isPlayable (track));
    return playable;
}

void ZnTabPanelV1::enableSongControls (bool enabled)
{
    playButton.setEnabled (enabled);
    convertButton.setEnabled (enabled);
}

void ZnTabPanelV1::updatePlayEnabling()
{
    const bool playing = tabPlaying();
    loadButton.setEnabled (! playing);
    reloadButton.setEnabled (! playing);
}

void ZnTabPanelV1::updateSyncEnabling()
{
    // Sync can be used only while Follow host is off. The button's own state is read, so a click
    // takes effect here without waiting for the parameter.
    syncButton.setEnabled (! followHostButton.getToggleState());
}

void ZnTabPanelV1::updateTabTrackBox()
{
    if (! songLoaded())
    {
        trackBox.setEnabled (false);
        return;
    }
    // One flag per track of the song: a song may have any number of tracks.
    const auto playable = playableTracks();
    const auto* trackParam = parameterList.getParam (T_Track_Index);
    // The parameter's maximum is a zero-based track index, hence the + 1. With a maximum of 9 and
    // a song of 6 tracks, items is min (10, 6) = 6; without the parameter it is 0. The limit also
    // keeps the playable[i - 1] lookup below within bounds.
    const int fromRange = trackParam != nullptr ? (int) trackParam->max_ + 1 : 0;
    const int items = juce::jmin (fromRange, (int) playable.size());

    trackBox.clear (juce::dontSendNotification);
    for (int i = 1; i <= items; ++i)
    {
        // Item ids start at 1 because JUCE reserves 0 for "nothing selected"; id i stands for
        // track index i - 1.
        trackBox.addItem (juce::String (i), i);
        trackBox.setItemEnabled (i, playable[(size_t) (i - 1)]);
    }
    // A parameter value of 2 selects id 3 and shows "Track 3". The text is set last, because
    // selecting an item puts its bare number in the box.
    const int selected = (int) parameterList.getParameter (T_Track_Index) + 1;
    trackBox.setSelectedId (selected, juce::dontSendNotification);
    trackBox.setText ("Track " + juce::String (selected), juce::dontSendNotification);
    trackBox.setEnabled (! tabPlaying());
}

//==============================================================================
// Flags from the controller's poll.

void ZnTabPanelV1::beatChanged()
{
    viewer.getView().followPlayer();
}

void ZnTabPanelV1::tabLoaded()
{
    // A load by the page gets here twice, directly and again through the controller's flag, so
    // each step must bear repeating. On the first pass the player may not have installed the song
    // yet; updateTabTrackBox then disables the box if there is no song at all, and the second pass
    // fills it.
    viewer.songLoaded();
    // The track box's refresh brings the track as well; the view need not
    // wait for it.
    viewer.trackSelected();
    enableSongControls (true);
    updateTabTrackBox();
}

//==============================================================================
// Control callbacks.

void ZnTabPanelV1::postTransport (int code)
{
    ZnCtrlMsg message;
    message.type = code;
    controller.postCtrlMsg (message);
}

void ZnTabPanelV1::buttonClicked (juce::Button* b)
{
    // Play sends 18 when its toggle is on at the click and 19 when it is off. It needs no check
    // for a song, since the button is disabled without one.
    if (b == &loadButton)
        loadTab();
    else if (b == &reloadButton)
        reloadTab();
    else if (b == &convertButton)
        convertToRiff();
    else if (b == &playButton)
        postTransport (playButton.getToggleState() ? playCode : stopCode);
    else if (b == &followHostButton || b == &syncButton || b == &loopButton)
    {
        // The cast relies on the condition above admitting only members declared as FXStateButton;
        // a button of another type must not join this branch.
        auto* toggle = static_cast<FXStateButton*> (b);
        api.setParameterFromGUI (toggle->paramId_, toggle->getToggleState() ? 1.0f : 0.0f, toggle);
        updateSyncEnabling();
    }
    else
    {
        const std::pair<juce::Button*, int> navigation[] = {
            { &firstMeasureButton, firstMeasureCode }, { &previousMarkerButton, previousMarkerCode },
            { &previousMeasureButton, previousMeasureCode }, { &nextMeasureButton, nextMeasureCode },
            { &nextMarkerButton, nextMarkerCode }, { &lastMeasureButton, lastMeasureCode } };
        // A button that is not in the table posts nothing, and neither does a navigation click
        // without a song.
        for (const auto& [button, code] : navigation)
            if (b == button && songLoaded())
                postTransport (code);
    }
}

void ZnTabPanelV1::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &trackBox || ! songLoaded())
        return;
    const int id = trackBox.getSelectedId();
    // A text that matches no item, such as "Track 3", has id 0 in JUCE; going on would write track
    // -1.
    if (id == 0)
        return;
    // Id 3 is written as 2. The parameter is set before the view is asked to show the track, and
    // the "Track N" text then replaces the bare item number.
    api.setParameterFromGUI (T_Track_Index, (float) (id - 1), &trackBox);
    viewer.trackSelected();
    trackBox.setText ("Track " + juce::String (id), juce::dontSendNotification);
}

int ZnTabPanelV1::sliderParameter (const juce::Slider* s) const noexcept
{
    for (const auto* slider : { &swingSlider, &velHumSlider, &velPropSlider, &durationSlider })
        if (s == slider)
            return slider->paramId_;
    return -1;
}

void ZnTabPanelV1::sliderValueChanged (juce::Slider* s)
{
    const int id = sliderParameter (s);
    // The check guards the cast too: only the four ZnTextSlider members yield an id, any other
    // slider gives -1 and is ignored.
    if (id >= 0)
        api.setParameterFromGUI (id, (float) s->getValue(), static_cast<ZnTextSlider*> (s));
}

void ZnTabPanelV1::sliderDragStarted (juce::Slider* s)
{
    // Start and end use the same lookup, so each gesture closes on the parameter it opened. The
    // host needs the pair to treat a drag as one continuous edit.
    if (const int id = sliderParameter (s); id >= 0)
        parameterList.beginParameterChangeGesture (id);
}

void ZnTabPanelV1::sliderDragEnded (juce::Slider* s)
{
    if (const int id = sliderParameter (s); id >= 0)
        parameterList.endParameterChangeGesture (id);
}

void ZnTabPanelV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &playButton)
    {
        // Reached when the Play button reports a change: the track choice is locked while the tab
        // plays, and so are Load and Reload. The items stay as they are, because the song is the
        // same.
        trackBox.setEnabled (songLoaded() && ! tabPlaying());
        updatePlayEnabling();
    }
    else if (source == &followHostButton || source == &syncButton || source == &loopButton)
        updateSyncEnabling();
    else if (source == &trackBox)
    {
        viewer.trackSelected();
        updateTabTrackBox();
    }
    else if (source == &viewer)
        tabLoaded();
}

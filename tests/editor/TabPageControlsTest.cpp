// The tab page's bottom row driven through the editor's window: transport
// codes on the controller's queue, the toggles and sliders on their
// parameters, the enabling, the track box and the drag-out button.
#include "TabPageFixture.h"

#include "resources/BinaryDataCommon.h"
#include "ui/RestingOutline.h"

using namespace tabpage;
using Page = Qel2AudioProcessorEditor::Page;

// A page built without a song: Play and Convert to riff are off, the track
// box too; the navigation buttons post nothing (a song loaded before the
// next block would otherwise take the queued jump).
TEST_F (TabPage, WithoutASongNothingButLoadingWorks)
{
    ASSERT_EQ (player().getSong(), nullptr);
    EXPECT_FALSE (page->playButton.isEnabled());
    EXPECT_FALSE (page->convertButton.isEnabled());
    EXPECT_FALSE (page->trackBox.isEnabled());
    EXPECT_TRUE (page->loadButton.isEnabled());
    EXPECT_TRUE (page->reloadButton.isEnabled());

    for (auto* b : { &page->firstMeasureButton, &page->previousMarkerButton, &page->previousMeasureButton,
                     &page->nextMeasureButton, &page->nextMarkerButton, &page->lastMeasureButton })
        click (*b);
    // The same clicks with a song would move it from measure 0: 24 to 1,
    // 26 to the last measure.
    ASSERT_TRUE (player().load (writeSong (dir.get(), "late.gp3", {}).getFullPathName()));
    render (2);
    EXPECT_EQ (cursorMeasure(), 0) << "a navigation click without a song posted a jump";
}

// Play posts 18 and 19; the page never writes "T-Play Toggle": the audio
// side does, and its refresh turns the button and the enabling (Load,
// Reload and the track box off while the tab plays).
TEST_F (TabPage, PlayPostsStartAndStopAndFollowsTheParameter)
{
    loadSong ({});
    ASSERT_TRUE (page->playButton.isEnabled());
    ASSERT_TRUE (page->trackBox.isEnabled());

    click (page->playButton);
    EXPECT_TRUE (page->playButton.getToggleState());
    EXPECT_LT (param (T_Play_Toggle), 0.5f) << "the page wrote the play parameter itself";
    EXPECT_FALSE (player().isPlaying());
    render();
    EXPECT_GT (param (T_Play_Toggle), 0.5f) << "code 18 did not reach the player";
    EXPECT_TRUE (player().isPlaying());
    pollAndPump();
    EXPECT_FALSE (page->loadButton.isEnabled());
    EXPECT_FALSE (page->reloadButton.isEnabled());
    EXPECT_FALSE (page->trackBox.isEnabled());

    click (page->playButton);
    EXPECT_FALSE (page->playButton.getToggleState());
    EXPECT_GT (param (T_Play_Toggle), 0.5f);
    render();
    EXPECT_LT (param (T_Play_Toggle), 0.5f) << "code 19 did not reach the player";
    EXPECT_FALSE (player().isPlaying());
    pollAndPump();
    EXPECT_TRUE (page->loadButton.isEnabled());
    EXPECT_TRUE (page->reloadButton.isEnabled());
    EXPECT_TRUE (page->trackBox.isEnabled());

    // Started by the host (or the play key), the button and the enabling follow.
    p->setParameterFromAudio (T_Play_Toggle, 1.0f);
    pollAndPump();
    EXPECT_TRUE (page->playButton.getToggleState());
    EXPECT_FALSE (page->loadButton.isEnabled());
    p->setParameterFromAudio (T_Play_Toggle, 0.0f);
}

// Each navigation button, from measure 3 of seven with markers on measures
// 1 and 5, moves the player as its code says.
TEST_F (TabPage, NavigationButtonsPostTheirCodes)
{
    SongSpec spec;
    spec.beatsPerMeasure = { 4, 4, 4, 4, 4, 4, 4 };
    spec.markers = { "", "AVerse", "", "", "", "AChorus" };
    loadSong (spec);

    struct Case { const char* name; juce::Button* button; int measure; };
    const Case cases[] = {
        { "first measure", &page->firstMeasureButton, 0 },
        { "previous marker", &page->previousMarkerButton, 1 },
        { "previous measure", &page->previousMeasureButton, 2 },
        { "next measure", &page->nextMeasureButton, 4 },
        { "next marker", &page->nextMarkerButton, 5 },
        { "last measure", &page->lastMeasureButton, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (player().jumpToBeat (3, 0));
        render();
        ASSERT_EQ (cursorMeasure(), 3);
        click (*c.button);
        EXPECT_EQ (cursorMeasure(), 3) << "moved before the audio side ran the code";
        render();
        EXPECT_EQ (cursorMeasure(), c.measure);
    }
}

// Loop, Follow host and Sync write 41, 338 and 40 on click (1 on, 0 off);
// Sync is enabled exactly when Follow host is off, after the click and
// after the host changed Follow host.
TEST_F (TabPage, TogglesWriteTheirParametersAndSyncFollowsFollowHost)
{
    struct Case { const char* name; FXStateButton* button; int id; };
    const Case cases[] = { { "loop", &page->loopButton, T_Loop_Toggle },
                           { "follow host", &page->followHostButton, T_Playback_Toggle },
                           { "sync", &page->syncButton, T_Sync_Toggle } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.button->isEnabled());
        const bool before = c.button->getToggleState();
        EXPECT_EQ (param (c.id) > 0.5f, before);
        click (*c.button);
        EXPECT_EQ (c.button->getToggleState(), ! before);
        EXPECT_EQ (param (c.id) > 0.5f, ! before);
        EXPECT_EQ (page->syncButton.isEnabled(), ! page->followHostButton.getToggleState());
        click (*c.button);
        EXPECT_EQ (param (c.id) > 0.5f, before);
        EXPECT_EQ (page->syncButton.isEnabled(), ! page->followHostButton.getToggleState());
    }

    // The host turns Follow host on and off: the refresh sets the enabling.
    p->setParameterFromAudio (T_Playback_Toggle, 1.0f);
    pollAndPump();
    EXPECT_TRUE (page->followHostButton.getToggleState());
    EXPECT_FALSE (page->syncButton.isEnabled());
    p->setParameterFromAudio (T_Playback_Toggle, 0.0f);
    pollAndPump();
    EXPECT_TRUE (page->syncButton.isEnabled());

    // A click on the disabled Sync changes nothing.
    click (page->followHostButton);
    const float sync = param (T_Sync_Toggle);
    click (page->syncButton);
    EXPECT_EQ (param (T_Sync_Toggle), sync);
    click (page->followHostButton);
}

// A vertical drag on each slider writes its parameter as it goes and frames
// the drag in exactly one host gesture; the value shows with its unit.
TEST_F (TabPage, SlidersWriteTheirParametersInOneGesturePerDrag)
{
    GestureCounter gestures;
    p->juce::AudioProcessor::addListener (&gestures);
    struct Case { const char* name; ZnTextSlider* slider; int id; const char* unit; };
    const Case cases[] = { { "swing", &page->swingSlider, T_Swing, "ticks" },
                           { "velocity humanisation", &page->velHumSlider, T_Vel_Hum, "" },
                           { "velocity proportion", &page->velPropSlider, T_Vel_Prop, "%" },
                           { "duration", &page->durationSlider, T_Duration, "%" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.slider->getTextValueSuffix(), juce::String (c.unit));
        const int index = p->parameterList.getParam (c.id)->hostParameter_->getParameterIndex();
        const float before = param (c.id);
        // Up from the middle raises, down lowers: the direction with room.
        const int dy = before > 10.0f ? 20 : -20;
        const auto centre = editor->getLocalPoint (c.slider, c.slider->getLocalBounds().getCentre());
        const auto left = juce::ModifierKeys::leftButtonModifier;
        editor_test::sendMouse (*editor, centre, {});
        editor_test::sendMouse (*editor, centre, left);
        for (int step = 1; step <= 4; ++step)
            editor_test::sendMouse (*editor, centre + juce::Point<int> (0, dy * step / 4), left);
        const float during = param (c.id);
        editor_test::sendMouse (*editor, centre + juce::Point<int> (0, dy), {});
        EXPECT_NE (during, before) << "the drag wrote nothing";
        EXPECT_EQ (param (c.id), (float) c.slider->getValue());
        EXPECT_EQ (gestures.begins[index], 1);
        EXPECT_EQ (gestures.ends[index], 1);
        p->parameterList.setParameter (c.id, before);
    }
    p->juce::AudioProcessor::removeListener (&gestures);
}

// The track box lists one item per track (never more than the song has),
// greys the unplayable ones, shows "Track N" and writes 339 = id - 1.
TEST_F (TabPage, TrackBoxListsTheSongsTracksAndWritesTheTrack)
{
    SongSpec spec;
    spec.strings = { 6, 4, 5, 4 };
    loadSong (spec);
    ASSERT_EQ (page->trackBox.getNumItems(), 4);
    const bool expectedEnabled[] = { false, true, false, true };
    for (int id = 1; id <= 4; ++id)
    {
        EXPECT_EQ (page->trackBox.getItemText (id - 1), juce::String (id));
        EXPECT_EQ (page->trackBox.isItemEnabled (id), expectedEnabled[id - 1]) << "track " << id;
    }
    EXPECT_EQ (param (T_Track_Index), 1.0f) << "the loader picks the first playable track";
    EXPECT_EQ (page->trackBox.getText(), "Track 2");

    // The menu's choice of the fourth item.
    page->trackBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (param (T_Track_Index), 3.0f);
    EXPECT_EQ (page->trackBox.getText(), "Track 4");
    render();
    EXPECT_EQ (player().getTrackIndex(), 3);
    pollAndPump();
    EXPECT_EQ (page->trackBox.getText(), "Track 4");

    // A song of 20 tracks: 20 items, the range of 339 follows.
    SongSpec many;
    many.strings.assign (20, 4);
    many.strings[7] = 6;
    loadSong (many, "many.gp3");
    EXPECT_EQ (page->trackBox.getNumItems(), 20);
    EXPECT_FALSE (page->trackBox.isItemEnabled (8));
    EXPECT_TRUE (page->trackBox.isItemEnabled (20));
    EXPECT_EQ (p->parameterList.getParam (T_Track_Index)->max_, 19.0f);
    page->trackBox.setSelectedId (20, juce::sendNotificationSync);
    EXPECT_EQ (param (T_Track_Index), 19.0f);

    // Back to a one-track song: the box shrinks with it.
    loadSong ({}, "one.gp3");
    EXPECT_EQ (page->trackBox.getNumItems(), 1);
    EXPECT_EQ (page->trackBox.getText(), "Track 1");
}

// The drag-out button hands the exported MIDI file of the loaded tab to the
// drag and drop; without a song it hands over nothing.
TEST_F (TabPage, DragOutHandsOverTheExportedFile)
{
    juce::StringArray dragged;
    page->exportButton.onDrag = [&dragged] (const juce::String& path) { dragged.add (path); };
    auto drag = [this]
    {
        const auto at = editor->getLocalPoint (&page->exportButton, page->exportButton.getLocalBounds().getCentre());
        const auto left = juce::ModifierKeys::leftButtonModifier;
        editor_test::sendMouse (*editor, at, {});
        editor_test::sendMouse (*editor, at, left);
        for (int dx = 5; dx <= 30; dx += 5)
            editor_test::sendMouse (*editor, at + juce::Point<int> (dx, 0), left);
        editor_test::sendMouse (*editor, at + juce::Point<int> (30, 0), {});
    };
    drag();
    EXPECT_TRUE (dragged.isEmpty()) << "a file without a song";

    loadSong ({});
    drag();
    ASSERT_EQ (dragged.size(), 1) << "one file per drag";
    const juce::File file (dragged[0]);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileExtension(), ".mid");
    EXPECT_EQ (file.getParentDirectory().getFileName(), ZnTabPlayer::exportFolderName);
}

// The page's pieces sit where they belong: viewer at (97, 63), the row at
// y 255, nothing of the row overlapping another control or the viewer.
TEST_F (TabPage, BottomRowFitsUnderTheViewer)
{
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    EXPECT_EQ (page->viewer.getBounds(), juce::Rectangle<int> (97, 63, 1050, 171));
    juce::Array<juce::Rectangle<int>> taken { page->viewer.getBounds() };
    for (auto* child : page->getChildren())
    {
        if (child == &page->viewer)
            continue;
        EXPECT_EQ (child->getY(), 255);
        EXPECT_TRUE (page->getLocalBounds().contains (child->getBounds()));
        for (const auto& other : taken)
            EXPECT_FALSE (other.intersects (child->getBounds())) << child->getName();
        taken.add (child->getBounds());
    }
    EXPECT_EQ (taken.size(), 20);
}

// The track box shows plain text at rest: the page background draws its
// resting outline.
TEST_F (TabPage, TheTrackBoxHasItsRestingOutlineInThePageBackground)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_616,
                                                             BinaryDataCommon::temp_binary_data_616Size);
    EXPECT_TRUE (UiTest::showsRestingOutline (background, page->trackBox.getBounds())) << page->trackBox.getBounds().toString();
}

// The tab page's Load and Reload with the scripted dialog service, and
// Convert to riff onto the riff page.
#include "TabPageFixture.h"
#include "RiffMapFixture.h"

#include "editor/ZnRiffEditorPage.h"
#include "riffbox/XRDRiffbox.h"

using namespace tabpage;
using Page = Qel2AudioProcessorEditor::Page;

namespace
{
struct TabPageLoading : TabPage
{
    /** What a failed load must leave alone. */
    struct Snapshot
    {
        const ZnTabSong* song;
        juce::String tabPath, tabPathSetting;
        int items;
        bool playEnabled, convertEnabled;
        juce::String boxText;
    };
    Snapshot snapshot()
    {
        return { player().getSong().get(), p->parameterList.tabPath(), tabPathSetting(), page->trackBox.getNumItems(),
                 page->playButton.isEnabled(), page->convertButton.isEnabled(), page->trackBox.getText() };
    }
    void expectUnchanged (const Snapshot& before)
    {
        const auto after = snapshot();
        EXPECT_EQ (after.song, before.song);
        EXPECT_EQ (after.tabPath, before.tabPath);
        EXPECT_EQ (after.tabPathSetting, before.tabPathSetting);
        EXPECT_EQ (after.items, before.items);
        EXPECT_EQ (after.playEnabled, before.playEnabled);
        EXPECT_EQ (after.convertEnabled, before.convertEnabled);
        EXPECT_EQ (after.boxText, before.boxText);
    }
    /** The message boxes shown since the last call, as "title|text". */
    juce::StringArray takeMessages()
    {
        juce::StringArray shown;
        for (const auto& r : dialogs.requests)
            if (r.kind == "message")
                shown.add (r.box.title + "|" + r.box.message);
        dialogs.requests.clear();
        return shown;
    }
    juce::String failed() const { return ZnTabViewer::loadFailedTitle + "|" + ZnTabViewer::loadFailedText; }
};
} // namespace

// The chooser opens as "Load Tab" on the stored "TabPath" folder, handed
// over unchanged even when it is gone, with the Guitar Pro patterns; a
// chosen file is loaded, shown and remembered (state path, folder).
TEST_F (TabPageLoading, LoadShowsTheSongAndRemembersItsFolder)
{
    const auto gone = dir.get().getChildFile ("no longer here");
    ZnProperty::setKey ("info", processor_test::product(), ZnTabPanelV1::tabPathKey, gone.getFullPathName());
    click (page->loadButton);   // cancelled: nothing happens
    UiTest::pumpMessages (30);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0].file;
    EXPECT_EQ (request.title, "Load Tab");
    EXPECT_EQ (request.patterns, "*.gp3;*.gp4;*.gp5;*.gpx;*.gp");
    EXPECT_FALSE (request.save);
    EXPECT_EQ (request.initialLocation, gone);
    EXPECT_EQ (player().getSong(), nullptr);
    dialogs.requests.clear();

    const auto folder = dir.get().getChildFile ("tabs");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = writeSong (folder, "song.gp3", {});
    loadThroughButton (file);
    ASSERT_NE (player().getSong(), nullptr);
    EXPECT_TRUE (takeMessages().isEmpty());
    EXPECT_TRUE (page->playButton.isEnabled());
    EXPECT_TRUE (page->convertButton.isEnabled());
    EXPECT_TRUE (page->trackBox.isEnabled());
    EXPECT_EQ (page->trackBox.getNumItems(), 1);
    EXPECT_EQ (p->parameterList.tabPath(), file.getFullPathName());
    EXPECT_EQ (tabPathSetting(), folder.getFullPathName());

    // The next chooser starts in that folder.
    click (page->loadButton);
    UiTest::pumpMessages (30);
    ASSERT_FALSE (dialogs.requests.empty());
    EXPECT_EQ (dialogs.requests.back().file.initialLocation, folder);
}

// A file the loader refuses (bad bytes, no playable track, no such file)
// shows "Open Tab Failed" and changes nothing: song, state path, "TabPath",
// track box, Play; without a song before, Play stays off.
TEST_F (TabPageLoading, FailedLoadChangesNothing)
{
    const auto garbage = dir.get().getChildFile ("broken.gp5");
    ASSERT_TRUE (garbage.replaceWithText ("not a guitar pro file at all"));
    SongSpec guitar;
    guitar.strings = { 6 };
    const auto noBass = writeSong (dir.get(), "guitar.gp3", guitar);
    const juce::File missing = dir.get().getChildFile ("missing.gp4");

    for (const bool withSong : { false, true })
    {
        if (withSong)
            loadSong ({});
        for (const auto& file : { garbage, noBass, missing })
        {
            SCOPED_TRACE ((withSong ? "after a song: " : "no song: ") + file.getFileName());
            takeMessages();
            const auto before = snapshot();
            loadThroughButton (file);
            EXPECT_EQ (takeMessages(), juce::StringArray (failed()));
            expectUnchanged (before);
        }
    }
}

// A file chosen while the dialog was open, after tab play started, is
// refused with a message: the playing song stays.
TEST_F (TabPageLoading, FileChosenAfterPlayStartedIsRefused)
{
    loadSong ({});
    const auto before = snapshot();
    dialogs.files.push_back (writeSong (dir.get(), "other.gp3", { { 4, 4 }, { 4, 4, 4 } }));
    click (page->loadButton);   // the answer comes later
    p->setParameterFromAudio (T_Play_Toggle, 1.0f);
    ASSERT_TRUE (player().isPlaying());
    UiTest::pumpUntil ([this] { return dialogs.files.empty(); });
    UiTest::pumpMessages (30);
    const auto shown = takeMessages();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], ZnTabPanelV1::loadTitle + "|" + ZnTabPanelV1::playingText);
    p->setParameterFromAudio (T_Play_Toggle, 0.0f);
    pollAndPump();
    expectUnchanged (before);
}

// Reload keeps the track while it is playable and the measure while it
// exists and has beats; else the loader's track and the first measure with
// beats. A reload that fails shows the message and keeps the song.
TEST_F (TabPageLoading, ReloadKeepsTrackAndMeasureWhileTheyStillFit)
{
    SongSpec original;
    original.strings = { 4, 4 };
    original.beatsPerMeasure = { 4, 4, 4, 4, 4 };

    struct Case
    {
        const char* name;
        std::vector<int> strings, beats;
        int track, measure;
    };
    const Case cases[] = {
        { "same file", { 4, 4 }, { 4, 4, 4, 4, 4 }, 1, 3 },
        { "track no longer playable", { 4, 6 }, { 4, 4, 4, 4, 4 }, 0, 3 },
        { "measure gone", { 4, 4 }, { 4, 4 }, 1, 0 },
        { "measure empty, first measure empty", { 4, 4 }, { 0, 4, 4, 0, 4 }, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadSong (original, "reload.gp3");
        page->trackBox.setSelectedId (2, juce::sendNotificationSync);
        ASSERT_TRUE (player().jumpToBeat (3, 2));
        render();
        ASSERT_EQ (player().getTrackIndex(), 1);

        SongSpec changed = original;
        changed.strings = c.strings;
        changed.beatsPerMeasure = c.beats;
        writeSong (dir.get(), "reload.gp3", changed);
        takeMessages();
        click (page->reloadButton);
        render();
        pollAndPump();
        EXPECT_TRUE (takeMessages().isEmpty());
        EXPECT_EQ (player().getTrackIndex(), c.track);
        EXPECT_EQ (param (T_Track_Index), (float) c.track);
        EXPECT_EQ (player().getCursor().measure, c.measure);
        EXPECT_EQ (player().getCursor().beat, 0);
        EXPECT_EQ (page->trackBox.getText(), "Track " + juce::String (c.track + 1));
    }

    const auto file = dir.get().getChildFile ("reload.gp3");
    ASSERT_TRUE (file.replaceWithText ("garbage"));
    const auto before = snapshot();
    click (page->reloadButton);
    render();
    EXPECT_EQ (takeMessages(), juce::StringArray (failed()));
    expectUnchanged (before);
}

// Convert to riff writes the current measure on into the edited riff as one
// history entry and shows the riff page, built when it was not; a riff page
// with notes selected and its bend editor open lets go of both first.
TEST_F (TabPageLoading, ConvertToRiffShowsTheConvertedRiff)
{
    for (const bool riffPageFirst : { false, true })
    {
        SCOPED_TRACE (riffPageFirst ? "riff page with an open bend editor" : "no riff page yet");
        editor->showPage (Page::tab);
        editor_test::waitForAnimations();
        auto& riffbox = *p->parameterList.riffPlayer_;
        if (riffPageFirst)
        {
            editor->showPage (Page::riff);
            editor_test::waitForAnimations();
            auto& riffPage = *editor->riffPanel_;
            riffbox.addNote (0, 1, 3, 100)->end = 1;
            riffbox.riffInital (false);
            riffPage.riffChanged();
            clickMapCell (riffPage.map(), 0, 1);
            riffPage.bendEditorButton.triggerClick();
            UiTest::pumpMessages (20);
            ASSERT_NE (riffPage.getBendEditor(), nullptr);
            editor->showPage (Page::tab);
            editor_test::waitForAnimations();
        }
        else
            ASSERT_EQ (editor->riffPanel_, nullptr);

        loadSong ({ { 4 }, { 4, 2, 4 } });
        ASSERT_TRUE (player().jumpToBeat (1, 0));
        render();
        const int history = riffbox.getHistorySize();
        click (page->convertButton);
        editor_test::waitForAnimations();

        ASSERT_NE (editor->riffPanel_, nullptr);
        EXPECT_EQ (editor->currentPanel_, editor->riffPanel_.get());
        EXPECT_TRUE (editor->riffPanel_->isVisible());
        EXPECT_EQ (p->parameterList.currentPage_, "riff");
        EXPECT_EQ (editor->riffPanel_->getBendEditor(), nullptr);
        EXPECT_TRUE (editor->riffPanel_->map().getSelection().empty());
        EXPECT_EQ (riffbox.getHistorySize(), history + 1) << "one history entry";
        // Measure 1 (two quarters) and measure 2 (four) on the riff's first two measures.
        int notes = 0;
        for (int lane = 0; lane <= 4; ++lane)
            notes += (int) riffbox.getEditedRiff()->listForLane (lane)->size();
        EXPECT_EQ (notes, 6);
        (void) UiTest::render (*editor->riffPanel_);
    }
}

// A tab that a state restore or a global preset loads raises flag 11; the
// editor's poll serves it on the built page: Play and Convert to riff on,
// the track box filled from the new song.
TEST_F (TabPageLoading, TabLoadedByAStateRestoreReachesThePage)
{
    ASSERT_FALSE (page->playButton.isEnabled());
    SongSpec spec;
    spec.strings = { 4, 6, 4 };
    restoreStateWith (writeSong (dir.get(), "restored.gp3", spec));
    ASSERT_NE (player().getSong(), nullptr);
    EXPECT_TRUE (p->controller.isGuiFlagRaised (ZnPluginController::tabLoaded));
    render();
    pollAndPump();
    EXPECT_FALSE (p->controller.isGuiFlagRaised (ZnPluginController::tabLoaded));
    EXPECT_TRUE (page->playButton.isEnabled());
    EXPECT_TRUE (page->convertButton.isEnabled());
    EXPECT_EQ (page->trackBox.getNumItems(), 3);
    EXPECT_FALSE (page->trackBox.isItemEnabled (2));

    // A state whose tab does not load raises nothing.
    restoreStateWith (dir.get().getChildFile ("missing.gp5"));
    EXPECT_FALSE (p->controller.isGuiFlagRaised (ZnPluginController::tabLoaded));
}

// The tab viewer: the song labels and the file drop.
#include "TabViewFixture.h"

#include "tests/tab/TabTestSupport.h"
#include "tests/ui/ScriptedDialogService.h"

#include <thread>

using namespace tabview_test;

namespace
{
/** A viewer on a tab player whose parameter list is the test engine's. */
struct LoneViewer : juce::ChangeListener
{
    // Registering in the body rather than in an initialiser means changes is already zero when the
    // first callback can come. The destructor body runs before any member is destroyed, so the
    // viewer still exists when the listener is taken off.
    LoneViewer() { viewer.addChangeListener (this); }
    ~LoneViewer() override { viewer.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    // The viewer is built from the player, the controller and the parameter list, so it is
    // declared after them and destroyed before them.
    tabplay::PlayerFixture f;
    RecordingController controller;
    ZnTabViewer viewer { f.player, controller, *f.engine.list };
    int changes = 0;
};

// The title and author must carry one extra character in front, since the viewer drops the first
// one. The capo goes into track 0, so the song from laidOut has to have a track.
std::unique_ptr<ZnTabSong> labelled (const juce::String& title, const juce::String& author, int tempo, int capo)
{
    auto s = laidOut ({ { 100, 130 } }, 400);
    s->title = title;
    s->tabAuthor = author;
    s->tempo = tempo;
    s->tracks[0].capo = capo;
    return s;
}
} // namespace

TEST (TabViewer, LabelsShowTheSongTextsWithoutTheirLeadingCharacter)
{
    // One leading character and 500 letters put the first byte of the accented letter at index
    // 501, beyond the first 500 bytes whether or not the leading character is counted.
    const juce::String longTitle = "t" + juce::String::repeatedString ("a", 500) + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    struct Case
    {
        const char* what;
        juce::String title, author;
        int tempo, capo;
        juce::String shownTitle, shownAuthor, shownTempo, shownCapo;
    };
    // A byte of 128 or more empties just the label it belongs to: "xCafé" gives an empty title
    // while the author still reads "Tab by Jo". The "Tab by " prefix goes away with an empty
    // author, and capo 0 gives no text, whereas the tempo is shown in each case.
    const Case cases[] = {
        { "every label", "xBlue Line", "xJane Doe", 96, 2, "Blue Line", "Tab by Jane Doe", "Tempo = 96", "Capo = 2" },
        { "capo 0 and an empty author", "xSong", "", 120, 0, "Song", "", "Tempo = 120", "" },
        { "an author of its leading character only", "xSong", "x", 120, 0, "Song", "", "Tempo = 120", "" },
        { "a byte of 128 or more in the title", juce::CharPointer_UTF8 ("xCaf\xc3\xa9"), "xJo", 80, 0, "", "Tab by Jo",
          "Tempo = 80", "" },
        { "a byte of 128 or more in the author", "xSong", juce::CharPointer_UTF8 ("xJ\xc3\xb6rg"), 80, 5, "Song", "",
          "Tempo = 80", "Capo = 5" },
        { "a byte of 128 or more past the first 500", longTitle, "xJo", 80, 0, longTitle.substring (1), "Tab by Jo",
          "Tempo = 80", "" },
    };
    for (const auto& c : cases)
    {
        // Built on a player that has a song: the labels show it at once.
        tabplay::PlayerFixture f;
        // The song goes in before the viewer is constructed, because this loop calls neither
        // songLoaded nor trackSelected: the constructor itself has to fill the labels.
        ASSERT_TRUE (f.player.install (labelled (c.title, c.author, c.tempo, c.capo), 0, "Labels.gp5"));
        RecordingController controller;
        ZnTabViewer viewer (f.player, controller, *f.engine.list);
        EXPECT_EQ (viewer.getTitleLabel().getText(), c.shownTitle) << c.what;
        EXPECT_EQ (viewer.getAuthorLabel().getText(), c.shownAuthor) << c.what;
        EXPECT_EQ (viewer.getTempoLabel().getText(), c.shownTempo) << c.what;
        EXPECT_EQ (viewer.getCapoLabel().getText(), c.shownCapo) << c.what;
        EXPECT_EQ (viewer.getView().getShownTrack(), f.player.getTrack().get()) << c.what;
    }

    // A viewer built before any song shows nothing until told.
    LoneViewer v;
    EXPECT_EQ (v.viewer.getTitleLabel().getText(), "");
    ASSERT_TRUE (v.f.player.install (labelled ("xLater", "xAl", 100, 1), 0, "Later.gp5"));
    // Installing a song in the player does not reach the labels by itself; the two calls below do
    // that.
    EXPECT_EQ (v.viewer.getTitleLabel().getText(), "");
    v.viewer.songLoaded();
    v.viewer.trackSelected();
    EXPECT_EQ (v.viewer.getTitleLabel().getText(), "Later");
    EXPECT_EQ (v.viewer.getCapoLabel().getText(), "Capo = 1");

    // A load that lands at the next block start, after the labels were set
    // from the song before it: the track selection that follows it catches up.
    auto& gate = v.f.engine.clockGate();
    // While this thread holds the gate, an install is queued instead of taking effect. It still
    // returns true, and join comes back with the gate held, so the loader does not wait for the
    // gate.
    ASSERT_TRUE (gate.tryEnter());
    std::thread loader ([&] { EXPECT_TRUE (v.f.player.install (labelled ("xLanded", "", 100, 0), 0, "L.gp5")); });
    loader.join();
    // The player still has the song "Later" at this point, so songLoaded sets the old texts once
    // more.
    v.viewer.songLoaded();
    EXPECT_EQ (v.viewer.getTitleLabel().getText(), "Later");
    // The queued install lands here, and trackSelected then has to read the song's texts again,
    // not just the track.
    gate.runQueued();
    gate.leave();
    v.viewer.trackSelected();
    EXPECT_EQ (v.viewer.getTitleLabel().getText(), "Landed");
    // The empty author must also clear "Tab by Al", left from the song before.
    EXPECT_EQ (v.viewer.getAuthorLabel().getText(), "");
}

TEST (TabViewer, DropsLoadTheFirstFileWhenItNamesATabAndTheTabIsStopped)
{
    TAB_REQUIRE_DATA();
    const juce::TemporaryFile folderHolder;
    // The temporary file serves as an unused path, on which the next line makes a folder.
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto demo = tabtest::dataDir().getChildFile ("Demo v5.gp5");
    // All six names get the same bytes, so a different outcome can come from the name alone. Where
    // file names ignore case, Demo.GP5 replaces Demo.gp5 with equal content and the cases still
    // hold.
    for (const char* name : { "Demo.gp5", "Demo.gp4", "x.gp3.bak", "Demo.GP5", "Demo.gp", "Demo.gpx" })
        ASSERT_TRUE (demo.copyFileTo (folder.getChildFile (name)));
    ASSERT_TRUE (folder.getChildFile ("broken.gp5").replaceWithText ("not a tab"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("text"));
    auto at = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    // Refused means the name or the running tab rules the drop out, with no dialog. Failed means
    // the drop is accepted but the load does not succeed, which leaves the old song in place and
    // shows one message.
    enum Outcome { refused, loaded, failed };
    struct Case
    {
        const char* what;
        juce::StringArray files;
        bool playing;
        Outcome outcome;
    };
    // The name test is case-sensitive and finds ".gp3" in the middle of "x.gp3.bak", but ".gp"
    // without a digit is not enough. Demo.gpx passes by name and then fails, since its content is
    // that of a .gp5 file.
    const Case cases[] = {
        { "a .gp5 file", { at ("Demo.gp5") }, false, loaded },
        { "a .gp4 name", { at ("Demo.gp4") }, false, loaded },
        { "a backup copy of a .gp3 file", { at ("x.gp3.bak") }, false, loaded },
        { "the extension in capitals", { at ("Demo.GP5") }, false, refused },
        { "a .gp archive", { at ("Demo.gp") }, false, refused },
        { "several files, the first a tab", { at ("Demo.gp5"), at ("notes.txt") }, false, loaded },
        { "several files, the first not a tab", { at ("notes.txt"), at ("Demo.gp5") }, false, refused },
        { "while the tab plays", { at ("Demo.gp5") }, true, refused },
        { "a file that does not load", { at ("broken.gp5") }, false, failed },
        { "a binary file named as a container", { at ("Demo.gpx") }, false, failed },
        { "nothing", {}, false, refused },
    };
    for (const auto& c : cases)
    {
        // A new dialog service and viewer for each case let the request and change counts start
        // from zero.
        ScriptedDialogService dialogs;
        const ZnDialogService::ScopedOverride useDialogs (dialogs);
        LoneViewer v;
        ASSERT_TRUE (v.f.player.install (labelled ("xBefore", "xMe", 90, 0), 0, "Before.gp5"));
        v.viewer.songLoaded();
        v.viewer.trackSelected();
        // This path is a mark that no drop can produce, so it shows whether the drop wrote the tab
        // path.
        v.f.engine.list->setTabPath ("/before.gp5");
        if (c.playing)
            v.f.start();
        ASSERT_EQ (v.f.engine.list->getParameter (337) > 0.5f, c.playing) << c.what;
        const auto before = v.f.player.getSong();

        EXPECT_EQ (v.viewer.isInterestedInFileDrag (c.files), c.outcome != refused) << c.what;
        // The drop is delivered even when the viewer has said it is not interested, so
        // filesDropped must refuse by itself.
        v.viewer.filesDropped (c.files, 10, 10);
        // Change messages in JUCE arrive through the message loop, so the counts below mean
        // something only after it has run.
        UiTest::pumpMessages (30);

        if (c.outcome == loaded)
        {
            EXPECT_NE (v.f.player.getSong(), before) << c.what;
            EXPECT_EQ (v.f.engine.list->tabPath(), c.files[0]) << c.what;
            EXPECT_EQ (v.changes, 1) << c.what;
            EXPECT_TRUE (dialogs.requests.empty()) << c.what;
            continue;
        }
        EXPECT_EQ (v.f.player.getSong(), before) << c.what;
        EXPECT_EQ (v.f.engine.list->tabPath(), "/before.gp5") << c.what;
        EXPECT_EQ (v.changes, 0) << c.what;
        EXPECT_EQ (v.viewer.getTitleLabel().getText(), "Before") << c.what;
        if (c.outcome == refused)
        {
            EXPECT_TRUE (dialogs.requests.empty()) << c.what;
            continue;
        }
        // Asserted rather than expected, because the lines below index the first request.
        ASSERT_EQ (dialogs.requests.size(), 1u) << c.what;
        EXPECT_EQ (dialogs.requests[0].kind, "message") << c.what;
        EXPECT_EQ (dialogs.requests[0].box.title, "Open Tab Failed") << c.what;
        EXPECT_EQ (dialogs.requests[0].box.message, "Please convert tab to an alternative format and try again.")
            << c.what;
    }
}

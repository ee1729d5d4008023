// The shown tab page while the song under it is replaced in every way a
// song can go: a state restore and a global preset with another tab (while
// playing and while stopped), a drop, a reload and another track. Each is
// followed by a paint, a click on the view and a follow step; under
// AddressSanitizer nothing may read the song that went.
#include "TabPageFixture.h"

using namespace tabpage;

namespace
{
struct TabPageLifetime : TabPage
{
    void startPlaying()
    {
        p->setParameterFromAudio (T_Play_Toggle, 1.0f);
        render (8);
        ASSERT_TRUE (player().isPlaying());
    }

    /** A paint, a click on the view, a follow step, with blocks and polls
        between them; then the page shows the player's song. */
    void exercise()
    {
        render();
        pollAndPump();
        (void) UiTest::render (*page);
        auto& view = page->viewer.getView();
        const auto inView = view.getLocalBounds().getCentre().withX (60);
        editor_test::clickAt (*editor, editor->getLocalPoint (&view, inView));
        render();
        page->beatChanged();
        (void) UiTest::render (*page);
        render (3);
        pollAndPump();
        page->beatChanged();
        (void) UiTest::render (*page);
        EXPECT_EQ (view.getShownSong(), player().getSong().get()) << "the page shows another song than the player";
    }
};
} // namespace

TEST_F (TabPageLifetime, ReplacedSongsAreNeverReadAfterTheyGo)
{
    SongSpec two;
    two.strings = { 4, 4 };
    two.beatsPerMeasure = { 4, 4, 4, 4, 4, 4, 4, 4 };
    SongSpec shortSong;
    shortSong.beatsPerMeasure = { 2, 4 };
    SongSpec gaps;
    gaps.beatsPerMeasure = { 0, 4, 0, 3, 4 };
    const auto a = writeSong (dir.get(), "a.gp3", two);
    const auto b = writeSong (dir.get(), "b.gp3", shortSong);
    const auto c = writeSong (dir.get(), "c.gp3", gaps);

    loadThroughButton (a);
    ASSERT_NE (player().getSong(), nullptr);
    exercise();

    {
        SCOPED_TRACE ("state restore while playing");
        startPlaying();
        restoreStateWith (b);
        exercise();
    }
    {
        SCOPED_TRACE ("global preset while playing");
        startPlaying();
        loadPresetWith (a);
        exercise();
    }
    p->setParameterFromAudio (T_Play_Toggle, 0.0f);
    render();
    {
        SCOPED_TRACE ("state restore while stopped");
        restoreStateWith (c);
        exercise();
    }
    {
        SCOPED_TRACE ("global preset while stopped");
        loadPresetWith (b);
        exercise();
    }
    {
        SCOPED_TRACE ("drop");
        page->viewer.filesDropped ({ a.getFullPathName() }, 10, 10);
        exercise();
    }
    {
        SCOPED_TRACE ("reload");
        p->parameterList.setTabPath (c.getFullPathName());
        click (page->reloadButton);
        exercise();
    }
    {
        SCOPED_TRACE ("another track");
        loadThroughButton (a);
        exercise();
        page->trackBox.setSelectedId (2, juce::sendNotificationSync);
        exercise();
        EXPECT_EQ (player().getTrackIndex(), 1);
    }
}

// The settings window opened from the editor's header: its tabs, its close
// paths and its lifetime, also with a folder chooser or an update answer
// still outstanding when it goes.
#include "settings/SettingsWindowFixture.h"

#include "foundation/ZnDialogService.h"
#include "plugin/ZnUpdateCheck.h"

#include <future>

using namespace settings_test;

namespace
{
/** Counts the visible pages of the window. */
int visiblePages (const ZnSettingsPanelV1& w)
{
    int n = 0;
    for (int i = 0; i < ZnSettingsPanelV1::numPages; ++i)
        n += w.page (i)->isVisible() ? 1 : 0;
    return n;
}

/** A folder chooser that stays open until the test answers it. */
struct HeldFolderChooser : ZnDialogService
{
    void showMessageBox (const MessageBox&, ResultCallback) override {}
    void showPopupMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&, ResultCallback) override {}
    void chooseFile (const FileRequest& request, FileCallback onChosen) override
    {
        requests.push_back (request);
        pending.push_back (std::move (onChosen));
    }
    std::vector<FileRequest> requests;
    std::vector<FileCallback> pending;
};
} // namespace

TEST_F (SettingsWindowTest, OpensOnTheSystemPageAndEachTabShowsOnlyItsPage)
{
    openWindow();
    auto& w = *window();
    EXPECT_EQ (w.getName(), "Settings");
    EXPECT_EQ (w.getWidth(), 620);
    EXPECT_EQ (w.getHeight(), 605);
    EXPECT_TRUE (w.isOnDesktop());
    EXPECT_EQ (w.currentPage(), &w.systemPage);
    EXPECT_TRUE (w.tabs[0]->getToggleState());
    EXPECT_EQ (visiblePages (w), 1);

    for (int i : { 3, 1, 5, 2, 4, 0, 0 })
    {
        SCOPED_TRACE (i);
        showTab (i);
        EXPECT_EQ (w.currentPage(), w.page (i));
        EXPECT_TRUE (w.page (i)->isVisible());
        EXPECT_EQ (visiblePages (w), 1);
        for (int t = 0; t < ZnSettingsPanelV1::numPages; ++t)
            EXPECT_EQ (w.tabs[(size_t) t]->getToggleState(), t == i) << t;
        const int expectedHeight = i == 0 ? 523 : 493;
        EXPECT_EQ (w.page (i)->getBounds(), juce::Rectangle<int> (11, 60, 598, expectedHeight));
    }

    // Closed on another page, it opens again on the System page.
    showTab (4);
    clickChild (*editor, *editor->settingsButton_);
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
    openWindow();
    EXPECT_EQ (window()->currentPage(), &window()->systemPage);
    EXPECT_EQ (visiblePages (*window()), 1);
}

TEST_F (SettingsWindowTest, TheCloseButtonHidesAtOnceAndTheWindowGoesOnlyWithItsMessage)
{
    openWindow();
    juce::Component::SafePointer<ZnSettingsPanelV1> w (window());
    EXPECT_EQ (w->closeButton.getBounds(), ZnSettingsPanelV1::closeBounds);
    click (w->closeButton);
    EXPECT_FALSE (w->isVisible());
    ASSERT_NE (w.getComponent(), nullptr) << "deleted before its change message";
    EXPECT_EQ (window(), w.getComponent());
    ASSERT_TRUE (UiTest::pumpUntil ([&w] { return w == nullptr; }));
    EXPECT_EQ (window(), nullptr);
    EXPECT_FALSE (editor->settingsButton_->getToggleState());

    // The header button closes it too, and the desktop's close request.
    openWindow();
    w = window();
    window()->userTriedToCloseWindow();
    ASSERT_TRUE (UiTest::pumpUntil ([&w] { return w == nullptr; }));
    EXPECT_FALSE (editor->settingsButton_->getToggleState());
}

// A press on a page's empty area drags the window (the desktop's pointer
// moves it; here the wiring is checked: every page drags the window, the
// window drags itself).
TEST_F (SettingsWindowTest, EveryPageDragsTheWindow)
{
    openWindow();
    auto& w = *window();
    EXPECT_EQ (w.getDragTarget(), &w);
    for (int i = 0; i < ZnSettingsPanelV1::numPages; ++i)
    {
        auto* page = dynamic_cast<DraggableComponent*> (w.page (i));
        ASSERT_NE (page, nullptr) << i;
        EXPECT_EQ (page->getDragTarget(), &w) << i;
    }
}

TEST_F (SettingsWindowTest, FiftyOpenAndCloseCyclesWithAChooserOrAnUpdateAnswerOutstanding)
{
    HeldFolderChooser chooser;
    ZnDialogService::ScopedOverride useChooser (chooser);
    // An update check whose answer waits until the test lets it go.
    std::promise<void> release;
    auto released = release.get_future().share();
    ZnUpdateCheck slowCheck ([released] { released.wait(); return ZnUpdateCheck::Endpoints {}; });

    auto* api = p.get();
    const auto folderBefore = ZnProperty::readKey ("inst", product(), "InstDir").toString();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE (cycle);
        std::unique_ptr<ZnSettingsPanelV1> w;
        if (cycle % 2 == 0)
        {
            openWindow();
            showTab (0);
            click (window()->systemPage.browseButton);
            if (cycle % 4 == 0)
                clickChild (*editor, *editor->settingsButton_);   // the header closes it
            else
                click (window()->closeButton);
            ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
        }
        else
        {
            // A window of its own, given the check that has not answered.
            w = std::make_unique<ZnSettingsPanelV1> (api, &list(), &p->instrument, &p->controller, &slowCheck);
            EXPECT_EQ (w->aboutPage.upgradeButton.getButtonText(), juce::translate ("AlreadyUpdate"));
            w.reset();
        }
    }
    EXPECT_EQ (chooser.pending.size(), 25u);
    for (auto& answer : chooser.pending)
        answer (juce::File::getSpecialLocation (juce::File::tempDirectory));   // every page is gone
    release.set_value();
    UiTest::pumpUntil ([&slowCheck] { return slowCheck.isDone(); }, 5000);
    UiTest::pumpMessages (50);
    EXPECT_EQ (ZnProperty::readKey ("inst", product(), "InstDir").toString(), folderBefore)
        << "an answer for a page that is gone changed the folder";
    EXPECT_EQ (window(), nullptr);
}

TEST_F (SettingsWindowTest, TheWindowIsOnTopOnlyWithTheDialogsOnTopFlag)
{
    for (const bool onTop : { false, true })
    {
        list().dialogsOnTop_ = onTop;
        openWindow();
        EXPECT_EQ (window()->isAlwaysOnTop(), onTop);
        click (*editor->settingsButton_);
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
    }
}

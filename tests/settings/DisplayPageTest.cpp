// The Display page through the settings window: the stored options it
// shows, what its boxes write and mirror, and what reaches the open editor
// and its windows within one controller tick.
#include "settings/SettingsWindowFixture.h"

#include "editor/XRDMainPanel.h"
#include "editor/ZnSampleEditorWindowV1.h"

using namespace settings_test;

namespace
{
// Every check here goes through one DisplayPage inside the settings window, so each test first
// opens the window and then uses page().
struct DisplayPageTest : SettingsWindowTest
{
    // Looks the window up on each call, so it follows whichever window is open now. It
    // dereferences window(), so it may be called only between openDisplay() and the window's
    // closing.
    DisplayPage& page() { return window()->displayPage; }
    void openDisplay()
    {
        openWindow();
        showTab (4);
    }
    // Clicks the close button and then pumps messages until window() is null, so the next
    // openDisplay() starts without a window and its page has to read the options again. A failed
    // ASSERT_TRUE here returns from this helper, not from the test that called it.
    void closeWindow()
    {
        click (window()->closeButton);
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
    }
};
} // namespace

// Each row puts its own settings in place, reads them, opens the page, compares the boxes and
// closes the window again. Three of the boxes say "disable" while their keys say "Enabled", so a
// stored "False" for AnimationEnabled must show as a ticked box.
TEST_F (DisplayPageTest, StoredOptionsShowWhenThePageOpens)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> stored;
        const char* glEnabled;   // in the process's settings: read by the page itself
        bool onTop, noAnimation, noGL, noTooltips;
        const char* skin;
    };
    // Only the word "false", in any letter case, switches an option off: "no", "maybe" and "0"
    // leave it on, as a missing key does. The skin name is matched without regard to case, so
    // "dark keys" shows as "Dark Keys", and an unknown name such as "Piano" falls back to
    // "Seaboard Keys".
    const Row rows[] = {
        { "no keys", {}, "true", true, false, false, false, "Seaboard Keys" },
        { "FALSE in capitals", { { "DlgAlwaysOnTop", "FALSE" }, { "AnimationEnabled", "False" }, { "TooltipEnabled", "FALSE" } },
          "FALSE", false, true, true, true, "Seaboard Keys" },
        { "neither true nor false", { { "DlgAlwaysOnTop", "no" }, { "AnimationEnabled", "maybe" }, { "TooltipEnabled", "0" } },
          "no", true, false, false, false, "Seaboard Keys" },
        { "a skin in other letter case", { { "KBSkin", "dark keys" } }, "true", true, false, false, false, "Dark Keys" },
        { "control keys", { { "KBSkin", "Control Keys" } }, "true", true, false, false, false, "Control Keys" },
        { "an unknown skin", { { "KBSkin", "Piano" } }, "true", true, false, false, false, "Seaboard Keys" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Lives for one pass of the loop, so no row sees the keys of the row before. Both the
        // reading and the GLEnabled write have to come before openDisplay(), because the boxes are
        // compared with what the page found on opening.
        TemporarySettings settings (row.stored);
        readSettings (settings);
        ZnProperty::setKey ("info", product(), "GLEnabled", row.glEnabled);
        openDisplay();
        EXPECT_EQ (page().dialogsOnTopBox.getToggleState(), row.onTop);
        EXPECT_EQ (page().disableAnimationBox.getToggleState(), row.noAnimation);
        EXPECT_EQ (page().disableOpenGLBox.getToggleState(), row.noGL);
        EXPECT_EQ (page().disableTooltipsBox.getToggleState(), row.noTooltips);
        EXPECT_EQ (page().keyboardSkinBox.getText(), row.skin);
        closeWindow();
    }
}

// The rows run in order on one open window, and each checks three things after its action: the
// text stored under the key, the value in memory, and which change flag is raised for the
// controller.
TEST_F (DisplayPageTest, BoxesWriteTheInverseKeysSetTheMirrorsAndRaiseTheirFlags)
{
    // Fixes the starting state before the page opens, so that the first click on each box has a
    // known direction: with animation enabled the box is unticked, and the click ticks it, stores
    // "false" and sets animationDisabled_ to true.
    list().dialogsOnTop_ = true;
    list().animationDisabled_ = list().tooltipsDisabled_ = false;
    ZnProperty::setKey ("info", product(), "GLEnabled", "true");
    openDisplay();
    struct Row
    {
        const char* what;
        std::function<void()> act;
        const char* key;
        const char* value;
        std::function<bool()> mirrored;
        // The value -1 equals none of the entries in flags, so such a row expects all three flags
        // to be down.
        int flag;   // -1: none
    };
    // The OpenGL row expects glEnabled_ to be still true after the click, since that box writes
    // its key without changing the open editor. The skin rows use sendNotificationSync so that the
    // page has handled the change before setSelectedId returns; the box's id is also the skin
    // number, 1 for "Control Keys" and 3 for "Dark Keys".
    const Row rows[] = {
        { "dialogs on top off", [&] { click (page().dialogsOnTopBox); }, "DlgAlwaysOnTop", "false",
          [&] { return ! list().dialogsOnTop_; }, ZnPluginController::dialogsOnTopChanged },
        { "disable animation", [&] { click (page().disableAnimationBox); }, "AnimationEnabled", "false",
          [&] { return list().animationDisabled_; }, -1 },
        { "disable OpenGL", [&] { click (page().disableOpenGLBox); }, "GLEnabled", "false",
          [&] { return editor->glEnabled_; }, -1 },
        { "disable tooltips", [&] { click (page().disableTooltipsBox); }, "TooltipEnabled", "false",
          [&] { return list().tooltipsDisabled_; }, ZnPluginController::tooltipsChanged },
        { "control keys", [&] { page().keyboardSkinBox.setSelectedId (1, juce::sendNotificationSync); }, "KBSkin",
          "Control Keys", [&] { return list().keyboardSkin_ == 1; }, ZnPluginController::keyboardSkinChanged },
        { "dark keys", [&] { page().keyboardSkinBox.setSelectedId (3, juce::sendNotificationSync); }, "KBSkin",
          "Dark Keys", [&] { return list().keyboardSkin_ == 3; }, ZnPluginController::keyboardSkinChanged },
    };
    const int flags[] { ZnPluginController::dialogsOnTopChanged, ZnPluginController::tooltipsChanged,
                        ZnPluginController::keyboardSkinChanged };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Clears the flags the previous row raised. Without it tooltipsChanged would still be up
        // in the "control keys" row, which expects keyboardSkinChanged alone.
        poll();
        row.act();
        EXPECT_EQ (stored (row.key), row.value);
        EXPECT_TRUE (row.mirrored());
        // Checks the flags that must stay down as well as the one that must be up, so a box that
        // raises a neighbour's flag fails too.
        for (int f : flags)
            EXPECT_EQ (p->controller.isGuiFlagRaised (f), f == row.flag) << "flag " << f;
    }

    {
        // While the settings file is away the click still changes the value in memory:
        // animationDisabled_ was true after the second row and becomes false. The page must not
        // create a new file in its place.
        MissingInfoFile missing;
        ASSERT_TRUE (missing.moved);
        click (page().disableAnimationBox);
        EXPECT_FALSE (list().animationDisabled_);
        EXPECT_FALSE (missing.file.exists());
    }
    // Read after the block has ended and the file is back: it still holds the "false" of the
    // second row, so the click made in between was not written anywhere.
    EXPECT_EQ (stored ("AnimationEnabled"), "false");
}

TEST_F (DisplayPageTest, DialogsOnTopReachesTheOpenWindowsAtOnceOrWithinOneTick)
{
    editor = editor_test::openEditor (*p);
    editor_test::showOnDesktop (*editor);
    clickChild (*editor, *editor->editorButton_);
    ASSERT_NE (editor->sampleEditorWindow_, nullptr);

    // Each direction from a freshly opened window (a window that changes its
    // always-on-top state gets a new desktop window on Linux).
    for (const bool onTop : { false, true })
    {
        SCOPED_TRACE (onTop ? "on" : "off");
        // Starts both the stored state and the sample editor window opposite to the wanted one, so
        // the single click has to flip them. In the first pass everything begins on top and the
        // click takes it off.
        list().dialogsOnTop_ = ! onTop;
        editor->sampleEditorWindow_->setAlwaysOnTop (! onTop);
        openDisplay();
        ASSERT_EQ (window()->isAlwaysOnTop(), ! onTop);
        // Uses up any flag left from before, so that the change seen after the second poll() can
        // only come from the click below.
        poll();
        click (page().dialogsOnTopBox);
        EXPECT_EQ (list().dialogsOnTop_, onTop);
        EXPECT_EQ (window()->isAlwaysOnTop(), onTop) << "the settings window at once";
        EXPECT_EQ (editor->sampleEditorWindow_->isAlwaysOnTop(), ! onTop) << "the other windows wait for the tick";
        poll();
        EXPECT_EQ (editor->sampleEditorWindow_->isAlwaysOnTop(), onTop) << "the sample editor within one tick";
        window()->closeRequested();
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
    }
}

TEST_F (DisplayPageTest, TooltipsAndSkinReachTheEditorWithinOneTick)
{
    // Tooltips start enabled and the skin starts at 2, so the first click removes the tooltip
    // window and the later choice of skin 1 is a real change.
    list().tooltipsDisabled_ = false;
    list().keyboardSkin_ = 2;
    openDisplay();
    ASSERT_NE (editor->tooltipWindow_, nullptr);
    click (page().disableTooltipsBox);
    // The controller tick applies the change: the editor drops its tooltip window altogether when
    // tooltips are disabled, and has one again after the second click and tick.
    poll();
    EXPECT_EQ (editor->tooltipWindow_, nullptr);
    click (page().disableTooltipsBox);
    poll();
    EXPECT_NE (editor->tooltipWindow_, nullptr);

    auto* main = editor->mainPanel_.get();
    ASSERT_NE (main, nullptr);
    page().keyboardSkinBox.setSelectedId (1, juce::sendNotificationSync);   // "Control Keys", skin 1
    poll();
    // Both skins keep the keyboard's bottom edge at 286 (153 + 133 and 156 + 130); skin 1 only
    // reaches three pixels higher.
    EXPECT_EQ (main->keyboardViewport->getBounds(), juce::Rectangle<int> (180, 153, 980, 133));
    page().keyboardSkinBox.setSelectedId (2, juce::sendNotificationSync);
    poll();
    EXPECT_EQ (main->keyboardViewport->getBounds(), juce::Rectangle<int> (180, 156, 980, 130));
}

TEST_F (DisplayPageTest, DisableOpenGLChangesOnlyTheNextEditor)
{
    ZnProperty::setKey ("info", product(), "GLEnabled", "true");
    openDisplay();
    ASSERT_TRUE (editor->glEnabled_);
    click (page().disableOpenGLBox);
    EXPECT_EQ (stored ("GLEnabled"), "false");
    EXPECT_TRUE (editor->glEnabled_) << "the open editor keeps drawing as it did";
    // The editor has to go before the setting can take effect. The pumped messages let its closing
    // finish, and the openDisplay() that follows opens a new editor, which takes glEnabled_ from
    // the stored "false".
    editor.reset();
    UiTest::pumpMessages (20);
    openDisplay();
    EXPECT_FALSE (editor->glEnabled_);
    EXPECT_TRUE (page().disableOpenGLBox.getToggleState());
}

// The channel-equaliser windows of the main page: opened and closed by their
// buttons, by the windows' own close buttons and by their close messages.
#include "MainPanelFixture.h"

using namespace main_panel_test;

TEST (MainPanelChannelEQ, ButtonsOpenAndCloseTheirWindows)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    auto& msButton = *page.channelEQButtons[0].get();
    auto& diButton = *page.channelEQButtons[1].get();
    EXPECT_EQ (page.getChannelEQWindowCount(), 0);

    click (msButton);
    auto* ms = page.getChannelEQWindow (0);
    ASSERT_NE (ms, nullptr);
    EXPECT_EQ (page.getChannelEQWindowCount(), 1);
    EXPECT_EQ (ms->getName(), "ChannelEQ");
    EXPECT_TRUE (ms->isOnDesktop());
    EXPECT_TRUE (ms->isVisible());
    EXPECT_EQ (ms->content.nameLabel.getText(), "MS");
    EXPECT_EQ (ms->content.onOffButton.paramId_, FX_ChannelEQ_1_Toggle);

    // Both may be open; the second one is "DI" with its own switch.
    click (diButton);
    auto* di = page.getChannelEQWindow (1);
    ASSERT_NE (di, nullptr);
    EXPECT_EQ (page.getChannelEQWindowCount(), 2);
    EXPECT_EQ (di->content.nameLabel.getText(), "DI");
    EXPECT_EQ (di->content.onOffButton.paramId_, FX_ChannelEQ_2_Toggle);

    // A second click closes.
    click (msButton);
    EXPECT_EQ (page.getChannelEQWindow (0), nullptr);
    EXPECT_EQ (page.getChannelEQWindowCount(), 1);

    // The window's switch writes its parameter.
    f.processor->log.clear();
    click (di->content.onOffButton);
    ASSERT_EQ (f.processor->log.size(), 1u);
    EXPECT_EQ (f.processor->log[0].id, FX_ChannelEQ_2_Toggle);

    // The page's buttons only light from the parameters, never from a click.
    EXPECT_FALSE (msButton.getToggleState());
}

TEST (MainPanelChannelEQ, CloseMessagesIgnoreCaseAndOnlyCloseTheirChannel)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    click (*page.channelEQButtons[0].get());
    click (*page.channelEQButtons[1].get());
    ASSERT_EQ (page.getChannelEQWindowCount(), 2);

    page.actionListenerCallback ("eqClose2");
    page.actionListenerCallback ("close0");
    EXPECT_EQ (page.getChannelEQWindowCount(), 2);

    page.actionListenerCallback ("EQCLOSE1");
    EXPECT_EQ (page.getChannelEQWindow (1), nullptr);
    EXPECT_NE (page.getChannelEQWindow (0), nullptr);
    EXPECT_EQ (page.getChannelEQWindowCount(), 1);

    page.actionListenerCallback ("eqClose0");
    EXPECT_EQ (page.getChannelEQWindowCount(), 0);
    page.actionListenerCallback ("eqClose0");   // nothing left to close
    EXPECT_EQ (page.getChannelEQWindowCount(), 0);
}

TEST (MainPanelChannelEQ, TheWindowsOwnCloseButtonHidesThenTheMessageDestroys)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    click (*page.channelEQButtons[0].get());
    auto* window = page.getChannelEQWindow (0);
    ASSERT_NE (window, nullptr);

    click (window->content.closeButton);
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return page.getChannelEQWindow (0) == nullptr; }));
    EXPECT_EQ (page.getChannelEQWindowCount(), 0);
}

TEST (MainPanelChannelEQ, AStaleCloseMessageLeavesAReopenedWindowOpen)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    auto& button = *page.channelEQButtons[0].get();
    click (button);
    ASSERT_NE (page.getChannelEQWindow (0), nullptr);

    // Closed by its own button: hidden, its message still queued. A click
    // now opens a fresh window instead of closing the hidden one.
    click (page.getChannelEQWindow (0)->content.closeButton);
    click (button);
    auto* fresh = page.getChannelEQWindow (0);
    ASSERT_NE (fresh, nullptr);
    EXPECT_TRUE (fresh->isVisible());
    UiTest::pumpMessages (100);
    EXPECT_EQ (page.getChannelEQWindow (0), fresh);
    EXPECT_EQ (page.getChannelEQWindowCount(), 1);
}

TEST (MainPanelChannelEQ, SizeFollowsTheOpenGLSetting)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    struct Case { const char* setting; int width; int height; bool timer; };
    const Case cases[] { { "FaLsE", 1087, 297, false }, { "false", 1087, 297, false }, { "true", 1089, 299, true },
                         { "", 1089, 299, true } };
    for (const auto& c : cases)
    {
        processor_test::SettingsGuard settings;
        settings.set ("info", "GLEnabled", c.setting);
        click (*page.channelEQButtons[1].get());
        auto* window = page.getChannelEQWindow (1);
        ASSERT_NE (window, nullptr) << c.setting;
        EXPECT_EQ (window->getWidth(), c.width) << c.setting;
        EXPECT_EQ (window->getHeight(), c.height) << c.setting;
        EXPECT_EQ (window->isTimerRunning(), c.timer) << c.setting;
        if (c.timer)   // the extra pixels are the window's border around the picture
        {
            EXPECT_EQ (window->content.getBounds(), juce::Rectangle<int> (1, 1, 1087, 297)) << c.setting;
        }
        click (*page.channelEQButtons[1].get());
        EXPECT_EQ (page.getChannelEQWindow (1), nullptr);
    }
}

TEST (MainPanelChannelEQ, StaysOnTopOnlyWhenDialogsAre)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    for (bool onTop : { false, true })
    {
        f.list().dialogsOnTop_ = onTop;
        click (*page.channelEQButtons[0].get());
        ASSERT_NE (page.getChannelEQWindow (0), nullptr);
        EXPECT_EQ (page.getChannelEQWindow (0)->isAlwaysOnTop(), onTop);
        click (*page.channelEQButtons[0].get());
    }
}

TEST (MainPanelChannelEQ, APageWithOpenWindowsGoesCleanly)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    auto& page = f.page();
    click (*page.channelEQButtons[0].get());
    click (*page.channelEQButtons[1].get());
    page.getChannelEQWindow (0)->closeButtonPressed();   // a close message in flight
    delete f.editor;
    f.editor = nullptr;
    UiTest::pumpMessages (100);   // the message finds no page and no window
    SUCCEED();
}

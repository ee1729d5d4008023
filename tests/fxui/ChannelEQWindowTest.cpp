// The channel-equaliser windows opened from the main page: their content,
// the toggle's watching, the move rule, OpenGL on and off.
#include "editor/MainPanelFixture.h"

#include "dsp/ZnFxModuleV1.h"

using namespace main_panel_test;

namespace
{
// Opens the window by clicking the page's own button, then looks it up by channel. That button
// also closes an open window, so the channel's window must be closed when this is called. The
// reference is for the window now open and must be fetched again after a close and reopen.
ChannelEQPanel& openWindow (MainPanelFixture& f, int channel)
{
    click (*f.page().channelEQButtons[(size_t) channel].get());
    auto* w = f.page().getChannelEQWindow (channel);
    EXPECT_NE (w, nullptr);
    return *w;
}

// Channel 0 is channelEQ1 and any other number gives channelEQ2, so callers pass 0 or 1.
ZnEQV1& channelEQ (MainPanelFixture& f, int channel)
{
    return channel == 0 ? f.processor->fxModule.channelEQ1 : f.processor->fxModule.channelEQ2;
}
} // namespace

TEST (ChannelEQWindow, EachWindowEditsItsOwnEqualiserAndAReopenedOneShowsItsBands)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    struct Channel { int channel, base, toggle; const char* name; };
    // The band parameters lie in groups of eight from the base: base, group offset, zero-based
    // band. The frequency of band 5 on channel 0 is thus 194 + 8 + 5 = 207.
    for (const auto& c : { Channel { 0, 194, FX_ChannelEQ_1_Toggle, "MS" }, Channel { 1, 251, FX_ChannelEQ_2_Toggle, "DI" } })
    {
        SCOPED_TRACE (c.name);
        // Switches all eight bands off first, so that just bands 2 and 5 are on when the window
        // opens; a band left on above 5 would change the expected selection.
        for (int b = 0; b < 8; ++b)
            f.processor->setParameterFromAudio (c.base + 40 + b, -1.0f);
        for (int b : { 2, 5 })
        {
            f.processor->setParameterFromAudio (c.base + b, 2.0f);
            f.processor->setParameterFromAudio (c.base + 8 + b, 300.0f * (float) b);
            f.processor->setParameterFromAudio (c.base + 24 + b, 6.0f);
            f.processor->setParameterFromAudio (c.base + 48 + b, 1.0f);
            f.processor->setParameterFromAudio (c.base + 40 + b, 1.0f);
        }
        // The window opens after the parameters are set, so the view has to take its bands from
        // the equaliser, not from changes it saw arrive.
        auto& w = openWindow (f, c.channel);
        auto& v = w.content;
        EXPECT_EQ (&v.eq, &channelEQ (f, c.channel));
        EXPECT_EQ (v.bandParamBase, c.base);
        EXPECT_EQ (v.onOffButton.paramId_, c.toggle);
        EXPECT_EQ (v.nameLabel.getText(), c.name);
        EXPECT_EQ (v.controlPanel.selectedBand, 5) << "the highest band the equaliser holds";
        // Bands count from 0 in the code and from 1 on the label, so band 5 reads Q6.
        EXPECT_EQ (v.bandLabel.getText(), "Q6");
        EXPECT_EQ (v.freqSlider.paramId_, c.base + 8 + 5);
        // Three decades from 20 Hz span 1001 pixels. Band 2 was set to 600 Hz: the logs differ by
        // 1.4771, the 27 / 1001 offset makes it 1.5041, times 1001 / 3 is 501.87, plus 1 is
        // 502.87, which rounds to 503.
        EXPECT_EQ (v.controlPanel.bands[2].position.x,
                   (int) std::lround ((std::log10 (600.0f) - std::log10 (20.0f) + 27.0f / 1001.0f) * 1001.0f / 3.0f + 1.0f));
        EXPECT_EQ (v.controlPanel.getBounds(), juce::Rectangle<int> (21, 47, 1020, 205));
        EXPECT_EQ (v.closeButton.getBounds(), juce::Rectangle<int> (1039, 15, 26, 26));

        // Close by the window's own button, reopen: a fresh view, the same bands.
        click (v.closeButton);
        // This way of closing is checked after pending messages have run; the page's button and
        // the eqClose message further down are checked straight after the call.
        UiTest::pumpMessages (20);
        EXPECT_EQ (f.page().getChannelEQWindow (c.channel), nullptr);
        // w and v belong to the window just closed, so the reopened one needs its own reference.
        auto& again = openWindow (f, c.channel);
        EXPECT_EQ (again.content.controlPanel.selectedBand, 5);
        // Close by the main page's button and by the close message.
        click (*f.page().channelEQButtons[(size_t) c.channel].get());
        EXPECT_EQ (f.page().getChannelEQWindow (c.channel), nullptr);
        openWindow (f, c.channel);
        f.page().actionListenerCallback ("eqClose" + juce::String (c.channel));
        EXPECT_EQ (f.page().getChannelEQWindow (c.channel), nullptr);
    }
}

TEST (ChannelEQWindow, TheToggleStartsAndStopsTheSpectrumClickedOrFromTheHost)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    // Starts from off, so the first click below has to switch it on.
    f.processor->setParameterFromAudio (FX_ChannelEQ_1_Toggle, -1.0f);
    auto& v = openWindow (f, 0).content;
    auto& eq = channelEQ (f, 0);
    // Two flags are checked throughout, the view's own state and the equaliser's atomic, and they
    // have to change together.
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (eq.watching.load());

    click (v.onOffButton);
    // Looks at the last log entry, so the click must not log another parameter after the toggle.
    EXPECT_EQ (f.processor->log.back().id, FX_ChannelEQ_1_Toggle);
    EXPECT_EQ (f.processor->log.back().value, 1.0f);
    EXPECT_TRUE (v.isWatching());
    EXPECT_TRUE (eq.watching.load());

    click (v.onOffButton);
    EXPECT_EQ (f.processor->log.back().value, -1.0f);
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (eq.watching.load());
    EXPECT_TRUE (v.spectrumIdle.load());

    // The host's way involves no click: the parameter changes outside, and the poll and the
    // messages run before the view is checked.
    f.processor->setParameterFromAudio (FX_ChannelEQ_1_Toggle, 1.0f);
    f.blockAndPoll();
    UiTest::pumpMessages (20);
    EXPECT_TRUE (v.onOffButton.getToggleState());
    EXPECT_TRUE (v.isWatching());
    f.processor->setParameterFromAudio (FX_ChannelEQ_1_Toggle, -1.0f);
    f.blockAndPoll();
    UiTest::pumpMessages (20);
    EXPECT_FALSE (v.isWatching());
    EXPECT_FALSE (eq.watching.load());
}

// Calls the static rule with made-up display lists, so no real display is needed and nothing is
// skipped. Right and bottom edges are exclusive: on a display 1280 wide, x 1279 is on it and 1280
// is not.
TEST (ChannelEQWindow, WatchingNeedsTheTopLeftCornerOnADisplay)
{
    using Areas = juce::Array<juce::Rectangle<int>>;
    using R = juce::Rectangle<int>;
    const Areas one { R (0, 0, 1280, 1024) };
    // The displays differ in height, so their bounding box has an empty corner: (600, 1050) is
    // inside the box yet on neither display, which a test against the total area would get wrong.
    const Areas besides { R (0, 0, 1280, 1024), R (1280, 0, 1920, 1080) };
    const Areas leftOfOrigin { R (0, 0, 1280, 1024), R (-1920, 0, 1920, 1080) };
    struct Case { const char* name; const Areas* areas; juce::Point<int> corner; bool on; };
    const Case cases[] = {
        { "origin", &one, { 0, 0 }, true },
        { "inside", &one, { 600, 500 }, true },
        { "last pixel", &one, { 1279, 1023 }, true },
        { "right of the only display", &one, { 1280, 10 }, false },
        { "below", &one, { 10, 1024 }, false },
        { "left of the origin", &one, { -1, 10 }, false },
        { "on a second display beside", &besides, { 2000, 500 }, true },
        { "below the shorter first display", &besides, { 600, 1050 }, false },
        { "below the second display's bottom", &besides, { 2000, 1080 }, false },
        { "on a display left of the origin", &leftOfOrigin, { -500, 100 }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZnChannelEQUIV1::isOnADisplay (c.corner, *c.areas), c.on) << c.name;
}

TEST (ChannelEQWindow, MovingTheWindowOffTheScreenStopsWatchingAndBackRestartsIt)
{
    SKIP_WITHOUT_DISPLAY();
    MainPanelFixture f;
    f.processor->setParameterFromAudio (FX_ChannelEQ_2_Toggle, 1.0f);
    auto& w = openWindow (f, 1);
    auto& eq = channelEQ (f, 1);
    // Opened with the toggle already on, the window has to watch without a click or a move.
    EXPECT_TRUE (eq.watching.load());
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    // 50 pixels past the right edge of the area around all displays is off each of them, whatever
    // their layout.
    w.setTopLeftPosition (screen.getRight() + 50, 20);
    UiTest::pumpMessages (20);
    EXPECT_FALSE (eq.watching.load());
    EXPECT_FALSE (w.content.isWatching());
    w.setTopLeftPosition (40, 30);
    UiTest::pumpMessages (20);
    EXPECT_TRUE (eq.watching.load());

    // With the toggle off a move on the screen does not start it.
    click (w.content.onOffButton);
    w.setTopLeftPosition (60, 50);
    UiTest::pumpMessages (20);
    EXPECT_FALSE (eq.watching.load());
}

TEST (ChannelEQWindow, OpenGLOnAndOff)
{
    SKIP_WITHOUT_DISPLAY();
    processor_test::SettingsGuard settings;
    for (const char* value : { "false", "FALSE", "true" })
    {
        SCOPED_TRACE (value);
        // Set before the fixture is built, so the page and its window are created under this
        // value. FALSE in capitals must count as off too.
        settings.set ("info", "GLEnabled", value);
        MainPanelFixture f;
        auto& w = openWindow (f, 0);
        const bool gl = juce::String (value) == "true";
        // With GL a frame one pixel wide surrounds the content: 1087 + 2 = 1089 and 297 + 2 = 299,
        // with the content moved to (1, 1).
        EXPECT_EQ (w.getWidth(), gl ? 1089 : 1087);
        EXPECT_EQ (w.getHeight(), gl ? 299 : 297);
        EXPECT_EQ (w.content.getPosition(), gl ? juce::Point<int> (1, 1) : juce::Point<int> (0, 0));
        EXPECT_EQ (w.isTimerRunning(), gl);
        EXPECT_EQ (channelEQ (f, 0).spectrumEnabled.load(), gl);
        EXPECT_FALSE (channelEQ (f, 0).metersEnabled.load());
        // The frame: grey with GL, none without.
        const auto shot = w.createComponentSnapshot (w.getLocalBounds());
        // Row 0 belongs to the frame when there is one. The comparison works both ways: without GL
        // the pixel must not be this grey.
        EXPECT_EQ (shot.getPixelAt (500, 0) == juce::Colour (0xff969696), gl);
        if (gl)
        {
            setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            EXPECT_TRUE (UiTest::pumpUntil ([&w] { return w.content.getContext().isAttached() && w.content.programReady.load(); },
                                            UiTest::glStartTimeoutMs))
                << "no OpenGL context came up (Mesa/GLX missing?)";
        }
        else
        {
            // Gives a context time to attach before checking that none did.
            UiTest::pumpMessages (200);
            EXPECT_FALSE (w.content.getContext().isAttached());
        }
    }
}

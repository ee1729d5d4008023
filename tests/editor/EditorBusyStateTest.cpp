// The spinner while a sample load runs, the failure band after a failed
// one, and the tooltip window.
#include "EditorFixture.h"
#include "engine/ZnDSHelper.h"

using namespace editor_test;

namespace
{
struct EditorBusyState : EditorTest
{
    void setStatus (const juce::String& status)
    {
        const std::lock_guard<std::mutex> lock (p->loadStatusLock);
        p->loadStatus = status;
    }

    /** Pixels of the failure band's translucent red in the band's area. */
    int redPixelsInBand()
    {
        const auto image = UiTest::render (*editor);
        int n = 0;
        const auto band = Qel2AudioProcessorEditor::failureBand_;
        for (int y = band.getY(); y < band.getBottom(); y += 2)
            for (int x = band.getX(); x < band.getRight(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getRed() > c.getGreen() + 50 && c.getRed() > c.getBlue() + 50)
                    ++n;
            }
        return n;
    }
};
} // namespace

TEST_F (EditorBusyState, TheBandShowsWheneverIdleAndTheStatusIsNotExactlySuccess)
{
    open (false);
    const std::pair<const char*, bool> cases[] = {
        { "Success", false }, { "", true }, { "InstDir Read Error; ", true }, { "success", true }, { "Success ", true },
    };
    const int bandSamples = (650 / 2) * (60 / 2);
    for (const auto& [status, shown] : cases)
    {
        setStatus (status);
        const int red = redPixelsInBand();
        if (shown)
            EXPECT_GT (red, bandSamples * 8 / 10) << '"' << status << '"';
        else
            EXPECT_LT (red, bandSamples / 10) << '"' << status << '"';
    }
}

TEST_F (EditorBusyState, TheBandMatchesTheGoldenImage)
{
    open (false);
    setStatus ("InstDir Read Error; ");
    const auto band = UiTest::render (*editor).getClippedImage (Qel2AudioProcessorEditor::failureBand_.expanded (10));
    EXPECT_TRUE (UiTest::matchesGolden (band, "editor-failure-band"));
}

TEST_F (EditorBusyState, AnEditorShownDuringALoadIsDisabledWithTheSpinnerUntilTheLoadEnds)
{
    p->unloadInst();   // the next switch loads the set again
    {
        // The load rebuilds the voices under the streaming registry's lock:
        // while the test holds it, the load cannot end.
        const std::lock_guard<ZnRecursiveMutex> registry (ZnDSHelper::getInstance().lock);
        p->changeDB ("QELFg", false);
        ASSERT_TRUE (p->isThreadRunning());
        open (false);
        editor->setVisible (true);
        EXPECT_TRUE (editor->spinner_.isVisible());
        EXPECT_FALSE (editor->isEnabled());
        EXPECT_EQ (redPixelsInBand(), 0) << "no band while loading";
    }
    p->waitForLoad();
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->isEnabled(); }));
    EXPECT_FALSE (editor->spinner_.isVisible());
}

TEST_F (EditorBusyState, ALoadEndingWhileTheEditorIsHiddenLeavesItUsableOnceShown)
{
    p->unloadInst();
    {
        const std::lock_guard<ZnRecursiveMutex> registry (ZnDSHelper::getInstance().lock);
        p->changeDB ("QELFg", false);
        open (false);
        editor->setVisible (true);
        ASSERT_FALSE (editor->isEnabled());
        editor->setVisible (false);
    }
    p->waitForLoad();
    UiTest::pumpMessages (50);   // the end-of-load message finds the editor hidden
    editor->setVisible (true);
    EXPECT_TRUE (editor->isEnabled());
    EXPECT_FALSE (editor->spinner_.isVisible());
}

TEST_F (EditorBusyState, AnEditorOpenedAfterTheLoadShowsNoSpinner)
{
    open (false);
    editor->setVisible (true);
    EXPECT_TRUE (editor->isEnabled());
    EXPECT_FALSE (editor->spinner_.isVisible());
}

TEST_F (EditorBusyState, TooltipsShowAfterTheirDelayOnlyWhileEnabledAndSwitchAtOnce)
{
    p->parameterList.tooltipsDisabled_ = false;
    open();
    // Tips show only while the process is in front (its window has the focus).
    editor->toFront (true);
    if (! UiTest::pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 2000))
        GTEST_SKIP() << "the display gives the test window no focus";
    ASSERT_NE (editor->tooltipWindow_, nullptr);
    EXPECT_EQ (editor->tooltipWindow_->getParentComponent(), editor.get());

    // A tip never shows where the mouse was last pressed: press elsewhere
    // (an empty part of the header) first.
    clickAt (*editor, { 1200, 60 });
    // Rest the pointer on the Tab button (the display's own pointer: the
    // window's enter and motion events follow it).
    const auto overTab = editor->localPointToGlobal (editor->getLocalPoint (editor->tabButton_.get(), juce::Point<int> (13, 13)));
    // The pointer is the display's, shared with tests running beside this one, which park it when
    // they show a window: while waiting, it is put back whenever it was moved away.
    const auto restOn = [this] (juce::Point<int> at)
    {
        if (juce::Desktop::getMousePosition() == at)
            return;
        juce::Desktop::setMousePosition (at);
        sendMouse (*editor, editor->getLocalPoint (nullptr, at), {});
    };
    const auto tipShownWhileResting = [&] (juce::Point<int> at)
    {
        return UiTest::pumpUntil ([&] { restOn (at); return editor->tooltipWindow_->isVisible(); }, 10000);
    };
    restOn (overTab);
    UiTest::pumpMessages (500);
    EXPECT_FALSE (editor->tooltipWindow_->isVisible()) << "not before the delay";
    ASSERT_TRUE (tipShownWhileResting (overTab));

    // Switched off by the settings: the window goes at once.
    p->parameterList.tooltipsDisabled_ = true;
    p->controller.raiseGuiFlag (ZnPluginController::tooltipsChanged);
    p->controller.processGuiUpdate();
    EXPECT_EQ (editor->tooltipWindow_, nullptr);
    UiTest::pumpMessages (1300);
    for (int i = 0; i < editor->getNumChildComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::TooltipWindow*> (editor->getChildComponent (i)), nullptr);

    // And on again.
    p->parameterList.tooltipsDisabled_ = false;
    p->controller.raiseGuiFlag (ZnPluginController::tooltipsChanged);
    p->controller.processGuiUpdate();
    ASSERT_NE (editor->tooltipWindow_, nullptr);
    restOn (overTab.translated (20, 0));
    UiTest::pumpMessages (50);
    EXPECT_TRUE (tipShownWhileResting (overTab));
}

TEST_F (EditorBusyState, AnEditorOpenedWithTooltipsDisabledHoldsNoTooltipWindow)
{
    p->parameterList.tooltipsDisabled_ = true;
    open (false);
    EXPECT_EQ (editor->tooltipWindow_, nullptr);
}

// The effects page: built once, the view chosen last kept by the rack, tabs,
// composed backgrounds, and OpenGL switched with the page.
#include "FXPageFixture.h"

#include "editor/XRDMainPanel.h"
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"

using namespace fx_page_test;
using editor_test::clickChild;

// The path checked runs from the tab click to the rack's two page indices and back: the rack
// belongs to the processor and outlives the editor, so a new editor can pick up the last choice
// from it.
TEST_F (FXPageTest, ANewInstanceShowsTheEqualiserAndAReopenedEditorTheViewChosenLast)
{
    // Read before an editor exists, so the 1 is the rack's own starting value and not something
    // the page wrote while opening.
    EXPECT_EQ (rack().currentFXPage.load(), 1);
    EXPECT_EQ (rack().nextFXPage.load(), 1);
    openOnEffects();
    // Comparing the whole bit set also catches a second view left visible: with the equaliser at
    // index 1 the expected value is 2, and the compressor showing as well would give 3.
    EXPECT_EQ (shownViews(), 1 << ZnFXPanelV1::equaliser);
    EXPECT_EQ (tabsOn(), 1 << ZnFXPanelV1::equaliser);
    EXPECT_TRUE (rack().mainEQ.spectrumEnabled.load());

    clickTab (ZnFXPanelV1::reverb);
    EXPECT_EQ (shownViews(), 1 << ZnFXPanelV1::reverb);
    EXPECT_EQ (tabsOn(), 1 << ZnFXPanelV1::reverb);
    EXPECT_EQ (rack().currentFXPage.load(), 3);
    EXPECT_EQ (rack().nextFXPage.load(), 3);

    // Destroys the editor but not the processor. The following open() is not followed by a click
    // on the FX button, so both the page and its view have to come from stored state.
    editor.reset();
    open();
    EXPECT_TRUE (editor->getPage (Page::fx)->isVisible()) << "the editor reopens on the effects page";
    EXPECT_EQ (shownViews(), 1 << ZnFXPanelV1::reverb);
    EXPECT_EQ (tabsOn(), 1 << ZnFXPanelV1::reverb);
}

TEST_F (FXPageTest, EveryTabShowsItsViewAloneAndAClickOnTheShownTabChangesNothing)
{
    openOnEffects();
    // The page opens on 1, so the first click on 0 is a real change. The repeated 1 and 0 click a
    // tab that is already on; a button that toggled itself off there would make tabsOn() 0 instead
    // of 1 << k.
    for (int k : { 0, 2, 3, 1, 1, 0, 0 })
    {
        SCOPED_TRACE (k);
        clickTab (k);
        EXPECT_EQ (shownViews(), 1 << k);
        EXPECT_EQ (tabsOn(), 1 << k);
        EXPECT_EQ (page().currentPage(), k);
    }
}

TEST_F (FXPageTest, AStoredIndexOutsideTheTabsOpensTheEqualiser)
{
    // Valid indices run from 0 to 3, so -1 and 4 are the nearest values outside at either end. The
    // index is stored while no editor exists, because the page reads it as it opens.
    for (int stored : { -1, 4, 99 })
    {
        SCOPED_TRACE (stored);
        rack().currentFXPage = stored;
        openOnEffects();
        EXPECT_EQ (page().currentPage(), 1);
        // The replacement goes back into the rack too, so the bad index does not survive the
        // opening.
        EXPECT_EQ (rack().currentFXPage.load(), 1);
        EXPECT_EQ (shownViews(), 1 << ZnFXPanelV1::equaliser);
        clickTab (ZnFXPanelV1::delay);
        EXPECT_EQ (shownViews(), 1 << ZnFXPanelV1::delay);
        // Closes the editor so that the next round's value meets a newly built page.
        editor.reset();
    }
}

TEST_F (FXPageTest, ASecondBuildLeavesThePageUntouched)
{
    openOnEffects();
    // A tab other than the default is chosen first, so a page put back to its starting view would
    // be noticed at the end.
    clickTab (ZnFXPanelV1::compressor);
    auto* before = editor->fxPanel_.get();
    // The pointer alone would miss a second frame added beside the first; the child count catches
    // that.
    const int children = editor->getNumChildComponents();
    editor->initFXPanel();
    EXPECT_EQ (editor->fxPanel_.get(), before);
    EXPECT_EQ (editor->getNumChildComponents(), children);
    EXPECT_EQ (shownViews(), 1 << ZnFXPanelV1::compressor);
}

TEST_F (FXPageTest, LayoutTabsAndTooltips)
{
    openOnEffects();
    // The frame fills the editor's lower half, from y 290 to 580. The page sits one pixel inside
    // it on each side: 1250 - 2 = 1248 wide and 290 - 2 = 288 high.
    EXPECT_EQ (frame().getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    EXPECT_EQ (page().getBounds(), juce::Rectangle<int> (1, 1, 1248, 288));
    const char* tips[] = { "Compressor", "EQ", "Echo", "Reverb" };
    // The tops are 45, 45 and 46 pixels apart, so they are listed rather than computed from a
    // fixed step.
    const int tops[] = { 56, 101, 146, 192 };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (page().getView (k)->getBounds(), juce::Rectangle<int> (0, 0, 1248, 288));
        EXPECT_EQ (page().getTabButton (k).getBounds(), juce::Rectangle<int> (11, tops[k], 36, 35));
        EXPECT_EQ (page().getTabButton (k).getTooltip(), juce::translate (tips[k]));
    }
    // Code that asks for a view's GL side has to allow for null, as the reverb has none.
    EXPECT_EQ (page().getGLView (ZnFXPanelV1::reverb), nullptr) << "the reverb never draws by GL";
}

TEST_F (FXPageTest, BackgroundsShowTheEditorBackgroundUnderEachViewsOverlayInsideAOnePixelBorder)
{
    p->parameterList.currentPage_ = "main";
    openOnEffects();
    const auto editorBg = juce::ImageCache::getFromMemory (BinaryDataLocal::temp_binary_data_5,
                                                           BinaryDataLocal::temp_binary_data_5Size);
    const auto shot = UiTest::render (frame());
    ASSERT_EQ (shot.getWidth(), 1250);
    // The border is the editor's own lower half.
    for (auto pt : { juce::Point<int> (0, 0), juce::Point<int> (1249, 0), juce::Point<int> (0, 289),
                     juce::Point<int> (1249, 289), juce::Point<int> (600, 0), juce::Point<int> (600, 289) })
        EXPECT_EQ (shot.getPixelAt (pt.x, pt.y).getARGB(), editorBg.getPixelAt (pt.x, pt.y + 290).getARGB()) << pt.toString();

    struct Overlay { int view; const char* data; int size; };
    // The overlays are as wide as the frame, 1250, and not as the 1248 pixel view, which is why
    // the lookups below are shifted by the border.
    const Overlay overlays[] = { { 0, BinaryDataCommon::temp_binary_data_1, BinaryDataCommon::temp_binary_data_1Size },
                                 { 1, BinaryDataCommon::temp_binary_data_5, BinaryDataCommon::temp_binary_data_5Size },
                                 { 2, BinaryDataCommon::temp_binary_data_4, BinaryDataCommon::temp_binary_data_4Size },
                                 { 3, BinaryDataCommon::temp_binary_data_32, BinaryDataCommon::temp_binary_data_32Size } };
    for (const auto& o : overlays)
    {
        SCOPED_TRACE (o.view);
        clickTab (o.view);
        const auto view = UiTest::render (*page().getView (o.view));
        const auto overlay = juce::ImageCache::getFromMemory (o.data, o.size);
        ASSERT_EQ (overlay.getWidth(), 1250);
        int opaque = 0, clear = 0;
        // The grid starts at x 60, right of the tabs, which end at 11 + 36 = 47. The steps give 42
        // rows of 92 points for each view.
        for (int y = 0; y < 288; y += 7)
            for (int x = 60; x < 1248; x += 13)
            {
                // View point (60, 7) is frame point (61, 8) because of the border, and editor
                // point (61, 298) because the frame starts at 290. Hence + 1 for the overlay and +
                // 291 for the editor background.
                const auto over = overlay.getPixelAt (x + 1, y + 1);
                if (page().getView (o.view)->getComponentAt (x, y) != page().getView (o.view))
                    continue;   // a control lies there
                const auto got = view.getPixelAt (x, y);
                // Half-transparent pixels are left out: their colour is a blend of both pictures
                // and equals neither.
                if (over.getAlpha() == 255)
                {
                    ++opaque;
                    EXPECT_EQ (got.getARGB(), over.getARGB()) << x << "," << y;
                }
                else if (over.getAlpha() == 0)
                {
                    ++clear;
                    EXPECT_EQ (got.getARGB(), editorBg.getPixelAt (x + 1, y + 291).getARGB()) << x << "," << y;
                }
            }
        // Without this a view whose sampled points were all skipped would pass with nothing
        // compared.
        EXPECT_GT (opaque + clear, 100);
    }
}

TEST_F (FXPageTest, GLAttachesAfterTheSwitchOnDrawsOnlyTheShownViewAndDetachesBeforeTheSlide)
{
    p->parameterList.currentPage_ = "main";
    openOnEffects();
    EXPECT_FALSE (page().getContext().isAttached()) << "not before the switch-on";
    EXPECT_FALSE (page().isGLEnabled());
    ASSERT_TRUE (waitForGL());
    EXPECT_EQ (frame().enableCalls, 1);
    EXPECT_EQ (page().lastRenderedPage(), ZnFXPanelV1::equaliser);
    EXPECT_TRUE (page().getGLView (ZnFXPanelV1::equaliser)->isGLInitialised());

    clickTab (ZnFXPanelV1::reverb);
    // Waiting for more than two further frames gets past one that was already under way for the
    // equaliser when the tab was clicked. Frames go on being counted on the reverb page although
    // no view draws in them.
    const int frames = page().renderedFrames();
    UiTest::pumpUntil ([&] { return page().renderedFrames() > frames + 2; }, 4000);
    EXPECT_EQ (page().lastRenderedPage(), -1) << "the reverb page draws nothing in the GL pass";
    clickTab (ZnFXPanelV1::delay);
    UiTest::pumpUntil ([&] { return page().lastRenderedPage() == ZnFXPanelV1::delay; }, 4000);
    EXPECT_EQ (page().lastRenderedPage(), ZnFXPanelV1::delay);

    // With animations on, the page change really slides. The context is checked before the slide
    // is waited for, so a detachment at its end would be too late.
    p->parameterList.animationDisabled_ = false;
    clickChild (*editor, *editor->pageButton (Page::main));
    EXPECT_FALSE (page().getContext().isAttached()) << "detached before the slide";
    EXPECT_FALSE (page().isGLEnabled());
    EXPECT_FALSE (page().getGLView (ZnFXPanelV1::delay)->isGLInitialised()) << "the views paint their backgrounds";
    ASSERT_TRUE (editor_test::waitForAnimations());

    clickChild (*editor, *editor->pageButton (Page::fx));
    // Half of the 300 ms delay, so the page is shown again but its switch-on is still pending.
    UiTest::pumpMessages (150);
    EXPECT_FALSE (page().getContext().isAttached()) << "not before 300 ms";
    ASSERT_TRUE (waitForGL());
    EXPECT_EQ (frame().enableCalls, 2);
    editor.reset();   // closes with the context attached
}

TEST_F (FXPageTest, WithGLOffTheSettingMakesNoSwitchCallAndThePagePaintsItself)
{
    processor_test::SettingsGuard settings;
    // The mixed case shows that the value is compared without regard to case. It has to be set
    // before the editor opens.
    settings.set ("info", "GLEnabled", "FaLsE");
    p->parameterList.currentPage_ = "main";
    openOnEffects();
    // Longer than the 300 ms delay, so a switch-on that had been scheduled would have run by now;
    // checked sooner, the zero counts below would prove nothing.
    UiTest::pumpMessages (450);
    clickChild (*editor, *editor->pageButton (Page::main));
    clickChild (*editor, *editor->pageButton (Page::fx));
    UiTest::pumpMessages (450);
    EXPECT_EQ (frame().enableCalls, 0);
    EXPECT_EQ (frame().disableCalls, 0);
    EXPECT_FALSE (page().getContext().isAttached());
    EXPECT_EQ (page().renderedFrames(), 0);

    // The equaliser's background is painted: its overlay shows.
    const auto shot = UiTest::render (frame());
    // The shot is of the whole frame, border included, so overlay and shot share coordinates and
    // no shift by one is needed here.
    const auto overlay = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_5,
                                                          BinaryDataCommon::temp_binary_data_5Size);
    int same = 0, opaque = 0;
    for (int y = 1; y < 289; y += 9)
        for (int x = 60; x < 1200; x += 11)
            if (overlay.getPixelAt (x, y).getAlpha() == 255 && frame().getComponentAt (x, y) == page().getView (1))
            {
                ++opaque;
                same += shot.getPixelAt (x, y) == overlay.getPixelAt (x, y) ? 1 : 0;
            }
    // Makes sure that enough opaque points were found, as 0 matches out of 0 would satisfy the
    // next line.
    EXPECT_GT (opaque, 50);
    EXPECT_EQ (same, opaque);
}

TEST_F (FXPageTest, AfterTheEffectsPageTheMainPagesEqualiserButtonStillOpensItsWindow)
{
    p->parameterList.currentPage_ = "main";
    openOnEffects();
    ASSERT_TRUE (waitForGL());
    clickChild (*editor, *editor->pageButton (Page::main));
    UiTest::pumpMessages (50);
    // The point (409, 395) lies in the lower half that the effects page covered a moment ago, so a
    // frame still lying there would take the click and no window would open.
    editor_test::clickAt (*editor, { 399 + 10, 290 + 95 + 10 });
    UiTest::pumpMessages (50);
    auto* window = editor->mainPanel_->getChannelEQWindow (0);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isShowing());
}

/*
 * Tests the white window from the inside out: the panel's geometry and painting, the dragging it
 * offers, and the window with its buttons. A panel is given the component that its mouse drags
 * should move, while a plain draggable component moves itself. Panels are painted straight into
 * images, so only the window test needs a display. That test also runs the message loop, because
 * the end of a modal state is reported later.
 */
#include "ui/UiTestSupport.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnLookAndFeelV2.h"
#include "ui/ZnWindowWhite.h"

#include <gtest/gtest.h>

TEST (WhiteComponent, BandsAndPanelGeometry)
{
    WhiteComponent panel (nullptr, true);
    panel.setSize (300, 200);
    const auto header = panel.getHeaderPath().getBounds();
    // The bands lie one pixel inside the panel, which has a 10 px margin: 11 to 289 across, and
    // down to 189 of 200.
    EXPECT_FLOAT_EQ (header.getY(), 11.0f);
    EXPECT_FLOAT_EQ (header.getBottom(), 59.0f);
    EXPECT_FLOAT_EQ (header.getX(), 11.0f);
    EXPECT_FLOAT_EQ (header.getRight(), 289.0f);
    const auto footer = panel.getFooterPath().getBounds();
    EXPECT_FLOAT_EQ (footer.getY(), 140.0f);
    EXPECT_FLOAT_EQ (footer.getBottom(), 189.0f);

    WhiteComponent plain (nullptr, false);
    plain.setSize (300, 200);
    EXPECT_TRUE (plain.getFooterPath().isEmpty());

    // The margin is taken off both sides and the size stops at 0: 20 - 20 = 0 wide, and 5 - 20 =
    // -15 becomes 0.
    EXPECT_EQ (WhiteComponent::panelArea (20, 200), juce::Rectangle<int> (10, 10, 0, 180));
    EXPECT_EQ (WhiteComponent::panelArea (5, 5), juce::Rectangle<int> (10, 10, 0, 0));

    // The image starts out transparent, so alpha found in the margin can only come from the
    // shadow.
    juce::Image img (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (img);
        panel.paintEntireComponent (g, true);
    }
    EXPECT_EQ (img.getPixelAt (150, 100), juce::Colour (0xffffffff));   // white body
    EXPECT_EQ (img.getPixelAt (150, 35).getRed(), img.getPixelAt (150, 35).getBlue());
    EXPECT_LT (img.getPixelAt (150, 35).getRed(), 0xe9);                  // grey band
    EXPECT_GT (img.getPixelAt (3, 100).getAlpha(), 0);                    // soft shadow outside
    EXPECT_TRUE (UiTest::matchesGolden (img, "white-panel-footer"));

    WhiteComponent narrow (nullptr, false);
    // 12 px is less than the two margins together, so the panel's width is cut to 0.
    narrow.setSize (12, 80);
    juce::Image small (juce::Image::ARGB, 12, 80, true);
    juce::Graphics g (small);
    narrow.paintEntireComponent (g, true);   // a zero-width panel draws without trouble
}

TEST (DraggableComponent, DraggingMovesTheTarget)
{
    juce::Component window;
    window.setBounds (100, 100, 400, 300);
    WhiteComponent content (&window, true);
    window.addAndMakeVisible (content);
    content.setBounds (0, 0, 400, 300);

    content.mouseDown (UiTest::mouseEvent (content, { 50.0f, 30.0f }, juce::ModifierKeys::leftButtonModifier, { 50.0f, 30.0f }));
    // The pointer is 20 right and 15 down of the press, so the window goes from (100, 100) to
    // (120, 115). The content keeps its place inside it.
    content.mouseDrag (UiTest::mouseEvent (content, { 70.0f, 45.0f }, juce::ModifierKeys::leftButtonModifier, { 50.0f, 30.0f }));
    EXPECT_EQ (window.getPosition(), juce::Point<int> (120, 115));
    EXPECT_EQ (content.getPosition(), juce::Point<int> (0, 0));

    DraggableComponent self;
    self.setBounds (10, 10, 50, 50);
    EXPECT_EQ (self.getDragTarget(), &self);
    const auto mods = juce::ModifierKeys::leftButtonModifier;
    self.mouseDown (UiTest::mouseEvent (self, { 5.0f, 5.0f }, mods, { 5.0f, 5.0f }));
    // The offset is (3, -4), which takes the component from (10, 10) to (13, 6).
    self.mouseDrag (UiTest::mouseEvent (self, { 8.0f, 1.0f }, mods, { 5.0f, 5.0f }));
    EXPECT_EQ (self.getPosition(), juce::Point<int> (13, 6));
}

TEST (ZnWindowWhite, BordersButtonsAndClosing)
{
    if (! UiTest::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // The two flags take opposite values in each pass, and the expectations are the same for both.
    for (bool flag : { false, true })
    {
        ZnWindowWhite window ("CPC", flag, ! flag);
        window.setSize (500, 300);
        // The order is top, left, bottom, right, so only the bottom and right edges have a border.
        EXPECT_EQ (window.getBorderThickness(), juce::BorderSize<int> (0, 0, 11, 11));
        EXPECT_EQ (window.getContentComponentBorder(), juce::BorderSize<int>());
        EXPECT_FALSE (window.isOpaque());
        EXPECT_EQ (&window.getLookAndFeel(), &ZnLookAndFeelWhite::getDefault());

        auto* close = window.getCloseButton();
        auto* maximise = window.getMaximiseButton();
        ASSERT_NE (close, nullptr);
        ASSERT_NE (maximise, nullptr);
        EXPECT_EQ (window.getMinimiseButton(), nullptr);
        window.resized();
        // The close button ends 15 px from the right edge of the 500 px window, and the maximise
        // button ends 11 px before it, at 448.
        EXPECT_EQ (close->getBoundsInParent(), juce::Rectangle<int> (459, 22, 26, 26));
        EXPECT_EQ (maximise->getBoundsInParent(), juce::Rectangle<int> (422, 22, 26, 26));

        // non-modal: closing only hides
        window.setVisible (true);
        window.closeButtonPressed();
        EXPECT_FALSE (window.isVisible());

        // modal: closing ends the modal state with 0 and hides
        int result = -1;
        window.setVisible (true);
        // The last argument keeps the window from being deleted on dismissal, which would be wrong
        // for an object on the stack.
        window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
        window.closeButtonPressed();
        EXPECT_FALSE (window.isVisible());
        // The callback arrives through the message loop and writes to a local variable, so the
        // test waits for it before the pass ends.
        EXPECT_TRUE (UiTest::pumpUntil ([&] { return result != -1; }));
        EXPECT_EQ (result, 0);
    }
}

/*
 * Checks how ZnLookAndFeelV1 and ZnLookAndFeel measure, place and paint popup items, combo boxes,
 * scroll bars, labels and title bar buttons. The tests call the look's methods directly on the
 * shared instance from getDefault(), and the painting ones draw into transparent images in memory,
 * whose pixels are then sampled or compared with a golden image. Expected text widths are computed
 * from the look's own fonts. Where a test sets the look on a widget, it sets it back to nullptr
 * before the widget is destroyed.
 */
#include "ui/UiTestSupport.h"
#include "ui/ZnLookAndFeel.h"
#include "ui/ZnLookAndFeelV2.h"

#include <gtest/gtest.h>

namespace
{
// Recognised by its class name, like the main panel's image combo box.
struct ZnComboBoxV1 : juce::ComboBox
{
};

// Finds the text label that a combo box keeps among its children by taking the first child of type
// Label. The result is nullptr if there is none, so the callers check it before they use it.
juce::Label* comboLabel (juce::ComboBox& box)
{
    for (auto* c : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            return l;
    return nullptr;
}
} // namespace

TEST (ZnLookAndFeelV1, PopupItemSizes)
{
    // The translation makes the key and the shown text differ in length, so the width below can
    // only match if the translated text was measured.
    UiTest::ScopedTranslations t ("language: Test\n\"kbMode\" = \"Keyboard Mode\"\n");
    auto& lf = ZnLookAndFeelV1::getDefault();

    int w = 0, h = 0;
    // The standard height of 17 is passed in but has no effect: the item comes out 24 high.
    lf.getIdealPopupMenuItemSize ("kbMode", false, 17, w, h);
    const auto cn = ZnLookAndFeelWhite::textCNFontInfo_.getFont();
    EXPECT_EQ (h, 24);
    // A mode key is measured in the Chinese text font. The width is rounded up to whole pixels,
    // and 44 is added for the space around the text.
    EXPECT_EQ (w, (int) std::ceil (cn.getStringWidthFloat ("Keyboard Mode")) + 44);

    lf.getIdealPopupMenuItemSize ("Metronome", false, 17, w, h);
    EXPECT_EQ (h, 24);
    // Metronome is not a mode key, so it is measured in the widget font instead, with the same 44
    // added.
    EXPECT_EQ (w, (int) std::ceil (ZnLookAndFeelV1::widgetFontInfo_.getFont().getStringWidthFloat ("Metronome")) + 44);

    // With the separator flag set there is no text to measure, and the size is a fixed 150 x 24.
    lf.getIdealPopupMenuItemSize ({}, true, 17, w, h);
    EXPECT_EQ (w, 150);
    EXPECT_EQ (h, 24);

    // Keys are compared without regard to case but as whole words: KBMODE matches, while kbMode2
    // with its extra digit does not.
    EXPECT_TRUE (ZnLookAndFeelV1::isPopupModeKey ("KBMODE"));
    EXPECT_TRUE (ZnLookAndFeelV1::isPopupModeKey ("lmOff"));
    EXPECT_FALSE (ZnLookAndFeelV1::isPopupModeKey ("kbMode2"));
}

TEST (ZnLookAndFeelV1, PopupMenuItemsRender)
{
    UiTest::ScopedTranslations t ("language: Test\n\"kbMode\" = \"Keyboard Mode\"\n");
    auto& lf = ZnLookAndFeelV1::getDefault();
    // One row of 24 pixels for each of the five items below.
    juce::Image img (juce::Image::ARGB, 200, 24 * 5, true);
    {
        juce::Graphics g (img);
        lf.drawPopupMenuBackground (g, 200, 24 * 5);
        // The flags after the area are separator, active, highlighted, ticked and submenu. The
        // rows show in turn a highlighted ticked item, a plain one, a disabled one, one with a
        // submenu and a separator.
        lf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, true, true, false, "kbMode", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 24, 200, 24 }, false, true, false, false, false, "Metronome", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 48, 200, 24 }, false, false, false, false, false, "Disabled item", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 72, 200, 24 }, false, true, false, false, true, "More", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 96, 200, 24 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // the ticked item shows the blue tick frame at the left; the unticked one not
    const juce::Colour tickBlue (0xff00b0ec);
    // Both probes cover the same columns, one row apart. The threshold of 20 out of 576 pixels
    // leaves room for the soft edges of the tick.
    EXPECT_GT (UiTest::countPixelsNear (img, { 2, 0, 24, 24 }, tickBlue), 20);
    EXPECT_EQ (UiTest::countPixelsNear (img, { 2, 24, 24, 24 }, tickBlue), 0);
    // the separator draws nothing over the background
    EXPECT_EQ (UiTest::countPixelsNear (img, { 2, 98, 196, 20 }, juce::Colour (0xffeeeeee), 2), 196 * 20);
    EXPECT_TRUE (UiTest::matchesGolden (img, "dark-popup-menu"));
}

TEST (ZnLookAndFeelV1, ComboBoxTextPlacement)
{
    auto& lf = ZnLookAndFeelV1::getDefault();
    struct Case
    {
        // The name is an input here as well as a trace: the two seq boxes get 14-point text where
        // the others get 16.
        const char* name;
        int width;
        // The label leaves 20 pixels at the right for the arrow, so 100 gives 80 and 60 gives 40.
        // The box 50 wide gives its whole width to the text.
        juce::Rectangle<int> label;
        float fontHeight;
    } cases[] = {
        { "seqQuantizeBox", 100, { 0, 0, 80, 20 }, 14.0f },
        { "seqTimeSignatureBox", 60, { 0, 0, 40, 20 }, 14.0f },
        { "other", 100, { 0, 0, 80, 20 }, 16.0f },
        { "narrow", 50, { 0, 0, 50, 20 }, 16.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box (c.name);
        box.setLookAndFeel (&lf);
        box.setSize (c.width, 20);
        auto* label = comboLabel (box);
        ASSERT_NE (label, nullptr);
        // Called again by hand after the size is set, so the result checked is that of this one
        // call.
        lf.positionComboBoxText (box, *label);
        EXPECT_EQ (label->getBounds(), c.label);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.fontHeight);
        box.setLookAndFeel (nullptr);
    }

    // This box has no name and no look set, so its type is what singles it out. Its label gets an
    // empty rectangle, which leaves no text visible.
    ZnComboBoxV1 imageBox;
    imageBox.setSize (120, 20);
    auto* label = comboLabel (imageBox);
    ASSERT_NE (label, nullptr);
    lf.positionComboBoxText (imageBox, *label);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int>());
}

TEST (ZnLookAndFeelV1, ScrollBarThumbIsAFivePixelBarBrighterUnderTheMouse)
{
    auto& lf = ZnLookAndFeelV1::getDefault();
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::black);
    bar.setLookAndFeel (&lf);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 15);

    // The thumb starts at 20 and is 40 long, so it covers y 20 to 60. The position 99, 99 is
    // passed on purpose: the thumb is still found at coordinates counted from 0, so the drawing
    // must not add it.
    auto draw = [&] (bool over) {
        juce::Image img (juce::Image::ARGB, 15, 100, true);
        juce::Graphics g (img);
        lf.drawScrollbar (g, bar, 99, 99, 15, 100, true, 20, 40, over, false);
        return img;
    };
    const auto still = draw (false);
    const auto over = draw (true);
    // Column 7 is the middle of the 15-pixel bar, so the five-pixel thumb covers columns 5 to 9.
    // That is why columns 2 and 12 are probed as outside.
    EXPECT_EQ (still.getPixelAt (7, 40).getRed(), 0x3c);
    EXPECT_NEAR (over.getPixelAt (7, 40).getRed(), 0x63, 1);   // 255 - 0.8 x (255 - 60)
    EXPECT_EQ (over.getPixelAt (2, 40).getRed(), 0);             // outside the 5-pixel thumb
    EXPECT_EQ (over.getPixelAt (12, 40).getRed(), 0);
    EXPECT_EQ (over.getPixelAt (7, 10).getRed(), 0);              // above the thumb
    bar.setLookAndFeel (nullptr);
}

TEST (ZnLookAndFeelV1, LabelDrawing)
{
    auto& lf = ZnLookAndFeelV1::getDefault();
    juce::Component parent;
    juce::Label label ({}, "Level");
    parent.addAndMakeVisible (label);
    label.setLookAndFeel (&lf);
    label.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setBounds (0, 0, 80, 20);

    auto draw = [&] {
        juce::Image img (juce::Image::ARGB, 80, 20, true);
        juce::Graphics g (img);
        lf.drawLabel (g, label);
        return img;
    };
    // Returns the highest alpha in the image, not a brightness. The image starts out transparent,
    // so the alpha tells how strongly the text was painted.
    auto brightest = [] (const juce::Image& img) {
        int best = 0;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                best = juce::jmax (best, (int) img.getPixelAt (x, y).getAlpha());
        return best;
    };
    const int enabled = brightest (draw());
    // The label itself stays enabled; isEnabled() also asks the parents, and that is what dims the
    // text.
    parent.setEnabled (false);   // a disabled parent halves the alpha
    const int disabled = brightest (draw());
    EXPECT_GT (enabled, 200);
    // Compared with the measured value rather than a fixed one, so font smoothing does not matter.
    // An enabled peak of 255 would ask for 127, give or take 8.
    EXPECT_NEAR (disabled, enabled / 2, 8);
    label.setLookAndFeel (nullptr);
}

TEST (ZnLookAndFeel, OldestLookButtonFontAndWindowButtons)
{
    auto& lf = ZnLookAndFeel::getDefault();
    juce::TextButton b;
    // Heights 16 and 17 lie on either side of the step: up to 16 the font is 12 high, and at 17 it
    // is already 15.
    const auto f16 = lf.getTextButtonFont (b, 16);
    const auto f17 = lf.getTextButtonFont (b, 17);
    EXPECT_EQ (f16.getTypefaceName(), "Verdana");
    EXPECT_FLOAT_EQ (f16.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (f17.getHeight(), 15.0f);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 12);

    // The width starts at 77 so that the check below can show that the method leaves it untouched
    // and writes the height alone.
    int w = 77, h = 0;
    lf.getIdealPopupMenuItemSize ("x", false, 20, w, h);
    EXPECT_EQ (h, 15);
    EXPECT_EQ (w, 77);

    // buttons always on the right: w = 30 - 30 / 8 = 27, x = 500 - 27 - 6
    juce::DocumentWindow window ("old", juce::Colours::black, 0, false);
    juce::TextButton close, maximise, minimise;
    lf.positionDocumentWindowButtons (window, 0, 0, 500, 30, &minimise, &maximise, &close, true);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (467, 0, 27, 30));
    // Maximise keeps a gap of 6 from close, 467 - 27 - 6 = 434, while minimise touches maximise,
    // 434 - 27 = 407. The last argument asks for buttons on the left and is ignored.
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (434, 0, 27, 30));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (407, 0, 27, 30));
}

TEST (ZnLookAndFeel, ComboBoxArrowsDimWhenDisabled)
{
    auto& lf = ZnLookAndFeel::getDefault();
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    auto draw = [&] {
        juce::Image img (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (img);
        // The arrow area is 20 wide from x = 80, so the pixel sampled at (90, 7) lies in its
        // middle column, in the upper half.
        lf.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box);
        return img;
    };
    EXPECT_GT (draw().getPixelAt (90, 7).getRed(), 240);
    box.setEnabled (false);
    // White at 0.3 over black gives 255 x 0.3 = 76.5, hence 77; the tolerance of 6 allows for
    // smoothing.
    EXPECT_NEAR (draw().getPixelAt (90, 7).getRed(), 77, 6);   // 0.3 alpha over black
    box.setLookAndFeel (nullptr);
}

/*
 * Checks where ZnLookAndFeelWhite puts tooltips and title bar buttons, which fonts it picks, and
 * how it paints tooltips, table headers and the button classes used with it. The look is one
 * shared instance with state: getTooltipBounds records the direction that getTooltipDirection
 * reports and drawTooltip follows, so the bounds have to be asked for first. The language is a
 * global that ScopedLanguage changes and puts back. Painting goes to images in memory, checked by
 * single pixels and by golden sheets.
 */
#include "foundation/ZnLocalisedStrings.h"
#include "ui/FXClickButton.h"
#include "ui/FXClickTextButton.h"
#include "ui/UiTestSupport.h"
#include "ui/ZnDualStateButton.h"
#include "ui/ZnLookAndFeelV2.h"
#include "resources/BinaryDataCommon.h"

#include <gtest/gtest.h>

namespace
{
// Switches the global language for one block and restores the former value on leaving it. The
// destructor does the restoring, so a failed ASSERT that returns early cannot leave the wrong
// language to later tests.
struct ScopedLanguage
{
    // The old value is read in the initialiser, before the body overwrites it.
    explicit ScopedLanguage (int lang) : previous (ZnLocalisedStrings::langType_.load())
    {
        ZnLocalisedStrings::langType_ = lang;
    }
    ~ScopedLanguage() { ZnLocalisedStrings::langType_ = previous; }
    int previous;
};
} // namespace

TEST (ZnLookAndFeelWhite, TooltipPlacement)
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    const juce::String tip ("Tab Loop Toggle");
    // The expected size comes from the look's own layout of the same text, so the cases hold
    // whatever width the font gives.
    const auto layout = ZnLookAndFeelWhite::layoutTooltipText (tip, juce::Colours::black);
    // The bubble adds 34 to the text width and 32 to its height, and the sum is cut down to whole
    // pixels, not rounded.
    const int w = (int) (layout.getWidth() + 34.0f);
    const int h = (int) (layout.getHeight() + 32.0f);
    const juce::Rectangle<int> area (0, 0, 400, 400);

    struct Case
    {
        juce::Point<int> mouse;
        // The quarter of the area that holds the mouse: 0 upper left, 1 upper right, 2 lower left,
        // 3 lower right. So 1 is added for the right half and 2 for the lower half.
        int direction;
        // In the left half x is the mouse plus 4, in the right half the mouse minus 12 and the
        // width. In the upper half y is the mouse plus 10, in the lower half the mouse minus 6 and
        // the height. A mouse at (10, 10) thus gives (14, 20).
        juce::Rectangle<int> bounds;
    } cases[] = {
        { { 300, 300 }, 3, { 300 - 12 - w, 300 - 6 - h, w, h } },
        { { 10, 10 }, 0, { 14, 20, w, h } },
        { { 200, 200 }, 0, { 204, 210, w, h } },   // the centre counts as left and upper
        { { 300, 10 }, 1, { 300 - 12 - w, 20, w, h } },
        { { 10, 300 }, 2, { 14, 300 - 6 - h, w, h } },
        { { 395, 5 }, 1, { 395 - 12 - w, 15, w, h } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mouse.toString());
        EXPECT_EQ (lf.getTooltipBounds (tip, c.mouse, area), c.bounds);
        // Read after the call above, since the direction belongs to the latest getTooltipBounds.
        EXPECT_EQ (lf.getTooltipDirection(), c.direction);
    }

    // a tooltip wider than its area gets the area's width at the area's x
    const juce::Rectangle<int> narrow (50, 0, 60, 400);
    // The area runs from 50 to 110, so a mouse at 60 is in the left half and would put the bubble
    // at 64. It does not fit there, so it is moved back to 50 and cut to 60.
    const auto b = lf.getTooltipBounds (tip, { 60, 10 }, narrow);
    EXPECT_EQ (b.getX(), 50);
    EXPECT_EQ (b.getWidth(), 60);
}

TEST (ZnLookAndFeelWhite, TooltipBubblesPointToTheMouseCorner)
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    // Listed in the order of the directions, so the loop index d is also the expected direction.
    const juce::Point<int> mice[] = { { 10, 10 }, { 390, 10 }, { 10, 390 }, { 390, 390 } };
    // Each bubble is 160 x 60; steps of 170 and a margin of 5 above and below keep them apart on
    // the sheet.
    juce::Image sheet (juce::Image::ARGB, 4 * 170, 70, true);
    for (int d = 0; d < 4; ++d)
    {
        // Called to set the direction and nothing else: its result is dropped, and the text
        // differs from the one drawn.
        lf.getTooltipBounds ("Bubble", mice[d], { 0, 0, 400, 400 });
        ASSERT_EQ (lf.getTooltipDirection(), d);
        juce::Image img (juce::Image::ARGB, 160, 60, true);
        {
            juce::Graphics g (img);
            lf.drawTooltip (g, "Speech bubble tooltip", 160, 60);
        }
        // the tail reaches the corner of the direction; the opposite corner stays clear
        const juce::Point<int> tail[] = { { 1, 1 }, { 158, 1 }, { 1, 58 }, { 158, 58 } };
        // For each direction this is the corner diagonally opposite the tail.
        const juce::Point<int> clear[] = { { 158, 58 }, { 1, 58 }, { 158, 1 }, { 1, 1 } };
        EXPECT_GT (img.getPixelAt (tail[d].x, tail[d].y).getAlpha(), 100) << d;
        EXPECT_EQ (img.getPixelAt (clear[d].x, clear[d].y).getAlpha(), 0) << d;
        juce::Graphics g (sheet);
        g.drawImageAt (img, d * 170, 5);
    }
    EXPECT_TRUE (UiTest::matchesGolden (sheet, "white-tooltip-bubbles"));
}

TEST (ZnLookAndFeelWhite, FontsFollowTheLanguage)
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    juce::TextButton b;
    juce::ComboBox box;
    juce::Label label;
    // Typefaces are compared by pointer below, so the catalogue has to hand out the same object
    // for the same index each time.
    const auto cnFace = ZnFontInfo::getCatalogueTypeface (6);
    const auto enFace = ZnFontInfo::getCatalogueTypeface (3);
    {
        ScopedLanguage cn (1);
        // Language 1 changes the button font and textFontInfo(). Combo boxes, labels and popup
        // menus stay with the other face.
        EXPECT_EQ (lf.getTextButtonFont (b, 20).getTypefacePtr(), cnFace);
        EXPECT_EQ (lf.getComboBoxFont (box).getTypefacePtr(), enFace);
        EXPECT_EQ (lf.getLabelFont (label).getTypefacePtr(), enFace);
        EXPECT_EQ (lf.getPopupMenuFont().getTypefacePtr(), enFace);
        EXPECT_EQ (&ZnLookAndFeelWhite::textFontInfo(), &ZnLookAndFeelWhite::textCNFontInfo_);
    }
    // Values on both sides of 1, a negative one among them, fall back to the other face.
    for (int lang : { -1, 0, 2 })
    {
        ScopedLanguage other (lang);
        EXPECT_EQ (lf.getTextButtonFont (b, 20).getTypefacePtr(), enFace) << lang;
    }
    // Outside the scoped blocks, so these run under whatever language was set before the test.
    EXPECT_EQ (lf.getTextSliderFont().getTypefacePtr(), ZnFontInfo::getCatalogueTypeface (1));
    EXPECT_EQ (lf.getTextSliderColour(), juce::Colour (0xff006088));
    EXPECT_EQ (lf.findColour (juce::Label::textColourId), ZnLookAndFeelWhite::textColour_);
    EXPECT_EQ (ZnLookAndFeelV1::getDefault().getTextSliderColour(), juce::Colour (0xffdcdcdc));
}

TEST (ZnLookAndFeelWhite, NoShadowForTheTooltipWindow)
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    // Two plain components that differ in nothing but their names, so the name decides whether a
    // shadow is made.
    juce::Component tooltip ("tooltip"), menu ("menu");
    EXPECT_EQ (lf.createDropShadowerForComponent (tooltip), nullptr);
    EXPECT_NE (lf.createDropShadowerForComponent (menu), nullptr);
    EXPECT_EQ (lf.getAlertBoxWindowFlags(), 0);
}

TEST (ZnLookAndFeelWhite, TitleBarButtonPlacement)
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    juce::TextButton close, maximise, minimise;
    // These three window names share one layout. The same buttons are used for each window, and
    // every call overwrites their bounds.
    for (const char* name : { "presetWindow", "Edit", "CPC" })
    {
        SCOPED_TRACE (name);
        juce::DocumentWindow window (name, juce::Colours::white, 0, false);
        window.setSize (700, 400);
        lf.positionDocumentWindowButtons (window, 0, 0, 700, 30, &minimise, &maximise, &close, false);
        // Close ends 15 before the right edge, 700 - 15 - 26 = 659, and each further button sits
        // 37 to the left, its own 26 and a gap of 11. The y of 22 takes the buttons below the
        // title bar height of 30 passed in.
        EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (659, 22, 26, 26));
        EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (622, 22, 26, 26));
        EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (585, 22, 26, 26));
    }

    juce::DocumentWindow other ("Other", juce::Colours::white, 0, false);
    lf.positionDocumentWindowButtons (other, 0, 0, 500, 30, &minimise, &maximise, &close, false);
    // A window of another name gets buttons 36 wide at full title bar height, packed from the
    // right without gaps: 464, 428, 392.
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (464, 0, 36, 30));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (428, 0, 36, 30));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (392, 0, 36, 30));

    // Buttons on the left this time, and no maximise button. A null button takes up no space, so
    // minimise follows close directly at 36.
    lf.positionDocumentWindowButtons (other, 0, 0, 500, 30, &minimise, nullptr, &close, true);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (0, 0, 36, 30));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (36, 0, 36, 30));

    // The look returns a bare pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<juce::Button> c (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> m (lf.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
    EXPECT_NE (dynamic_cast<FXClickButton*> (c.get()), nullptr);
    EXPECT_NE (dynamic_cast<ZnDualStateButton*> (m.get()), nullptr);
}

TEST (ZnLookAndFeelWhite, TableHeaderColumns)
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    juce::Image sheet (juce::Image::ARGB, 240, 60, true);
    int row = 0;
    // The header's name selects the alignment: the first is drawn with titles at the left, any
    // other name with centred titles.
    for (const char* name : { "CENTERLEFT", "anything" })
    {
        juce::TableHeaderComponent header;
        header.setName (name);
        juce::Image img (juce::Image::ARGB, 240, 25, true);
        {
            juce::Graphics g (img);
            // The background has to come first. A transparent pixel reads as black and would count
            // as dark in the scan below.
            lf.drawTableHeaderBackground (g, header);
            lf.drawTableHeaderColumn (g, header, "Name", 1, 120, 25, false, false, 0);
            // Moves the origin to the second column, because a column is drawn from 0. That column
            // also carries the sort flag, so the sheet shows the arrow.
            g.setOrigin (120, 0);
            lf.drawTableHeaderColumn (g, header, "Rating", 2, 120, 25, false, false,
                                      juce::TableHeaderComponent::sortedForwards);
        }
        // left-aligned titles start near x = 4, centred ones well inside
        int firstDark = -1;
        // Goes through the columns from the left and stops short of the second title at 120. The
        // break leaves the inner loop; the condition on firstDark then ends the outer one.
        for (int x = 0; x < 110 && firstDark < 0; ++x)
            for (int y = 0; y < 25; ++y)
                if (img.getPixelAt (x, y).getBrightness() < 0.4f)
                {
                    firstDark = x;
                    break;
                }
        if (row == 0)
            EXPECT_LT (firstDark, 10);
        else
            EXPECT_GT (firstDark, 30);
        juce::Graphics g (sheet);
        g.drawImageAt (img, 0, row * 30);
        ++row;
    }
    EXPECT_TRUE (UiTest::matchesGolden (sheet, "white-table-header"));
}

TEST (ZnLookAndFeelWhite, ButtonStates)
{
    // every button of the kit in each state, drawn side by side
    FXClickTextButton text (nullptr, BinaryDataCommon::temp_binary_data_538, BinaryDataCommon::temp_binary_data_538Size);
    text.setButtonText ("OK");
    text.setTextColour (juce::Colour (0xff3c3c3c));
    text.setSize (90, 30);
    FXClickButton close (nullptr, BinaryDataCommon::temp_binary_data_503, BinaryDataCommon::temp_binary_data_503Size, true);
    close.setSize (26, 26);
    ZnDualStateButton max (nullptr,
                           juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_515, BinaryDataCommon::temp_binary_data_515Size),
                           juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_516, BinaryDataCommon::temp_binary_data_516Size));
    // No setSize is called on this button, so the 26 x 26 comes from its constructor.
    EXPECT_EQ (max.getWidth(), 26);
    EXPECT_EQ (max.getHeight(), 26);

    // The image is created without clearing, so its pixels are undefined until the next line fills
    // them.
    juce::Image sheet (juce::Image::ARGB, 3 * 100, 3 * 34, false);
    sheet.clear (sheet.getBounds(), juce::Colour (0xfff6f6f6));
    // Pairs of mouse over and button down, giving the rows normal, hovered and pressed.
    const bool states[3][2] = { { false, false }, { true, false }, { true, true } };
    for (int s = 0; s < 3; ++s)
    {
        juce::Graphics g (sheet);
        // setOrigin adds to the current origin, so the buttons in a row land at x = 0, 100 and
        // 150. The next row starts from 0 again because each pass makes a new Graphics.
        g.setOrigin (0, s * 34);
        text.paintButton (g, states[s][0], states[s][1]);
        g.setOrigin (100, 0);
        close.paintButton (g, states[s][0], states[s][1]);
        g.setOrigin (50, 0);
        // The toggled image appears in the last row alone, together with the pressed state.
        max.setToggleState (s == 2, juce::dontSendNotification);
        max.paintButton (g, states[s][0], states[s][1]);
    }
    EXPECT_TRUE (UiTest::matchesGolden (sheet, "white-buttons"));

    // a disabled click button draws at half opacity; without the hover flag no glow
    FXClickButton plain (nullptr, BinaryDataCommon::temp_binary_data_503, BinaryDataCommon::temp_binary_data_503Size, false);
    plain.setSize (26, 26);
    juce::Image a (juce::Image::ARGB, 26, 26, true), b (juce::Image::ARGB, 26, 26, true);
    {
        juce::Graphics g (a);
        plain.paintButton (g, true, false);
        juce::Graphics g2 (b);
        // Taken away between the two paintings. If the hover image were used in spite of the flag,
        // a would differ from b.
        plain.hoverImage = {};
        plain.paintButton (g2, true, false);
    }
    // ASSERT ends the test at the first differing pixel instead of reporting up to 676 of them.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y));
}

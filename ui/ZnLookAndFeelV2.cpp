/*
 * Restyles the framework's widgets for light dialogs: the constructor stores a palette over the
 * inherited one, and drawing overrides read it back or use fixed colours. Body text, tooltips and
 * table headings look up the language at each call, so a language change shows at the next paint.
 * Tooltips need an order of calls: getTooltipBounds measures the text and stores tooltipDirection,
 * then drawTooltip shapes the bubble from that stored value and lays the text out again by the
 * same rules. Message boxes and title-bar buttons are heap objects handed to the framework, which
 * takes ownership of them.
 */
#include "ui/ZnLookAndFeelV2.h"

#include "foundation/ZnLocalisedStrings.h"
#include "resources/BinaryDataCommon.h"
#include "ui/FXClickButton.h"
#include "ui/ZnAlertWindow.h"
#include "ui/ZnDualStateButton.h"

// Built at load in this order; every name resolves inside the embedded
// catalogue, so no system font lookup happens here.
const ZnFontInfo ZnLookAndFeelWhite::textENFontInfo_ ("Helvetica", "Regular", 12.0f);
const ZnFontInfo ZnLookAndFeelWhite::textCNFontInfo_ ("FZHei-B01T", "Regular", 12.0f);
const ZnFontInfo ZnLookAndFeelWhite::titleENFontInfo_ ("HelveticaNeue LT 67 MdCn", "Regular", 18.0f);
const ZnFontInfo ZnLookAndFeelWhite::titleCNFontInfo_ ("FZDaHei-B02T", "Regular", 16.0f);
const ZnFontInfo ZnLookAndFeelWhite::smallTitleENFontInfo_ ("Helvetica", "Bold", 12.0f);
const ZnFontInfo ZnLookAndFeelWhite::smallTitleCNFontInfo_ ("FZDaHei-B02T", "Regular", 14.0f);
const ZnFontInfo ZnLookAndFeelWhite::textSliderFontInfo_ ("DINPro", "Medium", 16.0f);
const juce::Colour ZnLookAndFeelWhite::textColour_ (0xff000000);
const juce::Colour ZnLookAndFeelWhite::titleColour_ (0xff3c3c3c);

namespace
{
// The cache hands out a shared image, so repeated calls for the same data can avoid decoding it
// again. Because other holders see the same pixels, the result must not be drawn into.
juce::Image commonImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

// The base constructors have already run, so an id listed here replaces the inherited colour and
// an id left out keeps it. A new widget type that must look light therefore needs its own entry.
ZnLookAndFeelWhite::ZnLookAndFeelWhite()
{
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffffee8a));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfff6f6f6));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaae2f7));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd2d2d2));
    // textColour_ is built at load with the other constants above, so getDefault() must not be
    // called from another file's static initialiser, where this could still read an unbuilt
    // colour.
    setColour (juce::Label::textColourId, textColour_);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff00b0ec));
    // Zero alpha makes the editor background and both outlines invisible, so the parent's own
    // surface shows through.
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff00b0ec));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff0000ff));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xff000000));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xfffafafa));
    // Alpha 0xbf is 191 of 255, about 75% black, so the thumb blends with the 0xfafafa track below
    // it into a dark grey near 0x3f.
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xbf000000));
}

ZnLookAndFeelWhite& ZnLookAndFeelWhite::getDefault()
{
    static ZnLookAndFeelWhite instance;
    return instance;
}

// The value is atomic and read afresh on each call, with nothing cached. Any value other than 1
// selects the English fonts. Components already on screen keep their old text until they repaint.
bool ZnLookAndFeelWhite::isChinese()
{
    return ZnLocalisedStrings::langType_.load() == 1;
}

const ZnFontInfo& ZnLookAndFeelWhite::textFontInfo()
{
    return isChinese() ? textCNFontInfo_ : textENFontInfo_;
}

// Measuring in getTooltipBounds and painting in drawTooltip both come through here. Keep it that
// way: a different font, wrap mode or width limit in one of them would break lines differently and
// the text would no longer fit the measured window.
juce::TextLayout ZnLookAndFeelWhite::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, textFontInfo().getFont(), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

std::unique_ptr<juce::DropShadower> ZnLookAndFeelWhite::createDropShadowerForComponent (juce::Component& c)
{
    // JUCE names its tooltip window "tooltip". The shadower works from a component's rectangle,
    // which would not follow the bubble outline, so a null result leaves the tooltip without a
    // shadow.
    if (c.getName() == "tooltip")
        return {};
    return juce::LookAndFeel_V2::createDropShadowerForComponent (c);
}

// The button height is ignored, so a taller button keeps the same 12-unit text.
juce::Font ZnLookAndFeelWhite::getTextButtonFont (juce::TextButton&, int)
{
    return textFontInfo().getFont();
}

juce::AlertWindow* ZnLookAndFeelWhite::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3,
                                                          juce::MessageBoxIconType iconType, int numButtons,
                                                          juce::Component* associatedComponent)
{
    auto* box = new ZnAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                   associatedComponent);
    // Sets this look on the box itself, so it does not depend on which look is the default. The
    // box refers to this object from then on, so the look must outlive it; the process-wide
    // instance does.
    box->setLookAndFeel (this);
    return box;
}

void ZnLookAndFeelWhite::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (p);
    g.setColour (juce::Colours::white);
    // The stroke is centred on the outline, so of its 2 units the outer one falls outside the
    // window and is clipped, leaving a white border 1 unit wide.
    g.strokePath (p, juce::PathStrokeType (2.0f));
}

// Unlike textFontInfo(), this does not follow the language; the combo box and label fonts below
// are fixed in the same way.
juce::Font ZnLookAndFeelWhite::getPopupMenuFont()
{
    return textENFontInfo_.getFont();
}

void ZnLookAndFeelWhite::preparePopupMenuWindow (juce::Component& window)
{
    // A non-opaque window is not obliged to cover each of its pixels, so the menu background may
    // leave some uncovered without stale content showing.
    window.setOpaque (false);
}

juce::Font ZnLookAndFeelWhite::getComboBoxFont (juce::ComboBox&)
{
    return textENFontInfo_.getFont();
}

juce::Font ZnLookAndFeelWhite::getLabelFont (juce::Label&)
{
    return textENFontInfo_.getFont();
}

juce::Rectangle<int> ZnLookAndFeelWhite::getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePos,
                                                           juce::Rectangle<int> area)
{
    const int centreX = area.getX() + area.getWidth() / 2;
    const int centreY = area.getY() + area.getHeight() / 2;
    const bool right = mousePos.x > centreX;
    const bool below = mousePos.y > centreY;
    // The bubble opens away from the nearer screen corner, and this value records which corner the
    // tail takes: 0 top left, 1 top right, 2 bottom left, 3 bottom right. drawTooltip reads it
    // later, so it must be set before the tooltip paints.
    tooltipDirection = (right ? 1 : 0) + (below ? 2 : 0);

    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // drawTooltip insets the text by 15 on each side, 30 in all, so 34 and 32 leave a few units to
    // absorb the rounding down. A layout 100.6 wide gives a window of 134 and a text box of 104.
    const int w = (int) (layout.getWidth() + 34.0f);
    const int h = (int) (layout.getHeight() + 32.0f);
    // The gap to the mouse depends on the side. In an area 1920 x 1080 at the origin, with the
    // mouse at (1900, 100) and a window 234 x 46, the tip goes to x = 1900 - 12 - 234 = 1654 and y
    // = 110, with direction 1.
    const int x = right ? mousePos.x - 12 - w : mousePos.x + 4;
    const int y = below ? mousePos.y - 6 - h : mousePos.y + 10;

    // Moves the window back inside the area. The inner jmax keeps the upper limit from dropping
    // below the lower one when the tip is larger than the area, in which case its size is cut to
    // the area as well.
    return { juce::jlimit (area.getX(), area.getX() + juce::jmax (0, area.getWidth() - w), x),
             juce::jlimit (area.getY(), area.getY() + juce::jmax (0, area.getHeight() - h), y),
             juce::jmin (w, area.getWidth()),
             juce::jmin (h, area.getHeight()) };
}

// The body is inset by 5 on each side, and three corners are rounded between 5 and 12 with the
// control point on the square corner. The fourth runs from 18 along each edge out to the window
// corner as the tail. Straight edges need W and H of at least 30 (18 + 12), which getTooltipBounds
// exceeds unless the area is smaller.
juce::Path ZnLookAndFeelWhite::makeTooltipBubble (int direction, float W, float H)
{
    juce::Path p;
    switch (direction)
    {
        case 1:
            p.startNewSubPath (W - 12, H - 5);
            p.quadraticTo (W - 5, H - 5, W - 5, H - 12);
            p.lineTo (W - 5, 18);
            p.lineTo (W, 0);
            p.lineTo (W - 18, 5);
            p.lineTo (12, 5);
            p.quadraticTo (5, 5, 5, 12);
            p.lineTo (5, H - 12);
            p.quadraticTo (5, H - 5, 12, H - 5);
            break;
        case 2:
            p.startNewSubPath (12, 5);
            p.quadraticTo (5, 5, 5, 12);
            p.lineTo (5, H - 18);
            p.lineTo (0, H);
            p.lineTo (18, H - 5);
            p.lineTo (W - 12, H - 5);
            p.quadraticTo (W - 5, H - 5, W - 5, H - 12);
            p.lineTo (W - 5, 12);
            p.quadraticTo (W - 5, 5, W - 12, 5);
            break;
        case 3:
            p.startNewSubPath (5, H - 12);
            p.quadraticTo (5, H - 5, 12, H - 5);
            p.lineTo (W - 18, H - 5);
            p.lineTo (W, H);
            p.lineTo (W - 5, H - 18);
            p.lineTo (W - 5, 12);
            p.quadraticTo (W - 5, 5, W - 12, 5);
            p.lineTo (12, 5);
            p.quadraticTo (5, 5, 5, 12);
            break;
        // Direction 0, tail at the top left; an out-of-range value also lands here, so the path is
        // never empty.
        default:
            p.startNewSubPath (W - 5, 12);
            p.quadraticTo (W - 5, 5, W - 12, 5);
            p.lineTo (18, 5);
            p.lineTo (0, 0);
            p.lineTo (5, 18);
            p.lineTo (5, H - 12);
            p.quadraticTo (5, H - 5, 12, H - 5);
            p.lineTo (W - 12, H - 5);
            p.quadraticTo (W - 5, H - 5, W - 5, H - 12);
            break;
    }
    // Adds the last straight edge, for example the bottom one in case 1, from (12, H - 5) back to
    // (W - 12, H - 5).
    p.closeSubPath();
    return p;
}

void ZnLookAndFeelWhite::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillPath (makeTooltipBubble (tooltipDirection, (float) width, (float) height));

    const auto layout = layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId));
    // The offset of 15 puts the text 10 units inside the bubble body, whose edge is at 5.
    layout.draw (g, juce::Rectangle<float> (15.0f, 15.0f, (float) juce::jmax (0, width - 30),
                                            (float) juce::jmax (0, height - 30)));
}

juce::Button* ZnLookAndFeelWhite::createDocumentWindowButton (int buttonType)
{
    const auto hover = commonImage (BinaryDataCommon::temp_binary_data_463, BinaryDataCommon::temp_binary_data_463Size);
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        auto* b = new FXClickButton (nullptr, BinaryDataCommon::temp_binary_data_503,
                                     BinaryDataCommon::temp_binary_data_503Size, true);
        b->hoverImage = hover;
        return b;
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        auto* b = new ZnDualStateButton (
            nullptr,
            commonImage (BinaryDataCommon::temp_binary_data_515, BinaryDataCommon::temp_binary_data_515Size),
            commonImage (BinaryDataCommon::temp_binary_data_516, BinaryDataCommon::temp_binary_data_516Size));
        b->hoverImage = hover;
        return b;
    }
    // The minimise button takes this path. The qualified call goes straight to the framework's
    // version instead of dispatching back into this override.
    return juce::LookAndFeel_V3::createDocumentWindowButton (buttonType);
}

void ZnLookAndFeelWhite::positionDocumentWindowButtons (juce::DocumentWindow& window, int titleBarX, int titleBarY,
                                                        int titleBarW, int titleBarH,
                                                        juce::Button* minimiseButton,
                                                        juce::Button* maximiseButton,
                                                        juce::Button* closeButton, bool onLeft)
{
    const auto name = window.getName();
    // The window name acts as a layout switch, so renaming one of these windows moves its buttons.
    // Title-bar sizes and the left-hand option are ignored here. The buttons sit 37 apart (26 wide
    // plus a gap of 11) and end 15 from the right edge; a missing button leaves its slot empty.
    if (name == "Edit" || name == "presetWindow" || name == "CPC")
    {
        const int w = window.getWidth();
        if (closeButton != nullptr)
            closeButton->setBounds (w - 41, 22, 26, 26);
        if (maximiseButton != nullptr)
            maximiseButton->setBounds (w - 78, 22, 26, 26);
        if (minimiseButton != nullptr)
            minimiseButton->setBounds (w - 115, 22, 26, 26);
        return;
    }

    // A positive titleBarY is taken off the height, so the buttons end exactly at titleBarH. With
    // y 4 and height 30, h is 26 and w is 31.
    const int h = titleBarH - juce::jmax (titleBarY, 0);
    const int w = (int) ((float) h * 1.2f);
    int x = onLeft ? titleBarX : titleBarX + titleBarW - w;
    const int step = onLeft ? w : -w;

    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, titleBarY, w, h);
        x += step;
    }
    // Close is nearest the window edge on either side. The middle slot then goes to minimise on
    // the left but to maximise on the right. A null button does not advance x, so the next one
    // closes the gap.
    auto* second = onLeft ? minimiseButton : maximiseButton;
    auto* third = onLeft ? maximiseButton : minimiseButton;
    if (second != nullptr)
    {
        second->setBounds (x, titleBarY, w, h);
        x += step;
    }
    if (third != nullptr)
        third->setBounds (x, titleBarY, w, h);
}

void ZnLookAndFeelWhite::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool,
                                                          bool isMouseOver, bool isMouseDragging)
{
    // Hovering or dragging lowers the alpha to 75%, so the bar blends with what lies beneath it
    // instead of changing hue.
    g.fillAll (juce::Colour ((isMouseOver || isMouseDragging) ? 0xbff6f6f6 : 0xfff6f6f6));
}

void ZnLookAndFeelWhite::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    g.fillAll (juce::Colour (0xffeeeeee));
}

void ZnLookAndFeelWhite::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                                const juce::String& columnName, int, int width, int height,
                                                bool, bool, int columnFlags)
{
    g.setColour (juce::Colour (0xffd8d8d8));
    g.drawRect (width - 1, 1, 1, 23, 1);

    juce::Rectangle<int> area (4, 0, juce::jmax (width - 8, 0), juce::jmax (height, 0));

    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        juce::Path arrow;
        // The apex lies above the base for a forward sort (y -0.8, pointing up) and below it for a
        // backward sort. Only the proportions matter, because the path is scaled to its box.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        // removeFromRight also shrinks area, which keeps the title clear of the arrow. For a
        // column 100 x 24, area starts 92 wide, the arrow takes 12 (8 after the reduction) and the
        // title keeps 80.
        const auto box = area.removeFromRight (juce::jmin (area.getWidth(), height / 2)).reduced (2).toFloat();
        g.setColour (juce::Colour (0x99000000));
        g.fillPath (arrow, arrow.getTransformToScaleToFit (box, true));
    }

    g.setColour (juce::Colour (0xff000000));
    g.setFont ((isChinese() ? smallTitleCNFontInfo_ : smallTitleENFontInfo_).getFont());
    // The header component's own name selects the alignment for its columns; any name but
    // "centerLeft" centres them.
    const auto justification = header.getName().equalsIgnoreCase ("centerLeft")
                                   ? juce::Justification::centredLeft
                                   : juce::Justification::centred;
    g.drawText (juce::translate (columnName), 4, 0, area.getWidth(), area.getHeight(), justification, true);
}

// This hook is declared by the dark look, not by JUCE, so a caller needs a ZnLookAndFeelV1
// reference to reach it.
juce::Font ZnLookAndFeelWhite::getTextSliderFont()
{
    return textSliderFontInfo_.getFont();
}

juce::Colour ZnLookAndFeelWhite::getTextSliderColour()
{
    return juce::Colour (0xff006088);
}

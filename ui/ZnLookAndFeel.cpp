/*
 * Paints JUCE widgets in a dark scheme: the constructor fills the look's colour table, and the
 * drawing methods read it back through findColour when JUCE asks them to paint. A colour set on a
 * component wins over the table, which is why the scroll bar, text editor and combo box methods
 * ask the component, while popup menus, tooltips and table headers ask the look directly. No
 * drawing method keeps state between calls, so a repaint depends on its arguments and the current
 * colours.
 */
#include "ui/ZnLookAndFeel.h"

#include "resources/BinaryDataCommon.h"
#include "ui/FXClickButton.h"

// The values are ARGB, so the first byte is the opacity: 0x0c is about 5 percent, 0x80 about half,
// and 0x00 lets whatever lies behind show through.
ZnLookAndFeel::ZnLookAndFeel()
{
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff006092));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff00b0ec));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffe8e8e8));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff006092));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff1c1616));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1c1616));
    setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe8e8e8));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe8e8e8));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3c3737));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3c3737));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x0cffffff));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff00b0ec));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x80d7aa5f));
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0x0dffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x0dffffff));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0x80d7aa5f));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0xff494545));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
}

ZnLookAndFeel& ZnLookAndFeel::getDefault()
{
    // Lives until static destruction at exit, so a component that borrows it should be detached
    // from it before then.
    static ZnLookAndFeel instance;
    return instance;
}

void ZnLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                         int direction, bool vertical, bool over, bool down)
{
    juce::LookAndFeel_V2::drawScrollbarButton (g, bar, width, height, direction, vertical, over, down);
}

void ZnLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    juce::Colour track1, track2;
    // The constructor gives this look a track colour, so both gradient stops are equal and the
    // slot is filled flat. The other branch derives two darker shades of the thumb colour, for a
    // look without a track colour.
    if (bar.isColourSpecified (juce::ScrollBar::trackColourId) || isColourSpecified (juce::ScrollBar::trackColourId))
        track1 = track2 = bar.findColour (juce::ScrollBar::trackColourId);
    else
    {
        track1 = thumbColour.overlaidWith (juce::Colour (0x44000000));
        track2 = thumbColour.overlaidWith (juce::Colour (0x19000000));
    }

    juce::Path slot, thumb;
    // A bar thicker than 15 gets a 1 pixel margin around the slot, and the thumb sits 1 pixel
    // further in. At the default width of 12 the slot has no margin, the thumb is 12 - 2 = 10
    // wide, and its corner radius of 5 makes the ends fully round.
    const float slotIndent = juce::jmin (width, height) > 15 ? 1.0f : 0.0f;
    const float thumbIndent = slotIndent + 1.0f;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if (vertical)
    {
        const float sw = fw - slotIndent * 2.0f;
        slot.addRoundedRectangle (fx + slotIndent, fy + slotIndent, sw, fh - slotIndent * 2.0f, sw * 0.5f);
        // With a thumb size of 0 the path stays empty, so the fill and stroke at the end draw
        // nothing and only the track is visible.
        const float tw = fw - thumbIndent * 2.0f;
        if (thumbSize > 0)
            thumb.addRoundedRectangle (fx + thumbIndent, (float) thumbStart + thumbIndent, tw,
                                       (float) thumbSize - thumbIndent * 2.0f, tw * 0.5f);
        g.setGradientFill (juce::ColourGradient (track1, fx, 0.0f, track2, fx + fw * 0.7f, 0.0f, false));
    }
    else
    {
        const float sh = fh - slotIndent * 2.0f;
        slot.addRoundedRectangle (fx + slotIndent, fy + slotIndent, fw - slotIndent * 2.0f, sh, sh * 0.5f);
        const float th = fh - thumbIndent * 2.0f;
        if (thumbSize > 0)
            thumb.addRoundedRectangle ((float) thumbStart + thumbIndent, fy + thumbIndent,
                                       (float) thumbSize - thumbIndent * 2.0f, th, th * 0.5f);
        g.setGradientFill (juce::ColourGradient (track1, 0.0f, fy, track2, 0.0f, fy + fh * 0.7f, false));
    }
    g.fillPath (slot);

    // A second pass over the same slot shades its right or lower side, from clear at 60 percent of
    // the thickness to about 10 percent black at the edge. It has to come after the track fill and
    // before the thumb, or it would be hidden or would darken the thumb.
    if (vertical)
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, fx + fw * 0.6f, 0.0f,
                                                 juce::Colour (0x19000000), fx + fw, 0.0f, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, fy + fh * 0.6f,
                                                 juce::Colour (0x19000000), 0.0f, fy + fh, false));
    g.fillPath (slot);

    g.setColour (thumbColour);
    g.fillPath (thumb);
    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumb, juce::PathStrokeType (0.4f));
}

void ZnLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                          bool over, bool down)
{
    auto c = colour;
    // Pressed is tested first because a pressed button is normally also hovered. The cast picks
    // the byte overload of withAlpha, where 0xbf is 191 of 255, about 75 percent; a plain int
    // would be ambiguous between the byte and float versions.
    if (down)
        c = c.contrasting (0.2f);
    else if (over)
        c = c.withAlpha ((juce::uint8) 0xbf);
    g.setColour (c);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 1.0f);
}

juce::Font ZnLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font ("Verdana", buttonHeight <= 16 ? 12.0f : 15.0f, juce::Font::plain);
}

void ZnLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets neither outline nor bevel.
    if (! editor.isEnabled())
        return;
    // A read-only editor keeps the normal outline even with the focus, since nothing can be typed
    // into it.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.setOpacity (1.0f);
    g.drawRect (0, 0, width, height);
    auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withMultipliedAlpha (0.75f);
    g.setOpacity (1.0f);
    // The extra 2 in the height pushes the two outer lines of the bottom bevel below the editor,
    // where they are clipped, so the shading is fainter along the bottom than at the top.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
}

void ZnLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The check keeps findColour from being asked for an unregistered id, which asserts in JUCE;
    // black is the fallback.
    g.fillAll (isColourSpecified (juce::PopupMenu::backgroundColourId)
                   ? findColour (juce::PopupMenu::backgroundColourId)
                   : juce::Colours::black);
    g.setColour (juce::Colour (0xffd2d2d2));
    g.drawRect (0, 0, width, height, 1);
}

void ZnLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int&, int& idealHeight)
{
    // Separators get the same 15 pixels as text rows, and idealWidth keeps the value the caller
    // passed in.
    idealHeight = 15;
}

void ZnLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                  int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);

    const float x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;
    juce::Path p;
    // Two triangles point up and down from the middle of the button. In a 20 x 20 button at the
    // origin the upper one has its tip at y 5 and its base at y 9, the lower one its base at y 11
    // and its tip at y 15, which leaves a gap of 2.
    p.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    p.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (p);
}

juce::Label* ZnLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (juce::Font ("Helvetica", 8.5f, juce::Font::plain));
    // The text box is a child lying over the slider, so without its own copy of the tooltip
    // nothing would appear while the mouse is over the number.
    label->setTooltip (slider.getTooltip());
    // TextEditor colour ids are set on the label because a JUCE label hands its explicit colours
    // to the editor it opens.
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xcfffffff));
    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffeb9b0f));
    label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00b0ec));
    return label;
}

void ZnLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, juce::Font (13.0f), findColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Long text wraps at 400 pixels, with breaks chosen so that the lines come out at similar
    // lengths.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    layout.draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

void ZnLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                bool drawTitleTextOnLeft)
{
    // Nothing can be drawn in an empty bar, and going on would ask for a font of no height.
    if (w * h == 0)
        return;
    const bool isActive = window.isActiveWindow();
    const auto background = window.getBackgroundColour();
    g.fillAll (background);

    juce::Font font ((float) h * 0.65f, juce::Font::bold);
    g.setFont (font);

    int textW = font.getStringWidth (window.getName());
    int iconW = 0, iconH = 0;
    if (icon != nullptr)
    {
        iconH = (int) font.getHeight();
        // Scales the icon to the font height with its aspect ratio kept and adds 4 pixels of
        // space: a 32 x 32 icon at height 13 takes 13 + 4 = 17.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    textW = juce::jmin (titleSpaceW, textW + iconW);
    // Centres icon and title as one block over the whole window width, but not left of the title
    // space. With w 300 and a block of 100 it starts at 100; the next test pulls it back if its
    // right end would run into the buttons.
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;
    if (icon != nullptr)
    {
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
    }

    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (background.contrasting (isActive ? 0.7f : 0.4f));
    // The title starts at the left edge in a box 300 wide, whatever drawTitleTextOnLeft says, and
    // is shortened with an ellipsis if too long; textX places only the icon.
    g.drawText (window.getName(), 0, 0, 300, h, juce::Justification::centredLeft, true);
}

juce::Button* ZnLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // The window takes ownership of the returned button. Types other than close get the
    // framework's V3 button.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new FXClickButton (nullptr, BinaryDataCommon::temp_binary_data_503,
                                  BinaryDataCommon::temp_binary_data_503Size, false);
    return juce::LookAndFeel_V3::createDocumentWindowButton (buttonType);
}

void ZnLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                   int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                                   juce::Button* maximiseButton, juce::Button* closeButton, bool)
{
    // Places buttons from the right edge inwards. For a bar 300 wide and 24 high at x 0, w is 24 -
    // 3 = 21 and the gap 5, so close sits at 274, maximise at 248 and minimise at 227. A null
    // button takes no space, so the next one moves into its place.
    const int w = titleBarH - titleBarH / 8;
    int x = titleBarX + titleBarW - w - w / 4;
    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, titleBarY, w, titleBarH);
        x -= w + w / 4;
    }
    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds (x, titleBarY, w, titleBarH);
        x -= w;
    }
    if (minimiseButton != nullptr)
        minimiseButton->setBounds (x, titleBarY, w, titleBarH);
}

void ZnLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    // Borrows the scroll bar's background colour, so the header matches the bar beside the table.
    g.fillAll (isColourSpecified (juce::ScrollBar::backgroundColourId)
                   ? findColour (juce::ScrollBar::backgroundColourId)
                   : juce::Colours::black);
}

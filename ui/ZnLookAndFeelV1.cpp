/*
 * Paints popup menus, labels and slim scroll bars, and supplies fonts and layout for combo boxes
 * and sliders. Fonts come from ZnFontInfo records, and JUCE resolves them through
 * getTypefaceForFont, which tries the embedded faces first. For a menu, getIdealPopupMenuItemSize
 * measures a row and drawPopupMenuItem later paints it; both go through choosePopupItemText, so
 * the measured and the painted text stay in step. The tick image is fetched once in the
 * constructor and read on menu paints.
 */
#include "ui/ZnLookAndFeelV1.h"

#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

#include <typeinfo>

const ZnFontInfo ZnLookAndFeelV1::widgetFontInfo_ ("DINPro", "Regular", 16.0f);
const ZnFontInfo ZnLookAndFeelV1::tabFontInfo_ ("DizozAzuziTab", "Regular", 16.0f);

ZnLookAndFeelV1::ZnLookAndFeelV1()
{
    // A strip of two states stacked vertically: drawPopupMenuItem takes the upper half for an
    // unticked row and the lower half for a ticked one.
    tickImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_462,
                                                 BinaryDataCommon::temp_binary_data_462Size);

    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffeeeeee));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaae2f7));
    // Highlighted rows use this text colour too, since drawPopupMenuItem changes only the
    // background for them.
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::Label::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff006088));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffdcdcdc));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3c3c3c));
}

ZnLookAndFeelV1& ZnLookAndFeelV1::getDefault()
{
    static ZnLookAndFeelV1 instance;
    return instance;
}

// Recognises the menu texts that are translation keys and not finished wording. A new key must be
// added to this list, or the menu shows it untranslated; case does not matter.
bool ZnLookAndFeelV1::isPopupModeKey (const juce::String& text)
{
    static const char* const keys[] = { "kbMode", "instMode", "soloMode", "strMode", "glissMode",
                                        "lmSlide", "lmSample", "lmHp", "lmOff" };
    for (auto* k : keys)
        if (text.equalsIgnoreCase (k))
            return true;
    return false;
}

void ZnLookAndFeelV1::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int, int, int width, int height,
                                     bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
    {
        // Moves each channel 20 percent of the way to white and leaves alpha alone: the default
        // 0x3c is 60, and 255 - 0.8 x 195 = 99.
        auto lift = [] (juce::uint8 c) { return (juce::uint8) juce::roundToInt (255.0f - 0.8f * (255.0f - (float) c)); };
        thumb = juce::Colour (lift (thumb.getRed()), lift (thumb.getGreen()), lift (thumb.getBlue()), thumb.getAlpha());
    }
    g.setColour (thumb);
    // The thumb is 5 pixels thick and starts 5 pixels in from the bar's edge, whatever the bar's
    // thickness; only its position and length follow the arguments.
    if (vertical)
        g.fillRoundedRectangle (5.0f, (float) thumbStart, 5.0f, (float) thumbSize, 4.0f);
    else
        g.fillRoundedRectangle ((float) thumbStart, 5.0f, (float) thumbSize, 5.0f, 4.0f);
    juce::ignoreUnused (width, height);
}

void ZnLookAndFeelV1::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (isColourSpecified (juce::PopupMenu::backgroundColourId)
                   ? findColour (juce::PopupMenu::backgroundColourId)
                   : juce::Colours::black);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawRect (0, 0, width, height, 1);
}

// Sets font and text together, because a translated key needs a font that can show the translation
// and its width has to be measured in that same font.
void ZnLookAndFeelV1::choosePopupItemText (const juce::String& text, juce::Font& font, juce::String& shown)
{
    if (isPopupModeKey (text))
    {
        font = ZnLookAndFeelWhite::textCNFontInfo_.getFont();
        shown = juce::translate (text);
    }
    else
    {
        font = getPopupMenuFont();
        shown = text;
    }
}

void ZnLookAndFeelV1::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const juce::String& text, const juce::String&,
                                         const juce::Drawable* icon, const juce::Colour*)
{
    // A separator is just an empty row, with its height set by getIdealPopupMenuItemSize.
    if (isSeparator)
        return;

    auto r = area.reduced (1);
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }

    g.setColour (findColour (juce::PopupMenu::textColourId));
    // The reduced opacity stays in force for the tick image and the text below; an icon is drawn
    // with its own opacity of 1.
    if (! isActive)
        g.setOpacity (0.3f);

    juce::Font font;
    juce::String shown;
    choosePopupItemText (text, font, shown);
    // Limits the font to the row: 24 / 1.3 is about 18.5, so a 16 high font fits unchanged, while
    // a row of 18 would cut it to about 13.8.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The column for tick or icon grows with the row: a 24 high area leaves 22 after the
    // reduction, and 22 x 5 / 4 gives 27.
    const int leftIndent = juce::jmin (r.getWidth(), (r.getHeight() * 5) / 4);

    if (icon != nullptr)
    {
        // An icon takes the place of the tick image. For a ticked row it is moved up by half its
        // height, which brings its lower half into the row.
        const float dy = isTicked ? icon->getHeight() / 2.0f : 0.0f;
        icon->drawAt (g, (float) area.getX() + 1.0f, (float) area.getY() - 1.0f - dy, 1.0f);
    }
    else if (tickImage.isValid())
    {
        const int half = tickImage.getHeight() / 2;
        const int dx = area.getX() + 2;
        // A quarter of the strip is half of one state, so this centres the state in the row: with
        // a 32 high strip and a 22 high row at y 1, dy is 1 + 11 - 8 = 4.
        const int dy = r.getY() + r.getHeight() / 2 - tickImage.getHeight() / 4;
        g.drawImage (tickImage, dx, dy, tickImage.getWidth(), half,
                     0, isTicked ? half : 0, tickImage.getWidth(), half);
    }

    int textWidth = r.getWidth() - leftIndent;
    if (hasSubMenu)
    {
        // Takes 31 pixels off the text width so that the text doesn't run under the arrow, or less
        // if the row is too narrow. The image cache avoids decoding the arrow on every paint.
        const int arrowWidth = juce::jmin (textWidth, 31);
        auto arrow = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_535,
                                                      BinaryDataCommon::temp_binary_data_535Size);
        g.drawImageAt (arrow, r.getRight() - arrowWidth, area.getY() + r.getHeight() / 2 - 10);
        textWidth -= arrowWidth;
    }

    g.drawFittedText (shown, r.getX() + leftIndent, r.getY(), textWidth, r.getHeight(),
                      juce::Justification::centredLeft, 1);
}

juce::Font ZnLookAndFeelV1::getPopupMenuFont()
{
    return widgetFontInfo_.getFont();
}

void ZnLookAndFeelV1::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                 int& idealWidth, int& idealHeight)
{
    idealHeight = 24;
    if (isSeparator)
    {
        idealWidth = 150;
        return;
    }
    juce::Font font;
    juce::String shown;
    choosePopupItemText (text, font, shown);
    // Rounded up so that a fraction of a pixel isn't lost; the 44 has to cover the tick column, 27
    // wide in a 24 high row, and the margins.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (shown)) + 44;
}

juce::Font ZnLookAndFeelV1::getComboBoxFont (juce::ComboBox&)
{
    return widgetFontInfo_.getFont();
}

void ZnLookAndFeelV1::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Reads the runtime class name, which contains the plain name even where the compiler
    // decorates it. Renaming ZnComboBoxV1 would silently end the match and give its label a
    // visible area again.
    juce::String className = typeid (box).name();
    if (className.contains ("ZnComboBoxV1"))
        label.setBounds (0, 0, 0, 0);
    else
        label.setBounds (0, 0, box.getWidth() >= 60 ? box.getWidth() - 20 : box.getWidth(), box.getHeight());

    // Boxes at least 60 wide keep 20 pixels free on the right, so 100 leaves 80 for text, while a
    // box of 50 uses its full width. The two boxes named below get a smaller font.
    auto font = getComboBoxFont (box);
    if (box.getName() == "seqQuantizeBox" || box.getName() == "seqTimeSignatureBox")
        font.setHeight (14.0f);
    label.setFont (font);

    if (label.getJustificationType() != box.getJustificationType())
        label.setJustificationType (box.getJustificationType());
}

void ZnLookAndFeelV1::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;   // isEnabled covers the parents

    if (! label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        const auto font = label.getFont();
        g.setFont (font);
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // Allows as many lines as fit whole, but at least one: an area 40 high with a 16 high font
        // gives 2.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    g.drawRect (label.getLocalBounds());
}

juce::Font ZnLookAndFeelV1::getLabelFont (juce::Label&)
{
    return widgetFontInfo_.getFont();
}

juce::Slider::SliderLayout ZnLookAndFeelV1::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Other styles keep empty slider bounds, and the text box bounds are left empty for every
    // style.
    if (slider.getSliderStyle() == juce::Slider::LinearVertical)
        layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

juce::Typeface::Ptr ZnLookAndFeelV1::getTypefaceForFont (const juce::Font& font)
{
    // Tried before the system fonts, so an embedded face is found even when it isn't installed on
    // the machine.
    if (auto face = ZnFontInfo::findEmbeddedTypeface (font))
        return face;
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Font ZnLookAndFeelV1::getTextSliderFont()
{
    return widgetFontInfo_.getFont();
}

juce::Colour ZnLookAndFeelV1::getTextSliderColour()
{
    // The same grey the constructor sets for label and combo box text.
    return juce::Colour (0xffdcdcdc);
}

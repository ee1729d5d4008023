#pragma once

#include "ui/ZnFontInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark widget look. Panels are pictures on which widgets draw
    themselves from image strips, so this look mostly switches the framework's
    own drawing off and supplies fonts, colours, pop-up menus, scroll bars and
    label text. One process-wide instance (getDefault()); message thread
    only. */
class ZnLookAndFeelV1 : public juce::LookAndFeel_V3
{
public:
    ZnLookAndFeelV1();
    ~ZnLookAndFeelV1() override = default;

    /** The process-wide instance, built on first use (thread-safe), alive
        until process exit. */
    static ZnLookAndFeelV1& getDefault();

    /** ("DINPro", "Regular", 16): widget text. */
    static const ZnFontInfo widgetFontInfo_;
    /** ("DizozAzuziTab", "Regular", 16): the tablature view. */
    static const ZnFontInfo tabFontInfo_;

    /** True when text is one of the pop-up mode keys ("kbMode", "instMode",
        "soloMode", "strMode", "glissMode", "lmSlide", "lmSample", "lmHp",
        "lmOff"), compared ignoring case. Such items show their translation
        in the Chinese text font. */
    static bool isPopupModeKey (const juce::String& text);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 15; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override {}
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                     const juce::Image*, bool) override {}

    /** The embedded face for a font (ZnFontInfo::findEmbeddedTypeface): a
        catalogue family and style (e.g. juce::Font ("DINPro", "Medium", 16)),
        an embedded face's own name, else Liberation Sans. Takes effect where
        this look is the default look. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** The font of text sliders. */
    virtual juce::Font getTextSliderFont();
    /** The colour of text sliders. */
    virtual juce::Colour getTextSliderColour();

    /** The pop-up tick strip: 22 x 44, unticked frame above ticked. */
    const juce::Image& getTickImage() const noexcept { return tickImage; }

protected:
    /** The item font and the text drawn for a pop-up item. */
    void choosePopupItemText (const juce::String& text, juce::Font& font, juce::String& shown);

private:
    juce::Image tickImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnLookAndFeelV1)
};

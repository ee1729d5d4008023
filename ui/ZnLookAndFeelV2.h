#pragma once

#include "ui/ZnLookAndFeelV1.h"

/** The white dialog look: dialogs, top-level windows, message boxes, tables
    and settings pages. Changes the dark look's colours and fonts, draws
    speech-bubble tooltips and table headers, gives windows image title-bar
    buttons and turns every framework message box into a ZnAlertWindow.
    Texts follow the interface language (ZnLocalisedStrings::langType_ 1
    selects the Chinese font infos). One process-wide instance; message
    thread only. */
class ZnLookAndFeelWhite : public ZnLookAndFeelV1
{
public:
    ZnLookAndFeelWhite();
    ~ZnLookAndFeelWhite() override = default;

    /** The process-wide instance, built on first use (thread-safe). */
    static ZnLookAndFeelWhite& getDefault();

    static const ZnFontInfo textENFontInfo_;        // "Helvetica" Regular 12
    static const ZnFontInfo textCNFontInfo_;        // "FZHei-B01T" Regular 12
    static const ZnFontInfo titleENFontInfo_;       // "HelveticaNeue LT 67 MdCn" Regular 18
    static const ZnFontInfo titleCNFontInfo_;       // "FZDaHei-B02T" Regular 16
    static const ZnFontInfo smallTitleENFontInfo_;  // "Helvetica" Bold 12
    static const ZnFontInfo smallTitleCNFontInfo_;  // "FZDaHei-B02T" Regular 14
    static const ZnFontInfo textSliderFontInfo_;    // "DINPro" Medium 16
    static const juce::Colour textColour_;          // 0xff000000
    static const juce::Colour titleColour_;         // 0xff3c3c3c

    /** True when the chosen interface language is Chinese. */
    static bool isChinese();
    /** The body-text font info of the chosen language. */
    static const ZnFontInfo& textFontInfo();

    /** The tooltip text laid out centred-left, word-wrapped, in the body
        font of the chosen language and the given colour, with balanced line
        lengths at most 400 wide. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    /** 0..3: bit 0 when the last tooltip's mouse lay right of the centre of
        its area, bit 1 when below. Written by getTooltipBounds. */
    int getTooltipDirection() const noexcept { return tooltipDirection; }

    /** The closed bubble outline of a W x H tooltip whose tail points to the
        corner of the given direction. */
    static juce::Path makeTooltipBubble (int direction, float w, float h);

    //==============================================================================
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    int getAlertBoxWindowFlags() override { return 0; }
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) override {}
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void preparePopupMenuWindow (juce::Component&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePos,
                                           juce::Rectangle<int> area) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                        int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    juce::Font getTextSliderFont() override;
    juce::Colour getTextSliderColour() override;

private:
    int tooltipDirection = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnLookAndFeelWhite)
};

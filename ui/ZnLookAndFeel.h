/*
 * Declares the drawing, sizing and factory callbacks that JUCE invokes on the look of a component;
 * application code selects the look with setLookAndFeel and does not call them itself. The
 * constructor registers the colours, and the overrides use them during painting. A component
 * borrows the shared instance and does not own it, so it must drop the pointer before the instance
 * goes away.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The oldest dark look, used by the editable value label and the text
    editor it opens. Whatever it does not override is the framework's V3/V2
    drawing. One process-wide instance; message thread only. */
class ZnLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ZnLookAndFeel();
    ~ZnLookAndFeel() override = default;

    /** The process-wide instance, built on first use (thread-safe). */
    static ZnLookAndFeel& getDefault();

    /* V3 hides the arrow buttons; returning true makes the bar reserve room for them and call
       drawScrollbarButton. */
    bool areScrollbarButtonsVisible() override { return true; }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    /* Below the 15 pixel limit in drawScrollbar, so a bar of this width has no margin around its
       slot. */
    int getDefaultScrollbarWidth() override { return 12; }
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    /** Plain "Verdana", 12 for buttons up to 16 high, else 15. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    /* Returns a new label that the calling slider owns. */
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    /* Any of the three buttons may be null. They are placed at the right end, whatever the last
       argument says. */
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton,
                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;

private:
    /* Copying is disabled because components hold plain pointers to one particular look. */
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnLookAndFeel)
};

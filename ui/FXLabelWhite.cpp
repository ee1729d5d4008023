/*
 * Turns FXLabel into a black-on-white dialog label with its own editor layout; frame choice and
 * painting stay in the base class.
 */
#include "ui/FXLabelWhite.h"

#include "ui/ZnLookAndFeelV2.h"

FXLabelWhite::FXLabelWhite (juce::Label::Listener* listener, const char* imageData, int imageSize)
    : FXLabel (imageData, imageSize, {})
{
    if (listener != nullptr)
        addListener (listener);
    setColour (juce::Label::textColourId, juce::Colours::black);
    setFont (ZnLookAndFeelWhite::textENFontInfo_.getFont());
    // Replaces the look that the FXLabel constructor has just set; the FXLabel destructor clears
    // it.
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
}

void FXLabelWhite::editorShown (juce::TextEditor* editor)
{
    const auto font = getLookAndFeel().getLabelFont (*this);
    const int fontHeight = (int) font.getHeight();
    editor->setJustification (juce::Justification::centredLeft);
    editor->applyFontToAllText (font);
    editor->applyColourToAllText (juce::Colours::black);
    editor->setBorder (juce::BorderSize<int> (0));
    // With no border the top indent alone centres the line: a 14-pixel font in a 24-pixel editor
    // gets a left indent of 7 and a top indent of 5.
    editor->setIndents (fontHeight / 2, (editor->getHeight() - fontHeight) / 2);
}

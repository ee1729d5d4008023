/*
 * Shows a number with its prefix and suffix while keeping the bare value apart, so that editing
 * starts from the value alone. setText stores the value and composes the shown text; editorShown
 * puts the stored value into the new editor; Return or lost focus passes the editor to
 * editorValueChanged and then to the JUCE base class.
 */
#include "ui/ZnLabel.h"

#include "ui/ZnLookAndFeel.h"

ZnLabel::ZnLabel (juce::String suffixIn, const juce::String& text, const char* imageData, int imageSize)
    : juce::Label ({}, text), ZnImageControl (imageData, imageSize), suffix (suffixIn)
{
    setLookAndFeel (&ZnLookAndFeel::getDefault());
    setEditable (false, false, false);
    setFont (juce::Font ("Helvetica", 8.5f, juce::Font::plain));
    setJustificationType (juce::Justification::centred);
}

ZnLabel::~ZnLabel()
{
    // JUCE asserts when a look is destroyed while components still use it, so the label lets go of
    // the shared one here.
    setLookAndFeel (nullptr);
}

void ZnLabel::setText (const juce::String& text, juce::NotificationType notification)
{
    valueText = text;
    juce::Label::setText (prefix + valueText + suffix, notification);
}

void ZnLabel::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
    juce::Label::paint (g);
}

void ZnLabel::editorShown (juce::TextEditor* editor)
{
    editor->setLookAndFeel (&ZnLookAndFeel::getDefault());
    const bool withImage = image.isValid();
    // Set before setText below, because a JUCE editor applies its text colour to text inserted
    // afterwards.
    if (withImage)
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffd2d2d2));
    editor->setColour (juce::TextEditor::backgroundColourId, withImage ? juce::Colours::transparentWhite : juce::Colour (0xcfffffff));
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::outlineColourId, withImage ? juce::Colours::transparentWhite : juce::Colour (0xffeb9b0f));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, withImage ? juce::Colours::transparentWhite : juce::Colour (0xff00b0ec));
    editor->setText (valueText, false);
    editor->setInputRestrictions (0, "-0123456789.");
    editor->setHighlightedRegion ({ 0, valueText.length() });
}

void ZnLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Runs first because the base call commits the text and closes the editor.
    editorValueChanged (editor);
    juce::Label::textEditorReturnKeyPressed (editor);
}

void ZnLabel::textEditorFocusLost (juce::TextEditor& editor)
{
    editorValueChanged (editor);
    juce::Label::textEditorFocusLost (editor);
}

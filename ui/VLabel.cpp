/*
 * Prepares the text editor a label opens for typing a value, with the owner slider's font and
 * colour when there is an owner.
 */
#include "ui/VLabel.h"

#include "ui/ZnTextSlider.h"

VLabel::VLabel (ZnTextSlider* ownerIn) : juce::Label ({}, {}), owner (ownerIn)
{
}

void VLabel::editorShown (juce::TextEditor* editor)
{
    const auto font = owner != nullptr ? owner->textFont() : getFont();
    const auto colour = owner != nullptr ? owner->textColour() : juce::Colours::black;
    editor->setText (unit.isNotEmpty() ? getText() + " " + unit : getText(), false);
    // Limits typed characters only, so the unit's letters already in the text stay; 0 sets no
    // length limit.
    editor->setInputRestrictions (0, "-0123456789.");
    editor->setJustification (juce::Justification::centred);
    editor->applyFontToAllText (font);
    editor->applyColourToAllText (colour);
    editor->setColour (juce::TextEditor::textColourId, colour);
    editor->setBorder (juce::BorderSize<int> (0));
    const int fontHeight = (int) font.getHeight();
    // Centres the line vertically: font height 14 in a 20 pixel editor gives a top indent of 3.
    editor->setIndents (fontHeight / 2, (editor->getHeight() - fontHeight) / 2);
    editor->selectAll();
}

void VLabel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Emptied silently, then the editor closes with its contents discarded.
    setText ({}, juce::dontSendNotification);
    hideEditor (true);
}

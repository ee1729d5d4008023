#pragma once

#include "ui/ZnImageControl.h"

/** A value label showing prefix + value + suffix in the oldest look; when
    its owner makes it editable the editor edits the bare value, digits,
    minus and point only. Message thread only. */
class ZnLabel : public juce::Label, public ZnImageControl
{
public:
    ZnLabel (juce::String suffix, const juce::String& text, const char* imageData, int imageSize);
    ~ZnLabel() override;

    /** Keeps text as the value and shows prefix + text + suffix. */
    void setText (const juce::String& text, juce::NotificationType notification);

    void paint (juce::Graphics&) override;
    void editorShown (juce::TextEditor*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    /** Called before the editor's text is committed; does nothing here. */
    virtual void editorValueChanged (juce::TextEditor&) {}

    juce::String prefix;
    juce::String suffix;
    juce::String valueText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnLabel)
};

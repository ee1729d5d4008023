#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZnTextSlider;

/** The inline value editor of a ZnTextSlider: pre-filled with the value and
    its unit, digits, minus and point only; Escape cancels without a typed
    entry. Message thread only. */
class VLabel : public juce::Label
{
public:
    explicit VLabel (ZnTextSlider* owner);
    ~VLabel() override = default;

    void editorShown (juce::TextEditor*) override;
    void textEditorReturnKeyPressed (juce::TextEditor& e) override { juce::Label::textEditorReturnKeyPressed (e); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    ZnTextSlider* owner;
    juce::String unit;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLabel)
};

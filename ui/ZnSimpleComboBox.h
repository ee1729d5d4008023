#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box drawn from a strip chosen by hover and the open menu: three
    frames (normal, hover, open) or two halves shown only while hovered;
    other strips draw no image. Uses the dark widget look. Message thread. */
class ZnSimpleComboBox : public juce::ComboBox
{
public:
    ZnSimpleComboBox (juce::ComboBox::Listener* listener, const char* data, int size);
    ~ZnSimpleComboBox() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Image image;
    bool hovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSimpleComboBox)
};

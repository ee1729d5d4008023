#pragma once

#include "ui/ZnImageControl.h"

/** A label over a one- or three-frame strip (normal, hover, editing) in the
    dark widget look; other strips draw only the text. Message thread only. */
class FXLabel : public juce::Label, public ZnImageControl
{
public:
    FXLabel (const char* imageData, int imageSize, const juce::String& name);
    ~FXLabel() override;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics&) override;
    void editorShown (juce::TextEditor*) override;

    /** The frame painting shows: -1 for none (a strip of another height). */
    int frameToShow() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXLabel)
};

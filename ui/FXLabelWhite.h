#pragma once

#include "ui/FXLabel.h"

/** An FXLabel in the white dialog look, in the English text font whatever
    the language, black text. Message thread only. */
class FXLabelWhite : public FXLabel
{
public:
    FXLabelWhite (juce::Label::Listener* listener, const char* imageData, int imageSize);
    ~FXLabelWhite() override = default;

    void editorShown (juce::TextEditor*) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXLabelWhite)
};

#pragma once

#include "ui/PresetContent.h"

/** The browser body of the effect kinds (1-4): columns Name, LMTime,
    Author, Rat (stars), Cat; 820 x 420. The rows stay empty until the bar
    opens the window. Message thread only. */
class FXPresetContent : public PresetContent
{
public:
    FXPresetContent (juce::Component* window, XRDParameterList* list, PresetType kind, ZnPresetManager& manager);
    ~FXPresetContent() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPresetContent)
};

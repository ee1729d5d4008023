#pragma once

#include "ui/PresetSaveDialog.h"

/** The save dialog of the effect kinds (1-4): writes the effect's
    parameters with author and category (none chosen: "Rock"). Message
    thread only. */
class FXPresetSaveDialog : public PresetSaveDialog
{
public:
    FXPresetSaveDialog (juce::ChangeListener* listener, XRDParameterList* list, PresetType kind);
    ~FXPresetSaveDialog() override = default;

    bool savePreset (const juce::String& path) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPresetSaveDialog)
};

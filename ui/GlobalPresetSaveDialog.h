#pragma once

#include "ui/PresetSaveDialog.h"

/** The save dialog of global presets (kind 0): the base's fields plus a
    type box; writes the whole plug-in state with author, category (empty
    when none is chosen) and type. Message thread only. */
class GlobalPresetSaveDialog : public PresetSaveDialog
{
public:
    static constexpr int height = 342;
    /** The global preset types, in the order of the type boxes. */
    static const juce::StringArray typeStrings_;

    GlobalPresetSaveDialog (juce::ChangeListener* listener, XRDParameterList* list);
    ~GlobalPresetSaveDialog() override;

    bool savePreset (const juce::String& path) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<ZnSimpleComboBox> typeBox_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPresetSaveDialog)
};

#pragma once

#include "ui/PresetContent.h"

/** The browser body of global presets (kind 0): a type filter beside the
    category filter, columns Name, LMTime, Type, Cat, Author, Rat (stars);
    1320 x 420; the search also matches the type. Lists the root folder's
    presets as soon as it is built. Message thread only. */
class GlobalPresetContent : public PresetContent
{
public:
    GlobalPresetContent (juce::Component* window, XRDParameterList* list, ZnPresetManager& manager);
    ~GlobalPresetContent() override;

    void paint (juce::Graphics&) override;

    std::unique_ptr<ZnSimpleComboBox> typeFilter;

protected:
    bool passesFilters (const PresetInfo& info) const override;
    bool matchesSearch (const PresetInfo& info, const juce::String& search) const override;
    void layOutFilters (int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPresetContent)
};

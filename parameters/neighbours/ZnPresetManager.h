#pragma once

#include <juce_core/juce_core.h>

class ZnParameterList;

/** The preset kinds. */
enum PresetType : int
{
    PresetGlobal = 0, PresetComp = 1, PresetDelay = 2, PresetEQ = 3, PresetReverb = 4,
    PresetFxRack = 5, PresetTuning = 6, PresetChord = 7, PresetPattern = 8, PresetRiff = 9,
    PresetAmp = 10
};

/** Stand-in for one preset library, reduced to what the parameter list gives
    it when it is built. Message thread only. */
class ZnPresetManager
{
public:
    ZnPresetManager (ZnParameterList* list, const juce::String& author, const juce::String& folderWord,
                     const juce::String& wildcard, PresetType kind)
        : list_ (list), folderWord_ (folderWord), wildcard_ (wildcard), kind_ (kind),
          author_ (author), defaultAuthor_ (author) {}

    virtual ~ZnPresetManager() = default;

    ZnParameterList* list_;
    juce::String folderWord_;
    juce::String wildcard_;
    PresetType kind_;
    juce::String author_;
    juce::String defaultAuthor_;
    juce::String currentPresetName_;
    juce::String currentFolder_;
};

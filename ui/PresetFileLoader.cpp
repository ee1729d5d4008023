/*
 * Loads a preset file by the library's kind and reports the outcome to the user. load() only
 * applies the file and returns success; loadAndUse() wraps it, makes the preset current and shows
 * the warnings, whose texts come from the two functions at the end.
 */
#include "ui/PresetFileLoader.h"

#include "engine/ZnPluginExtAPI.h"
#include "parameters/LocalParameters.h"
#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPresetManager.h"
#include "ui/PresetDialogBoxes.h"

bool PresetFileLoader::load (ZnPresetManager& library, const juce::String& path, juce::String* refusedIR)
{
    // The cast also gives null for a library without a list, which counts as a failed load.
    auto* list = dynamic_cast<XRDParameterList*> (library.paramList);
    if (list == nullptr || path.isEmpty())
        return false;
    switch (library.kind)
    {
        case Compressor:
        case Echo:
        case EQ:
        case Reverb:
            // Only this branch can fill refusedIR.
            return XRDPresetBinding::loadFXPreset (*list, path, library.kind, refusedIR);
        case Global:
            // The processor applies a state between two blocks; without one
            // (tools) the list takes it directly.
            if (list->api_ != nullptr)
                return list->api_->loadStateFromFile (path);
            return XRDPresetBinding::loadGlobalPreset (library, path);
        default:
            return false;
    }
}

bool PresetFileLoader::loadAndUse (ZnPresetManager& library, const juce::String& path)
{
    juce::String refusedIR;
    if (! load (library, path, &refusedIR))
    {
        ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteAlert ("Warning", failedText (path)), {});
        return false;
    }
    // Reached only after a successful load, so a failed one keeps the current preset. A refused
    // impulse response still counts as success and just adds a warning.
    library.usePreset (path, true);
    if (refusedIR.isNotEmpty())
        ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteAlert ("Warning", refusedIRText (path, refusedIR)), {});
    return true;
}

juce::String PresetFileLoader::refusedIRText (const juce::String& path, const juce::String& refusal)
{
    // Takes the name from any path text, even one that is not absolute.
    return "The preset \"" + juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension()
         + "\" was loaded without its impulse response, which was refused: " + refusal
         + ". The reverb keeps the response it had.";
}

juce::String PresetFileLoader::failedText (const juce::String& path)
{
    return "The preset \"" + juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension()
         + "\" could not be loaded: the file is missing or is not a preset of this kind. Nothing was changed.";
}

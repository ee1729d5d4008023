#pragma once

#include <juce_core/juce_core.h>

class ZnPresetManager;

/** Applies a preset file of a library's kind: an effect preset (kinds 1-4)
    to its parameters, a global preset (kind 0) as the plug-in state through
    the processor, so that it lands whole between two audio blocks. Other
    kinds load nothing. The library's current preset is not changed here.
    Message thread. */
struct PresetFileLoader
{
    /** True when the file was applied; false, with nothing changed, when the
        library has no parameter list or the file is refused. A reverb preset
        whose impulse-response file is refused is applied without it, and
        refusedIR (when given) says why. */
    static bool load (ZnPresetManager& library, const juce::String& path, juce::String* refusedIR = nullptr);

    /** load, then on success makes the file the library's current preset
        (which tells its browser). On failure nothing changes and the user is
        told which file was refused (a white alert through the dialog
        service). A reverb preset applied without its refused impulse-response
        file is made current, and the user is told (a white alert). */
    static bool loadAndUse (ZnPresetManager& library, const juce::String& path);

    /** The alert's text for a preset at path loaded without the impulse
        response the reverb refused for the reason given. */
    static juce::String refusedIRText (const juce::String& path, const juce::String& refusal);

    /** The alert's text for a refused file at path. */
    static juce::String failedText (const juce::String& path);
};

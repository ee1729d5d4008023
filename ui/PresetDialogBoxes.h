#pragma once

#include "foundation/ZnDialogService.h"

/** The boxes the preset windows show through the dialog service: the
    system's box titled "Olvar Sound" (name errors, refused folders) and
    the white alert and Yes/No question. Message thread. */
struct PresetDialogBoxes
{
    static constexpr const char* systemTitle = "Olvar Sound";

    /** The system's information box titled "Olvar Sound". */
    static void showSystemBox (const juce::String& text);
    /** A white box without icon and with one button. */
    static ZnDialogService::MessageBox whiteAlert (const juce::String& title, const juce::String& text);
    /** A white box without icon, buttons "Yes" (answer 1) and "No" (answer 0). */
    static ZnDialogService::MessageBox whiteQuestion (const juce::String& title, const juce::String& text);
};

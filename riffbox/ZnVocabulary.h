#pragma once

#include <juce_core/juce_core.h>

/** The program's shared musical vocabulary: one constant copy for the whole
    program, built when the library loads and never changed. */

/** The twelve pitch-class names, sharps only; index 0 is C. */
inline const juce::StringArray NOTE_NAMES { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

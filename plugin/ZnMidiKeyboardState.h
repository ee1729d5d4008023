#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The keyboard state shared by the audio callback and the on-screen
    keyboard: the framework's state, polymorphic, with nothing of its own. */
class ZnMidiKeyboardState : public juce::MidiKeyboardState
{
public:
    ZnMidiKeyboardState() = default;
    virtual ~ZnMidiKeyboardState() = default;
};

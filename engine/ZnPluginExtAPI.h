#pragma once

#include <juce_core/juce_core.h>

class ZnAutomationControl;

namespace juce { class MidiKeyboardState; }

/** The processor's interface to the rest of the program: parameter changes,
    the keyboard state, the instrument folder, state files, audio suspension
    and the host tempo. The processor overrides every operation; the bodies
    here serve small test fakes that need only a few of them. */
class ZnPluginExtAPI
{
public:
    virtual ~ZnPluginExtAPI() = default;

    /** Sets a parameter from the screen, then marks its other controls.
        Message thread. */
    virtual void setParameterFromGUI (int id, float value, ZnAutomationControl* sender) = 0;

    /** Sets parameter `id` to `value` (natural units) from the audio thread;
        the host learns of the change. Real-time safe. */
    virtual void setParameterFromAudio (int id, float value) = 0;

    /** True while the host renders offline (not in real time). Audio thread;
        must be lock-free. */
    virtual bool isHostNonRealtime() const { return false; }

    /** The on-screen keyboard's display state: message thread only (the
        audio callback reaches it through note queues). */
    virtual juce::MidiKeyboardState* getKeyboardState() { return nullptr; }

    /** Changes the instrument folder and reloads; true when a reload started.
        Message thread. */
    virtual bool setInstDir (juce::String /*folder*/) { return false; }

    /** Writes the current plug-in state to a state file. Message thread. */
    virtual void saveStateToFile (juce::String /*path*/) {}

    /** Restores the plug-in state from a state file; true when applied.
        Message thread. */
    virtual bool loadStateFromFile (juce::String /*path*/) { return false; }

    /** Suspends (true) or resumes (false) audio processing; waits for a
        running audio callback to end. Never on the audio thread. */
    virtual void suspendAudioIO (bool /*suspend*/) {}

    /** Passes a host tempo and time-signature denominator to the tempo users.
        Audio thread. */
    virtual void updateBpm (double /*bpm*/, int /*denominator*/) {}
};

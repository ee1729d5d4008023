#pragma once

class ZnAutomationControl;

/** The processor's interface to the rest of the program. The operations the
    control module and the parameter list use so far; the processor adds the
    rest. */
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
};

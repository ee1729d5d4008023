#pragma once

/** The processor's interface to the rest of the program. Only the operation
    the control module uses is declared here; the processor adds the rest. */
class ZnPluginExtAPI
{
public:
    virtual ~ZnPluginExtAPI() = default;

    /** Sets parameter `id` to `value` (natural units) from the audio thread;
        the host learns of the change. Real-time safe. */
    virtual void setParameterFromAudio (int id, float value) = 0;
};

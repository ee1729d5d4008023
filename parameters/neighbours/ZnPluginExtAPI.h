#pragma once

class ZnAutomationControl;

/** Stand-in for the processor's interface to the rest of the program, reduced
    to what the parameter list uses. The object behind it is the plug-in's
    juce::AudioProcessor. */
class ZnPluginExtAPI
{
public:
    virtual ~ZnPluginExtAPI() = default;

    /** Sets a parameter from the screen, then marks its other controls. */
    virtual void setParameterFromGUI (int id, float value, ZnAutomationControl* sender) = 0;
    /** Sets a parameter from the audio thread, then marks its controls while
        an editor exists. */
    virtual void setParameterFromAudio (int id, float value) = 0;
};

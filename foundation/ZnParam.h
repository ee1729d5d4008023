#pragma once

#include "foundation/ParamControlsBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

class ZnParameterList;

/** One parameter of the instrument: its definition (name, range, default,
    tooltip, host-visible and resettable flags), the host parameter through
    which the host sees it and the registry of the on-screen controls bound
    to it (made by the factory that the control layer sets). The current
    value lives in the kind (ZnParamFloat, ZnParamFloatLog, ZnParamInt,
    ZnParamBool), always in the parameter's own units, never normalised.

    Parameters are plain members of their list and live as long as it. The
    definition is written once on the constructing thread and read-only
    afterwards; the value, the two reporting flags and the gesture flag are
    atomics, so any thread may set or read a value without a lock.
*/
class ZnParam
{
public:
    /** The values of kind_. */
    enum Kind : int { kindFloat = 0, kindFloatLog = 1, kindInt = 2, kindBool = 3 };

    virtual ~ZnParam();

    /** Turns a normalised number (0 to 1) into a value in the parameter's
        units: through the host parameter's own mapping when it exists, else
        linearly over the range (see each kind). Any thread; no allocation. */
    virtual float convertFromNormValue (float normalised) = 0;

    /** Makes an empty registry of on-screen controls. */
    using ControlsFactory = std::unique_ptr<ParamControlsBase> (*)();

    /** Sets the factory that assignParam makes each parameter's control
        registry with. The layer that binds on-screen controls sets it (always
        the same one) before it defines parameters; until then parameters get
        no registry (null). Any thread; lock-free. */
    static void setControlsFactory (ControlsFactory factory) noexcept;

    /** Defines the parameter: name, id, range, default and tooltip; enters it
        in the id table at id; takes the resettable flag, clears the reporting
        flags and gives it a new, empty control registry from the factory (the
        previous one is deleted). Leaves hostVisible_, owner_, valueCallback_,
        the host parameter and the value as they are. id must lie in 0..353.
        Constructing thread only. */
    void assignParam (juce::String name, int id, float min, float max, float defaultValue,
                      juce::String tooltip, ZnParam** table, bool resettable);

    /** Stores v through the kind's value setter (reporting it to the host as
        setParamValue does). Any thread; no allocation. */
    void setValueAsFloat (float v) noexcept;

    /** The stored value as a float: Float and Log their value, Int the whole
        number, Bool 1 or 0. Any thread. */
    float getValueAsFloat() const noexcept;

    /** Stores the host parameter that publishes this parameter (owned by the
        processor) in hostParameter_ and in the kind's hostAdapter_. Must be a
        juce::AudioParameterFloat for Float and Log, juce::AudioParameterInt for
        Int and juce::AudioParameterBool for Bool. Message thread, once. */
    virtual void attachHostParameter (juce::RangedAudioParameter* parameter) = 0;

    /** Sends the host parameter's current normalised value to its listeners
        (the host, which may record it as an edit). Takes the framework's
        listener locks: never on the audio thread. Does nothing without a
        host parameter. */
    void notifyHostListeners();

    juce::String name_;
    float min_ = 0.0f;
    float max_ = 0.0f;
    float default_ = 0.0f;
    juce::String tooltip_;
    std::atomic<bool> programSetting_ { false };
    std::atomic<bool> hostSetting_ { false };
    ZnParameterList* owner_ = nullptr;
    int id_ = 0;
    bool hostVisible_ = false;
    bool resettable_ = false;
    std::atomic<bool> gestureOpen_ { false };
    juce::RangedAudioParameter* hostParameter_ = nullptr;
    std::unique_ptr<ParamControlsBase> controls_;
    std::function<void (int, float)> valueCallback_;
    int kind_ = kindFloat;

protected:
    explicit ZnParam (int kind);

    /** Pushes a normalised value to the host parameter: setValue at once
        (lock-free), then the value-changed message to its listeners, at once
        unless the owning list defers it (ZnParameterList::
        deferHostNotification: a change made on the audio thread). */
    void pushToHost (float normalised);

    JUCE_DECLARE_NON_COPYABLE (ZnParam)
};

#pragma once

#include "foundation/ZnParam.h"
#include "foundation/ZnParamBool.h"
#include "foundation/ZnParamFloat.h"
#include "foundation/ZnParamFloatLog.h"
#include "foundation/ZnParamInt.h"
#include "foundation/ParamControlsBase.h"

#include <array>
#include <atomic>
#include <memory>

class ZnAutomationControl;

/** The parameter list as the rest of the program sees it: 354 parameters
    reached by id, the instance's host timing and transport values, the MIDI
    controller map and the list-wide registry of range-bound controls (made
    by the layer that binds on-screen controls; ZnAutomationControl is only
    the type of a mark's sender here).

    Members are public and plain or atomic: the fields that the audio thread
    reads (timing, transport, controller map, learn target) are atomics read
    and written whole, relaxed. */
class ZnParameterList
{
public:
    static constexpr int numParameters = 354;
    /** Controller slots: 0 note-on velocity, 1 note-off velocity, 2 channel
        pressure, 3 pitch bend, 4 + n control change n. */
    static constexpr int numControllerSlots = 132;

    /** rangeControls becomes multiControls_; null leaves the list without
        range-bound controls. */
    explicit ZnParameterList (std::unique_ptr<ParamControlsBase> rangeControls);
    virtual ~ZnParameterList();

    /** Sets a parameter to value in its own units; ids outside 0..353 change
        nothing. Any thread. */
    virtual void setParameter (int id, float value) = 0;
    /** The value of a parameter in its own units; 0 for ids outside 0..353. */
    virtual float getParameter (int id) = 0;
    virtual void initParams (juce::AudioProcessor& processor) = 0;
    virtual void initParamsThatNeedSR() = 0;
    virtual void beginParameterChangeGesture (int id) = 0;
    virtual void endParameterChangeGesture (int id) = 0;

    /** Asked on the thread that just changed parameter id's host value:
        true when the list takes over telling the host's listeners (later, on
        the message thread), false when the caller tells them at once (this
        base answers false). Lock-free, allocation-free. */
    virtual bool deferHostNotification (int id) noexcept
    {
        juce::ignoreUnused (id);
        return false;
    }

    /** The parameter with that id, or null outside 0..353. */
    ZnParam* getParam (int id) const noexcept
    {
        return static_cast<unsigned> (id) < static_cast<unsigned> (numParameters) ? idTable_[(size_t) id] : nullptr;
    }

    /** Marks parameter id for refresh: its own controls but sender, then the
        range-bound controls whose range holds id but sender. Any thread;
        lock-free, no allocation. Ids outside 0..353 mark nothing. */
    void markForRefresh (int id, ZnAutomationControl* sender) noexcept;

    /** The poll: update() every marked control, parameters 0..353 in order,
        then the range-bound ones. Message thread, only while an editor
        exists. */
    void checkControlUpdates();

    std::atomic<int> preparedState_ { 0 };
    std::atomic<bool> loading_ { false };
    std::atomic<double> hostBpm_ { 120.0 };
    std::atomic<int> timeSigDenominator_ { 4 };
    std::atomic<double> sampleRate_ { 44100.0 };
    std::atomic<double> secondsPerSample_ { 1.0 / 44100.0 };
    /** Quarter notes per sample. Written and read on the audio thread only:
        the riff and tab clocks keep its address. */
    double qnIncrement_ = 2.0 / 44100.0;
    std::atomic<double> beatsPerSecond_ { 2.0 };
    std::atomic<double> beatsPerMs_ { 0.002 };
    std::atomic<bool> hostPlaying_ { false };
    std::atomic<double> hostPosition_ { 0.0 };
    std::unique_ptr<ParamControlsBase> multiControls_;
    std::array<ZnParam*, numParameters> idTable_ {};
    std::array<std::atomic<int>, numControllerSlots> controllerMap_;
    std::atomic<int> learnTarget_ { -1 };
    juce::String defaultAuthor_;

private:
    JUCE_DECLARE_NON_COPYABLE (ZnParameterList)
};

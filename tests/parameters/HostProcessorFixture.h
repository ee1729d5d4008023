#pragma once

#include "ParameterListFixture.h"
#include "parameters/ZnAutomationControlV1.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A plain processor holding a real parameter list that has published its
    host parameters (initParams), as the plug-in's processor does. */
struct HostProcessorFixture : juce::AudioProcessor
{
    HostProcessorFixture()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        fixture.list->initParams (*this);
    }

    XRDParameterList& list() { return *fixture.list; }

    /** The host parameter of parameter id (null when not published). */
    juce::RangedAudioParameter* host (int id) { return list().getParam (id)->hostParameter_; }

    const juce::String getName() const override { return "HostProcessorFixture"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    ParameterListFixture fixture;
};

/** Records every dispatch that a host change causes, then runs it. */
struct DispatchRecorder
{
    explicit DispatchRecorder (XRDParameterList& list)
    {
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
        {
            auto* param = list.getParam (id);
            param->valueCallback_ = [this, &list] (int changed, float value)
            {
                calls.push_back ({ changed, value });
                list.doSetParameter (changed, value);
            };
        }
    }

    std::vector<std::pair<int, float>> calls;
};

/** A control that only records being marked. */
struct MarkedControl : ZnAutomationControl
{
    MarkedControl (ZnParameterList* list, int id) : ZnAutomationControl (list, id, nullptr) {}
    void update() override {}
};

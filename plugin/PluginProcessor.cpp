#include "plugin/PluginProcessor.h"

#include "engine/ZnUtility.h"
#include "plugin/ZnLocalisedStrings.h"
#include "plugin/ZnSettingValues.h"

#include <iostream>

Qel2AudioProcessor::BusesProperties Qel2AudioProcessor::makeBuses()
{
    // Hosts rely on the main output being active, so "Output" starts on.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

Qel2AudioProcessor::Qel2AudioProcessor()
    : juce::AudioProcessor (makeBuses())
{
    ZnLocalisedStrings::chooseLanguage ("English");
    bufSize = ZnSettingValues::bufSize();

    std::cout << "processor const" << std::endl;
    ZnUtility::initPowerOf2();
    ++ZnUtility::instanceCount;
}

Qel2AudioProcessor::~Qel2AudioProcessor()
{
    std::cout << "processor dest" << std::endl;
    --ZnUtility::instanceCount;
}

void Qel2AudioProcessor::prepareToPlay (double, int) {}

void Qel2AudioProcessor::releaseResources() {}

bool Qel2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    return out == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::disabled() || in == juce::AudioChannelSet::stereo());
}

void Qel2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

void Qel2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void Qel2AudioProcessor::setStateInformation (const void*, int) {}

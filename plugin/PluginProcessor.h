#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The VST3 processor the host builds, prepares and calls for every block.

    Stereo "Input" (off by default) and stereo "Output" (on by default), MIDI
    in and out. At this stage it reads its settings and folders, chooses the
    language and answers the host; the engine renders nothing yet, so the
    output is silence. */
class Qel2AudioProcessor : public juce::AudioProcessor
{
public:
    Qel2AudioProcessor();
    ~Qel2AudioProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override { return "Torvell"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** "BufSize" as read at construction (working range applied). */
    int getBufSize() const noexcept { return bufSize; }

private:
    static BusesProperties makeBuses();

    int bufSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Qel2AudioProcessor)
};

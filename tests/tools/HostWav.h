#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Reads a WAV file that torvell-host wrote into buffer (every channel, every
    sample); false when it cannot be read. Test thread. */
inline bool readHostWav (const juce::File& file, juce::AudioBuffer<float>& buffer)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return false;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
}

/** Every channel of a WAV file that torvell-host wrote summed to one, and the
    file's rate; empty when it cannot be read. Test thread. */
inline std::vector<float> readHostWavMono (const juce::File& file, double& rate)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<float> mono ((size_t) buffer.getNumSamples(), 0.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            mono[(size_t) i] += buffer.getSample (c, i);
    return mono;
}

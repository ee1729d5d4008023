#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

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

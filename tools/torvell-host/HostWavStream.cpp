/*
 * Passes float blocks to a WAV writer on a temporary file; the first failed write stops all later
 * ones, and finish moves the file to the target only after closing the writer.
 */
#include "HostWavStream.h"

HostWavStream::HostWavStream (const juce::File& target, double rate, int channelsIn)
    : temporary (target), channels (channelsIn)
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), bufferBytes);
    if (! stream->openedOk())
        return;
    juce::WavAudioFormat wav;
    // On null the stream stays with its unique_ptr, which closes it, and isOpen stays false.
    writer.reset (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 32, {}, 0));
    if (writer != nullptr)
        stream.release();   // the writer owns it now
}

HostWavStream::~HostWavStream() = default;

void HostWavStream::write (const juce::AudioBuffer<float>& audio, int frames)
{
    if (writer == nullptr || failed || frames <= 0)
        return;
    if (audio.getNumChannels() < channels || ! writer->writeFromAudioSampleBuffer (audio, 0, frames))
        failed = true;
}

bool HostWavStream::finish()
{
    if (writer == nullptr || failed)
        return false;
    // The writer completes the header and flushes the buffer when it closes.
    writer.reset();
    return temporary.overwriteTargetFileWithTemporary();
}

// torvell-host's output written block by block as the render goes: the same
// bytes and levels as the whole output taken at once, and nothing left under
// the target's name when the file cannot be completed.
#include "TestSupport.h"
#include "HostLevels.h"
#include "HostWavStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;

/** A deterministic signal with a different shape on each channel. */
juce::AudioBuffer<float> signal (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.8f * std::sin (0.01f * (float) (i + 1) * (float) (c + 1)) + 1.0e-7f * (float) (i % 13));
    return audio;
}

/** The WAV bytes of the whole buffer written at once by the framework's writer. */
juce::MemoryBlock wholeAtOnce (const juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream, rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer == nullptr)
        {
            delete stream;
            return bytes;
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}

/** Frames [start, start + frames) of audio copied into a block of blockChannels channels (extra ones noise). */
juce::AudioBuffer<float> blockOf (const juce::AudioBuffer<float>& audio, int start, int frames, int blockChannels)
{
    juce::AudioBuffer<float> block (blockChannels, std::max (frames, 1));
    for (int c = 0; c < blockChannels; ++c)
        for (int i = 0; i < frames; ++i)
            block.setSample (c, i, c < audio.getNumChannels() ? audio.getSample (c, start + i) : 0.5f);
    return block;
}
} // namespace

TEST (HostWavStream, BlocksGiveTheBytesOfTheWholeOutput)
{
    struct Case { int channels, frames, block, blockChannels; };
    const Case cases[] {
        { 2, 0, 512, 2 },      // an empty render: a header only
        { 2, 1, 512, 2 },      // shorter than a block
        { 2, 1000, 512, 2 },   // a last block that is not full
        { 2, 4096, 512, 2 },   // whole blocks only
        { 1, 777, 7, 1 },      // mono, odd blocks
        { 2, 3000, 1, 2 },     // one frame a block
        { 2, 2049, 256, 4 },   // a block with more channels than the file
        { 2, 600000, 4096, 2 } // past the file buffer's size
    };
    for (const auto& c : cases)
    {
        ScopedTempDir dir;
        const auto target = dir.get().getChildFile ("out.wav");
        const auto audio = signal (c.channels, c.frames);
        HostWavStream wav (target, rate, c.channels);
        ASSERT_TRUE (wav.isOpen());
        for (int start = 0; start < c.frames; start += c.block)
        {
            const int n = std::min (c.block, c.frames - start);
            wav.write (blockOf (audio, start, n, c.blockChannels), n);
        }
        EXPECT_FALSE (target.exists()) << "the target appears only when the file is complete";
        ASSERT_TRUE (wav.finish());
        juce::MemoryBlock written;
        ASSERT_TRUE (target.loadFileAsData (written));
        EXPECT_TRUE (written == wholeAtOnce (audio)) << c.channels << " channels, " << c.frames << " frames in blocks of " << c.block;
        EXPECT_EQ (dir.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
    }
}

TEST (HostWavStream, NothingLandsUnderTheTargetWhenTheFileIsNotCompleted)
{
    ScopedTempDir dir;
    const auto audio = signal (2, 100);

    // A folder that does not exist: refused at once, and later writes are harmless.
    HostWavStream missing (dir.get().getChildFile ("no/such/folder/out.wav"), rate, 2);
    EXPECT_FALSE (missing.isOpen());
    missing.write (audio, 100);
    EXPECT_FALSE (missing.finish());
    EXPECT_FALSE (dir.get().getChildFile ("no").exists());

    // A block with fewer channels than the file fails the file.
    const auto tooNarrow = dir.get().getChildFile ("narrow.wav");
    {
        HostWavStream wav (tooNarrow, rate, 2);
        wav.write (signal (1, 100), 100);
        EXPECT_FALSE (wav.finish());
    }
    EXPECT_FALSE (tooNarrow.exists());

    // A stream given up before finish (a render that failed) leaves an
    // existing target as it was and no temporary file.
    const auto existing = dir.get().getChildFile ("existing.wav");
    ASSERT_TRUE (existing.replaceWithText ("an older render"));
    {
        HostWavStream wav (existing, rate, 2);
        ASSERT_TRUE (wav.isOpen());
        wav.write (audio, 100);
    }
    EXPECT_EQ (existing.loadFileAsString(), "an older render");
    EXPECT_EQ (dir.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (HostLevels, BlocksGiveTheFiguresOfTheWholeOutput)
{
    auto audio = signal (2, 5000);
    audio.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 4000, std::numeric_limits<float>::infinity());
    audio.setSample (1, 3999, -0.95f);   // the peak, on the second channel, negative

    HostLevels whole (2);
    whole.add (audio, audio.getNumSamples());
    EXPECT_EQ (whole.getNonFinite(), 2);
    EXPECT_DOUBLE_EQ (whole.getPeak(), 0.95f);
    double sum = 0.0;
    int finite = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (const double s = audio.getSample (c, i); std::isfinite (s))
            {
                sum += s * s;
                ++finite;
            }
    EXPECT_NEAR (whole.getRms(), std::sqrt (sum / finite), 1.0e-12);

    for (const int blockSize : { 1, 7, 512, 4999 })
    {
        HostLevels blocks (2);
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, audio.getNumSamples() - start);
            blocks.add (blockOf (audio, start, n, 3), n);   // a third channel that is not counted
        }
        EXPECT_EQ (blocks.getPeak(), whole.getPeak()) << blockSize;
        EXPECT_EQ (blocks.getRms(), whole.getRms()) << blockSize;
        EXPECT_EQ (blocks.getNonFinite(), whole.getNonFinite()) << blockSize;
    }

    EXPECT_EQ (HostLevels (2).getRms(), 0.0);   // nothing rendered
}

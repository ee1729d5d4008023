// Writes the reverb's four built-in impulse responses as stereo 24-bit 44.1 kHz WAV files.
#include "ImpulseResponseSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
void usage()
{
    std::cout << "usage: torvell-ir-generator --out FOLDER\n"
                 "Writes Room.wav, SmallHall.wav, Hall.wav and LargeHall.wav (stereo, 24-bit, 44100 Hz)\n"
                 "and IRStamp.h (a checksum of the images for the build).\n";
}
} // namespace

// Returns 2 for a bad command line and 1 for a failed file operation, stopping at the first
// failure. Images finished before a failure stay replaced while IRStamp.h keeps its earlier
// content, because the stamp is written last.
int main (int argc, char** argv)
{
    juce::String folder;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--help" || arg == "-h")
        {
            usage();
            return 0;
        }
        // Taking the folder advances i past it, so it is not read as an option; a repeated --out
        // replaces the earlier folder.
        if (arg == "--out" && i + 1 < argc)
            folder = argv[++i];
        else
        {
            std::cerr << "error: unknown argument " << arg << "\n";
            return 2;
        }
    }
    if (folder.isEmpty())
    {
        std::cerr << "error: --out FOLDER is required\n";
        return 2;
    }
    // A relative folder is resolved against the working directory, an absolute one is taken as
    // given. A folder that already exists counts as success.
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    if (! dir.createDirectory())
    {
        std::cerr << "error: cannot create " << dir.getFullPathName() << "\n";
        return 1;
    }
    juce::WavAudioFormat wav;
    // Carried through all four images without a reset, so the result depends on their order as
    // well as their bytes. The unsigned multiplication wraps modulo 2^64.
    juce::uint64 checksum = 1469598103934665603ull;
    for (const auto& spec : ImpulseResponseSynth::builtIn)
    {
        const auto ir = ImpulseResponseSynth::render (spec);
        const juce::File target = dir.getChildFile (spec.fileName);
        // The image is built beside its target and moved over it once complete, so a failed write
        // leaves the earlier image in place.
        const juce::File temp = target.getSiblingFile (target.getFileName() + ".tmp");
        {
            std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (temp);
            if (! static_cast<juce::FileOutputStream*> (stream.get())->openedOk())
            {
                std::cerr << "error: cannot write " << temp.getFullPathName() << "\n";
                return 1;
            }
            // JUCE opens an existing file for appending; without the rewind and truncation, a
            // temporary file left by a stopped run would stay in front of the new data.
            static_cast<juce::FileOutputStream*> (stream.get())->setPosition (0);
            static_cast<juce::FileOutputStream*> (stream.get())->truncate();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
            if (writer == nullptr)
            {
                std::cerr << "error: cannot write " << temp.getFullPathName() << "\n";
                return 1;
            }
            // Ownership passes only on success: when no writer was made, the unique_ptr still
            // deletes the stream. Leaving this block destroys the writer, which completes the WAV
            // header and closes the file before it is moved.
            stream.release(); // the writer owns it now
            if (! writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples()))
            {
                std::cerr << "error: cannot write " << temp.getFullPathName() << "\n";
                return 1;
            }
        }
        if (! temp.moveFileTo (target))
        {
            std::cerr << "error: cannot replace " << target.getFullPathName() << "\n";
            return 1;
        }
        // The bytes are read back from the finished file, so the checksum covers the WAV header as
        // well as the samples.
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        for (size_t i = 0; i < bytes.getSize(); ++i)
            checksum = (checksum ^ (juce::uint8) bytes[i]) * 1099511628211ull;
    }
    const juce::File stamp = dir.getChildFile ("IRStamp.h");
    const juce::String text = "#define TORVELL_IR_STAMP \"" + juce::String::toHexString ((juce::int64) checksum) + "\"\n";
    if (! stamp.replaceWithText (text))
    {
        std::cerr << "error: cannot write " << stamp.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}

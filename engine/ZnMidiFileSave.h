#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** Writes a standard MIDI file of one track the safe way: into a hidden
    temporary file beside the target, flushed and checked, then renamed over
    the target. A failed write leaves an earlier file untouched and answers
    false. Allocates and touches files: never on the audio thread. */
struct ZnMidiFileSave
{
    static bool write (const juce::MidiMessageSequence& track, int ticksPerQuarter, const juce::File& target,
                       int midiFileType = 1)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);
        file.addTrack (track);

        juce::MemoryOutputStream bytes;
        if (! file.writeTo (bytes, midiFileType))
            return false;

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        {
            juce::FileOutputStream out (temp.getFile());
            if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
                return false;
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        // A write cut short (a full disk, a size limit) is not an error of the
        // stream's status: the file's size tells.
        if (temp.getFile().getSize() != (juce::int64) bytes.getDataSize())
            return false;
        return temp.overwriteTargetFileWithTemporary();
    }
};

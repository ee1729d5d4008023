// tabdump: reads a Guitar Pro 3, 4 or 5 file and prints, per track, its
// strings and the notes of its first voice (tick, pitch, duration).
#include "tab/ZnGPVersion.h"

#include <iostream>

namespace
{
/** Drops the leading character that binary readers keep in front of texts. */
juce::String shown (const juce::String& text)
{
    return text.isEmpty() ? text : text.substring (1);
}

void dumpTrack (int index, const ZnTabTrack& track)
{
    juce::StringArray tuning;
    for (const auto& s : track.strings)
        tuning.add (juce::String (s.value));
    std::cout << "track " << index << " \"" << shown (track.name).toStdString() << "\" strings="
              << track.strings.size() << " tuning=" << tuning.joinIntoString (",").toStdString() << "\n";

    for (const auto& measure : track.measures)
    {
        for (const auto& beat : measure.beats)
        {
            const auto& voice = beat.voices[0];
            const int tick = beat.start - 960;
            const int length = voice.duration.getLength();
            for (const auto& note : voice.notes)
            {
                if (note.tied)
                    continue;
                int open = 0;
                for (const auto& s : track.strings)
                    if (s.number == note.string)
                        open = s.value;
                std::cout << tick << " " << (open + note.fret) << " " << length << "\n";
            }
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && juce::String (argv[1]) == "--help")
    {
        std::cout << "usage: tabdump FILE.gp3|FILE.gp4|FILE.gp5\n"
                     "Prints every track as: track <index> \"<name>\" strings=<n> tuning=<p1,...>\n"
                     "then one line per struck first-voice note: <tick> <pitch> <duration>.\n";
        return 0;
    }
    if (argc != 2)
    {
        std::cerr << "usage: tabdump FILE" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    juce::MemoryBlock bytes;
    ZnTabSong song;
    try
    {
        // Guitar Pro files are small; anything far larger is not one.
        constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
        if (! file.existsAsFile() || file.getSize() > maxFileBytes || ! file.loadFileAsData (bytes))
            throw "load tab failed";
        ZnGPVersion::readSong (bytes.getData(), bytes.getSize(), true, song);
    }
    catch (...)
    {
        std::cerr << "load tab failed" << std::endl;
        return 1;
    }

    for (size_t i = 0; i < song.tracks.size(); ++i)
        dumpTrack ((int) i, song.tracks[i]);
    return 0;
}

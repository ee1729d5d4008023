// tabdump: reads a Guitar Pro 3, 4 or 5 file, a ".gpx" container or a ".gp"
// archive and prints, per track, its strings and the notes of its first
// voice (tick, pitch, duration).
#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPVersion.h"
#include "tab/ZnGPXReader.h"
#include "tab/ZnTabPlayer.h"

#include <iostream>

namespace
{
/** Drops the leading character that binary readers keep in front of texts. */
juce::String shown (const juce::String& text)
{
    return text.isEmpty() ? text : text.substring (1);
}

/** scoreTicks: the song comes from a score document, whose beats carry no
    start ticks; they are counted from the measure lengths and durations. */
void dumpTrack (int index, const ZnTabTrack& track, bool scoreTicks)
{
    juce::StringArray tuning;
    for (const auto& s : track.strings)
        tuning.add (juce::String (s.value));
    std::cout << "track " << index << " \"" << shown (track.name).toStdString() << "\" strings="
              << track.strings.size() << " tuning=" << tuning.joinIntoString (",").toStdString() << "\n";

    int64_t measureTick = 0;
    for (const auto& measure : track.measures)
    {
        int64_t beatTick = measureTick;
        measureTick += measure.header.timeSignature.getMeasureLength();
        for (const auto& beat : measure.beats)
        {
            const auto& voice = beat.voices[0];
            const int64_t tick = scoreTicks ? beatTick : beat.start - 960;
            const int length = voice.duration.getLength();
            beatTick += length;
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
        std::cout << "usage: tabdump FILE.gp3|FILE.gp4|FILE.gp5|FILE.gpx|FILE.gp\n"
                     "Prints every track as: track <index> \"<name>\" strings=<n> tuning=<p1,...>\n"
                     "then one line per struck first-voice note: <tick> <pitch> <duration>.\n"
                     "       tabdump --bass FILE\n"
                     "Prints the track the tab player's loader picks as: bass <index> \"<name>\"\n"
                     "then that track as above; or the loader's refusal (exit 1).\n";
        return 0;
    }
    const bool bassOnly = argc == 3 && juce::String (argv[1]) == "--bass";
    if (argc != 2 && ! bassOnly)
    {
        std::cerr << "usage: tabdump [--bass] FILE" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[argc - 1]));
    if (bassOnly)
    {
        // The loader's own choice: reader by extension and header, first playable track.
        juce::MemoryBlock data;
        if (! file.existsAsFile() || file.getSize() > ZnTabPlayer::maxFileBytes || ! file.loadFileAsData (data))
        {
            std::cerr << "load tab failed" << std::endl;
            return 1;
        }
        const auto extension = file.getFileName().containsChar ('.')
                                 ? file.getFileName().fromLastOccurrenceOf (".", false, true)
                                 : file.getFileName();
        ZnTabSong picked;
        int index = -1;
        try
        {
            index = ZnTabPlayer::readSong (data.getData(), data.getSize(), extension, picked);
        }
        catch (...)
        {
            index = -2;
        }
        if (index == -2 || (index < 0 && picked.tracks.empty()))
        {
            std::cerr << "load tab failed" << std::endl;
            return 1;
        }
        if (index < 0)
        {
            std::cerr << "no playable bass track" << std::endl;
            return 1;
        }
        std::cout << "bass " << index << " \"" << shown (picked.tracks[(size_t) index].name).toStdString() << "\"\n";
        dumpTrack (index, picked.tracks[(size_t) index], extension == "gpx" || extension == "gp");
        return 0;
    }
    juce::MemoryBlock bytes;
    ZnTabSong song;
    bool scoreTicks = false;
    try
    {
        // Guitar Pro files are small; anything far larger is not one.
        constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
        if (! file.existsAsFile() || file.getSize() > maxFileBytes || ! file.loadFileAsData (bytes))
            throw "load tab failed";
        // The container is chosen by the extension, compared case-sensitively.
        const auto extension = file.getFileName().fromLastOccurrenceOf (".", false, false);
        if (extension == "gpx")
            ZnGPXReader::readSong (bytes.getData(), bytes.getSize(), true, song);
        else if (extension == "gp")
            ZnGP7Reader::readSong (bytes.getData(), bytes.getSize(), true, song);
        else
            ZnGPVersion::readSong (bytes.getData(), bytes.getSize(), true, song);
        scoreTicks = extension == "gpx" || extension == "gp";
    }
    catch (...)
    {
        std::cerr << "load tab failed" << std::endl;
        return 1;
    }

    for (size_t i = 0; i < song.tracks.size(); ++i)
        dumpTrack ((int) i, song.tracks[i], scoreTicks);
    return 0;
}

#pragma once

// A small score document whose bars 1 and 3 have no beats of their own,
// packed as a ".gp" archive and as a ".gpx" container: shared by the reader,
// tab dump and tab player tests.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace silentbars
{
struct Signature
{
    int numerator, denominator;
};

/** One note of the score: its tick from the start (960 per quarter), its
    pitch and its length in ticks. */
struct Note
{
    int64_t tick;
    int pitch;
    int length;
};

/** Five bars of a one-track bass score (tuning 28 33 38 43 from the lowest
    string, tempo 120), each bar in its own time signature. Bars 0, 2 and 4
    hold `numerator` notes of the denominator's value, every note of bar m
    on fret m of the lowest string (pitch 28 + m); bar 1 names no voice
    (id -1), bar 3 a voice without beats. The document reads as either
    dialect. */
struct Score
{
    static constexpr int bars = 5;
    static constexpr int openPitch = 28;
    static constexpr int tempo = 120;

    std::array<Signature, bars> signatures { { { 4, 4 }, { 4, 4 }, { 4, 4 }, { 4, 4 }, { 4, 4 } } };

    static bool isFilled (int bar) { return bar % 2 == 0; }

    /** Length of bar m in ticks. */
    int barTicks (int m) const
    {
        const auto& s = signatures[(size_t) m];
        return s.numerator * (3840 / s.denominator);
    }

    int64_t barStart (int m) const
    {
        int64_t tick = 0;
        for (int k = 0; k < m; ++k)
            tick += barTicks (k);
        return tick;
    }

    /** Every note in time order. */
    std::vector<Note> notes() const
    {
        std::vector<Note> result;
        for (int m = 0; m < bars; ++m)
        {
            if (! isFilled (m))
                continue;
            const auto& s = signatures[(size_t) m];
            for (int j = 0; j < s.numerator; ++j)
                result.push_back ({ barStart (m) + (int64_t) j * (3840 / s.denominator), openPitch + m,
                                    3840 / s.denominator });
        }
        return result;
    }

    std::string document() const
    {
        const std::string pitches = "28 33 38 43";
        const std::string track = "<Track id=\"0\"><Instrument ref=\"e-bass\"/><Properties><Property name=\"Tuning\">"
                                  "<Pitches>" + pitches + "</Pitches></Property></Properties>"
                                  "<GeneralMidi table=\"Instruments\"/><Staves><Staff><Properties>"
                                  "<Property name=\"Tuning\"><Pitches>" + pitches + "</Pitches></Property>"
                                  "</Properties></Staff></Staves><InstrumentSet><Type>electricBass</Type>"
                                  "</InstrumentSet></Track>";
        std::string masterBars, barList, voices, beats, notes, rhythms;
        std::vector<int> rhythmValues;
        for (int m = 0; m < bars; ++m)
        {
            const auto& s = signatures[(size_t) m];
            const auto id = std::to_string (m);
            masterBars += "<MasterBar><Time>" + std::to_string (s.numerator) + "/" + std::to_string (s.denominator)
                          + "</Time><Bars>" + id + "</Bars></MasterBar>";
            barList += "<Bar id=\"" + id + "\"><Voices>" + (m == 1 ? "-1" : id) + " -1 -1 -1</Voices></Bar>";
            if (m == 3)
                voices += "<Voice id=\"3\"/>";
            if (! isFilled (m))
                continue;
            std::string beatIds;
            for (int j = 0; j < s.numerator; ++j)
            {
                const auto beatId = std::to_string (100 * m + j);
                beatIds += (j > 0 ? " " : "") + beatId;
                beats += "<Beat id=\"" + beatId + "\"><Rhythm ref=\"" + std::to_string (s.denominator)
                         + "\"/><Notes>" + id + "</Notes></Beat>";
            }
            voices += "<Voice id=\"" + id + "\"><Beats>" + beatIds + "</Beats></Voice>";
            notes += "<Note id=\"" + id + "\"><Properties><Property name=\"String\"><String>0</String></Property>"
                     "<Property name=\"Fret\"><Fret>" + id + "</Fret></Property><Property name=\"Midi\"><Number>"
                     + std::to_string (openPitch + m) + "</Number></Property></Properties></Note>";
            if (std::find (rhythmValues.begin(), rhythmValues.end(), s.denominator) == rhythmValues.end())
            {
                rhythmValues.push_back (s.denominator);
                rhythms += "<Rhythm id=\"" + std::to_string (s.denominator) + "\"><NoteValue>"
                           + noteValue (s.denominator) + "</NoteValue></Rhythm>";
            }
        }
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF><Score><Title>Silent bars</Title></Score>"
               "<MasterTrack><Automations><Automation><Type>Tempo</Type><Value>" + std::to_string (tempo)
               + " 2</Value></Automation></Automations></MasterTrack><Tracks>" + track + "</Tracks><MasterBars>"
               + masterBars + "</MasterBars><Bars>" + barList + "</Bars><Voices>" + voices + "</Voices><Beats>"
               + beats + "</Beats><Notes>" + notes + "</Notes><Rhythms>" + rhythms + "</Rhythms></GPIF>";
    }

    static std::string noteValue (int denominator)
    {
        switch (denominator)
        {
            case 1: return "Whole";
            case 2: return "Half";
            case 4: return "Quarter";
            case 8: return "Eighth";
            default: return "16th";
        }
    }
};

/** A ".gp" archive: the document as its entry "Content/score.gpif". */
inline juce::MemoryBlock gpArchive (const std::string& document)
{
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (document.data(), document.size(), true), 9, "Content/score.gpif",
                      juce::Time (2020, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** A plain (uncompressed) ".gpx" container: the magic, an unused sector, the
    entry of "score.gpif" and the sectors of its bytes. */
inline juce::MemoryBlock gpxContainer (const std::string& document)
{
    constexpr size_t sector = 4096;
    const size_t dataSectors = (document.size() + sector - 1) / sector;
    std::vector<uint8_t> bytes (4 + (2 + dataSectors) * sector, 0);
    std::memcpy (bytes.data(), "BCFS", 4);
    auto put32 = [&bytes] (size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[4 + at + (size_t) i] = (uint8_t) (v >> (8 * i));
    };
    put32 (sector, 2);
    std::memcpy (bytes.data() + 4 + sector + 4, "score.gpif", 10);
    put32 (sector + 140, (uint32_t) document.size());
    for (size_t k = 0; k < dataSectors; ++k)
        put32 (sector + 148 + 4 * k, (uint32_t) (2 + k));
    std::memcpy (bytes.data() + 4 + 2 * sector, document.data(), document.size());
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
} // namespace silentbars

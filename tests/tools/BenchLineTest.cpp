// torvell-bassline --bench: the MIDI file make bench renders through torvell-host
// and fluidsynth. What it holds is checked here; how fast it renders is not.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// The length the file must have; the limits on four-note time and on the last note-off derive from
// it.
constexpr double lineSeconds = 60.0;

// Has the tool write its line to target and returns the bytes. A failed load leaves the block
// empty, so callers assert on the size before using it. The exit code uses EXPECT because ASSERT
// cannot return from a function that has a result.
juce::MemoryBlock writeBenchLine (const juce::File& target)
{
    const auto made = runCommand ({ TORVELL_BASSLINE_PATH, "--bench", target.getFullPathName() });
    EXPECT_EQ (made.exitCode, 0) << made.output;
    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    return bytes;
}

// One end of a note, kept apart from its partner so that starts and ends can be sorted into a
// single time line.
struct Edge
{
    double seconds;
    int note;
    bool on;
};
} // namespace

TEST (BenchLine, FourOverlappingPartsInThePlayingRangeForSixtySeconds)
{
    ScopedTempDir temp;
    const auto bytes = writeBenchLine (temp.get().getChildFile ("bench.mid"));
    ASSERT_GT (bytes.getSize(), 0u);

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (stream));
    // Must come before any time stamp is read: until then they are ticks, and the checks below
    // compare seconds.
    file.convertTimestampTicksToSeconds();
    ASSERT_EQ (file.getNumTracks(), 1);
    const auto& track = *file.getTrack (0);

    std::vector<Edge> edges;
    std::map<int, int> programs;   // channel -> program
    double lastEvent = 0.0;
    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        // Taken before meta events are skipped, so a closing meta event counts towards the length
        // of the file.
        lastEvent = std::max (lastEvent, m.getTimeStamp());
        if (m.isMetaEvent())
            continue;
        if (m.isProgramChange())
        {
            EXPECT_EQ (m.getTimeStamp(), 0.0);
            programs[m.getChannel()] = m.getProgramChangeNumber();
            continue;
        }
        ASSERT_TRUE (m.isNoteOnOrOff()) << "only notes: " << m.getDescription();
        EXPECT_GE (m.getNoteNumber(), 40) << "below the playing range, among the key switches";
        EXPECT_LE (m.getNoteNumber(), 67) << "above the playing range";
        EXPECT_GE (m.getTimeStamp(), 0.0);
        // isNoteOn() is false for a note-on of velocity 0, so that form of note-off is stored as
        // an end.
        edges.push_back ({ m.getTimeStamp(), m.getNoteNumber(), m.isNoteOn() });
    }
    // Comparing whole maps also rejects a missing or an extra channel. Program numbers count from
    // 0 here, so 32 is the 33rd General MIDI sound.
    EXPECT_EQ (programs, (std::map<int, int> { { 1, 32 }, { 2, 32 }, { 3, 32 }, { 4, 32 } }))
        << "the four parts ask a General MIDI player for its acoustic bass";
    EXPECT_NEAR (lastEvent, lineSeconds, 1e-9) << "the file lasts 60 s at its own tempo";

    // Sweep the notes in time, note-offs before note-ons at the same instant.
    // The instrument does not tell channels apart, so a pitch counts once.
    std::stable_sort (edges.begin(), edges.end(),
                      [] (const Edge& a, const Edge& b) { return a.seconds < b.seconds || (a.seconds == b.seconds && ! a.on && b.on); });
    // Because offs sort first, a pitch that ends and restarts at one instant goes from 1 to 0 to 1
    // and is no overlap.
    std::map<int, int> sounding;   // pitch -> notes holding it
    int held = 0, mostHeld = 0, noteOns = 0;
    double previous = 0.0, secondsWithFour = 0.0, lastOff = 0.0;
    for (const auto& e : edges)
    {
        // held still describes the stretch before this edge. Four notes held from 2.0 to 2.5 s add
        // 0.5, and further edges at the same instant add nothing.
        if (held == 4)
            secondsWithFour += e.seconds - previous;
        previous = e.seconds;
        if (e.on)
        {
            ++noteOns;
            // The old count is compared and then raised, so a second strike fails here but is
            // still tracked.
            EXPECT_EQ (sounding[e.note]++, 0) << "pitch " << e.note << " struck again while it sounds, at " << e.seconds << " s";
            mostHeld = std::max (mostHeld, ++held);
        }
        else
        {
            // Stops the test before a stray note-off can drive the counts below zero.
            ASSERT_GT (sounding[e.note], 0) << "note-off without a note-on: " << e.note << " at " << e.seconds << " s";
            --sounding[e.note];
            --held;
            // The edges are in time order, so the last assignment is the latest note-off.
            lastOff = e.seconds;
        }
    }
    EXPECT_EQ (held, 0) << "every note ends";
    EXPECT_EQ (mostHeld, 4);
    EXPECT_GT (secondsWithFour, lineSeconds / 2) << "four notes sound most of the time";
    EXPECT_LE (lastOff, lineSeconds);
    EXPECT_GT (lastOff, lineSeconds - 0.5) << "the parts play to the end";
    EXPECT_GT (noteOns, 400) << "a busy line, not a few long notes";
}

// Two separate runs write to different file names, so neither the name nor the moment of the run
// may find its way into the bytes.
TEST (BenchLine, SameBytesOnEveryRun)
{
    ScopedTempDir temp;
    const auto first = writeBenchLine (temp.get().getChildFile ("a.mid"));
    const auto second = writeBenchLine (temp.get().getChildFile ("b.mid"));
    ASSERT_GT (first.getSize(), 0u);
    EXPECT_TRUE (first == second);
}

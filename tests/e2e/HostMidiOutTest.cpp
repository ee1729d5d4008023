// The MIDI-out file of torvell-host read back: every event the plug-in sent
// lies at the sample where it was played, at every block size and rate.
#include "HostDataRoot.h"
#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
struct Event
{
    bool on;
    int note;
    double sample;
};

/** The note-ons and note-offs of a MIDI file in time order (equal times in
    file order), at samples of rate; empty when it cannot be read. */
std::vector<Event> readEvents (const juce::File& file, double rate)
{
    std::vector<Event> events;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in))
        return events;
    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* e : *midi.getTrack (t))
            if (e->message.isNoteOnOrOff())
                events.push_back ({ e->message.isNoteOn(), e->message.getNoteNumber(), e->message.getTimeStamp() * rate });
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    return events;
}

juce::String describe (const Event& e, double rate)
{
    return juce::String (e.on ? "on " : "off ") + juce::String (e.note) + " at " + juce::String (e.sample / rate, 5) + " s";
}
} // namespace

// Notes, key switches before some of them, then key switch 106 that starts
// the riff: the notes come out where they were played, within one frame; the
// riff's notes where a render of one-frame blocks (whose events all lie at
// the start of their block) puts them. A note-off never precedes its
// note-on.
TEST (HostMidiOut, EveryEventLiesWhereItWasPlayed)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    const auto riff = juce::File (TORVELL_SOURCE_DIR).getChildFile ("resources/riffs/Groove n12 100.briff");
    ASSERT_TRUE (riff.existsAsFile());

    // Times on whole frames at every rate and whole ticks of the file
    // (960 per quarter note at 120 BPM).
    struct Played { double at; int note; double length; };
    const Played played[] {
        { 0.10, 40, 0.25 },
        { 0.45, 26, 0.10 },   // key switch: palm mute
        { 0.50, 41, 0.30 },
        { 0.95, 24, 0.05 },   // key switch: sustain
        { 1.00, 42, 0.15 },
        { 1.15, 40, 0.05 },   // the note-off of 42 and this note-on in one frame
    };
    constexpr double riffAt = 1.30, seconds = 2.6;
    const auto keySwitch = [] (int note) { return note < 35; };

    juce::StringArray common { "--riff", riff.getFullPathName(), "--play", "--tempo", "120", "--seconds", juce::String (seconds),
                               "--note", juce::String (riffAt) + ":106:100:0.05" };
    for (const auto& p : played)
        common.addArray ({ "--note", juce::String (p.at) + ":" + juce::String (p.note) + ":100:" + juce::String (p.length) });

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<Event> riffReference;
        for (const int block : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            const auto mid = root.file ("out.mid");
            auto args = common;
            args.addArray ({ "--rate", juce::String (rate), "--block", juce::String (block), "--midi-out", mid.getFullPathName() });
            CommandResult result;
            root.run (args, result);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            const auto events = readEvents (mid, rate);
            ASSERT_FALSE (events.empty()) << result.output;

            std::vector<Event> expected, riffEvents;
            for (const auto& p : played)
                if (! keySwitch (p.note))
                {
                    expected.push_back ({ true, p.note, p.at * rate });
                    expected.push_back ({ false, p.note, (p.at + p.length) * rate });
                }
            std::vector<bool> found (expected.size(), false);
            for (const auto& e : events)
            {
                if (e.sample >= riffAt * rate - 1.0)
                {
                    riffEvents.push_back (e);
                    continue;
                }
                bool matched = false;
                for (size_t i = 0; i < expected.size() && ! matched; ++i)
                    if (! found[i] && expected[i].on == e.on && expected[i].note == e.note
                        && std::abs (expected[i].sample - e.sample) <= 1.0)
                        matched = found[i] = true;
                EXPECT_TRUE (matched) << "played nowhere near: " << describe (e, rate);
            }
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE (found[i]) << "missing: " << describe (expected[i], rate);

            // Each note-off follows the note-on it ends.
            std::map<int, int> sounding;
            for (const auto& e : events)
            {
                sounding[e.note] += e.on ? 1 : -1;
                EXPECT_GE (sounding[e.note], 0) << "a note-off before its note-on: " << describe (e, rate);
            }

            ASSERT_GT (std::count_if (riffEvents.begin(), riffEvents.end(), [] (const Event& e) { return e.on; }), 2)
                << "the riff plays";
            if (block == 1)
            {
                riffReference = riffEvents;
                continue;
            }
            ASSERT_EQ (riffEvents.size(), riffReference.size());
            for (size_t i = 0; i < riffEvents.size(); ++i)
            {
                EXPECT_EQ (riffEvents[i].on, riffReference[i].on) << i;
                EXPECT_EQ (riffEvents[i].note, riffReference[i].note) << i;
                EXPECT_NEAR (riffEvents[i].sample, riffReference[i].sample, 1.0) << describe (riffEvents[i], rate);
            }
        }
    }
}

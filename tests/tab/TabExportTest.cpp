// The tab MIDI export: events of built songs, the file written and read back.
#include "TabPlayerFixture.h"
#include "TabTestSupport.h"

#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <climits>

using namespace tabplay;

namespace
{
/** "time kind data1 data2" per event, kinds on/off/cc/pb, with channel when not 1. */
std::vector<std::string> describe (const juce::MidiMessageSequence& seq)
{
    std::vector<std::string> lines;
    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        const auto& m = seq.getEventPointer (i)->message;
        // JUCE counts a note-on of velocity 0 as a note-off, so it prints as "off". Whatever is
        // neither a note nor a controller falls through to "pb".
        const char* kind = m.isNoteOn() ? "on" : m.isNoteOff() ? "off" : m.isController() ? "cc" : "pb";
        // A pitch wheel value is joined from both data bytes, which is why data2 is left out for
        // it below.
        const int d1 = m.isPitchWheel() ? m.getPitchWheelValue() : m.getRawData()[1];
        juce::String line;
        line << juce::String (m.getTimeStamp(), 1) << " " << kind << " " << d1;
        if (! m.isPitchWheel())
            line << " " << (int) m.getRawData()[2];
        if (m.getChannel() != 1)
            line << " ch" << m.getChannel();
        lines.push_back (line.toStdString());
    }
    return lines;
}

// Compares whole lines, so an expected line must also spell out the channel when it is not 1. The
// position in the list is not checked.
bool has (const std::vector<std::string>& lines, const std::string& line)
{
    return std::find (lines.begin(), lines.end(), line) != lines.end();
}

// EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value;
// after a failed build the lines there are still get described.
std::vector<std::string> exported (PlayerFixture& f)
{
    juce::MidiMessageSequence seq;
    EXPECT_TRUE (f.player.buildExportTrack (seq));
    return describe (seq);
}
} // namespace

// A quarter is 480 ticks and a key switch comes one tick before its note. At the start of the song
// there is no earlier tick, so the switch stands at 0 and the note moves to 1; the second beat
// keeps its note at 480 with the switch at 479. Notes end 2 ticks before the next beat, at 478 and
// 958. In a chord each further string comes 2 ticks later.
TEST (TabExport, KeySwitchModeTwoNotes)
{
    PlayerFixture f;
    f.install (song ({ measure ({ beat (4, { note (4, 5), note (3, 7) }), beat (4, { note (4, 5) }) }) }));
    const auto lines = exported (f);
    // Strings in ascending order: string 3 first, then string 4.
    for (const auto* line : { "0.0 cc 64 1", "0.0 on 24 30", "60.0 off 24 30",       // pedal up, articulation
                              "0.0 on 101 30", "60.0 off 101 30", "1.0 on 52 95",   // string 3: 33 + 7 + 12
                              "2.0 on 100 30", "60.0 off 100 30", "3.0 on 45 95",   // string 4: 28 + 5 + 12
                              "478.0 off 45 80", "478.0 off 52 80",                 // E = 1 + 480 - 1
                              "479.0 on 100 30", "480.0 on 45 95", "958.0 off 45 80" })
        EXPECT_TRUE (has (lines, line)) << line;
    // No articulation key switch again for the same articulation.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("on 24 ") != std::string::npos; }),
               1);
}

TEST (TabExport, ChannelModeUsesTheStringChannels)
{
    PlayerFixture f;
    const bool byChannel = true;
    // Values count channels from 0 and the printed ones from 1: string 4 has 3 and prints as ch4.
    // The player gets the addresses of this array and of the flag, so both must stay alive until
    // the export is done.
    const std::atomic<int32_t> channels[4] { 3, 2, 1, 20 };   // string index 0 = string 4
    f.player.exportByChannel = &byChannel;
    f.player.exportChannels = channels;
    f.install (song ({ measure ({ beat (4, { note (4, 5), note (1, 2) }) }) }));
    const auto lines = exported (f);
    EXPECT_TRUE (has (lines, "1.0 on 45 95 ch4"));
    EXPECT_TRUE (has (lines, "1.0 on 57 95 ch16"));   // 20 clamped to channel index 15
    // With a channel per string no key switch is needed to pick the string, so the one for string
    // 4 must be gone.
    EXPECT_FALSE (has (lines, "0.0 on 100 30"));
}

// Checks where notes start and end when something other than the plain beat length decides it.
// Each case lists only the events that matter to it; others may be present.
TEST (TabExport, Lengths)
{
    struct Case { const char* name; std::vector<ZnTabBeat> beats; std::vector<const char*> expected; int tempo = 120; };
    auto ring = note (4, 5);
    ring.effect.letRing = true;
    // An up stroke of an eighth over strings 3 and 4: the second note comes
    // tempo x (1920 / 2 / 8) / 120 = tempo ticks late, 2 ticks after the first.
    auto stroke = beat (4, { note (4, 5), note (3, 7) });
    stroke.effect.strokeDirection = 1;
    stroke.effect.strokeValue = 8;
    // Three triplet quarters fill the time of two: 480 x 2 / 3 = 320 ticks, ending 2 early at 318.
    // The ringing note lasts through the second beat to the rest at 960, so it ends at 958. The
    // hammered note ends at 480 + 20 = 500. The stroke puts string 4 at 3 + 60 = 63 for tempo 60,
    // and at 3 + 120 = 123 when the song has no tempo and 120 is used.
    const std::vector<Case> cases = {
        { "quarter-note triplets last 320 ticks",
          { beat (4, { note (4, 1) }, false, 3, 2), beat (4, { note (4, 2) }, false, 3, 2), beat (4, { note (4, 3) }, false, 3, 2) },
          { "1.0 on 41 95", "320.0 on 42 95", "640.0 on 43 95", "318.0 off 41 80", "638.0 off 42 80" } },
        { "let ring ends 2 ticks before a rest", { beat (4, { ring }), beat (4, { note (3, 0) }), beat (4) },
          { "958.0 off 45 80" } },
        { "let ring ends 2 ticks before the next note on its string", { beat (4, { ring }), beat (4, { note (4, 7) }) },
          { "478.0 off 45 80", "480.0 on 47 95" } },
        { "hammer-on note-off 20 ticks late", { [] { auto n = note (4, 5); n.effect.hammer = true; return beat (4, { n }); }(),
                                                beat (4, { note (4, 7) }) },
          { "500.0 off 45 80", "0.0 on 29 30" } },
        { "a stroke spreads by the song's tempo", { stroke }, { "1.0 on 52 95", "63.0 on 45 95" }, 60 },
        { "a song without a tempo spreads a stroke by the tempo it plays at", { stroke }, { "1.0 on 52 95", "123.0 on 45 95" }, 0 },
    };
    for (const auto& c : cases)
    {
        // A new player per case, so no articulation or sounding note is carried over from the case
        // before.
        PlayerFixture f;
        f.install (song ({ measure (c.beats) }, c.tempo));
        const auto lines = exported (f);
        for (const auto* line : c.expected)
            EXPECT_TRUE (has (lines, line)) << c.name << ": " << line;
    }
}

TEST (TabExport, VelocitiesAndHarmonics)
{
    PlayerFixture f;
    // Parameter 42 scales velocities in percent, for harmonics as well as for fretted notes: both
    // kinds below turn 100 into 52.
    f.engine.setParameterFromAudio (42, 53.0f);
    auto harmonic = [] (int string, int fret)
    {
        auto n = note (string, fret, 100);
        n.effect.harmonic = true;
        return n;
    };
    // Sorted by string, the harmonics are due at 480, 482 and 484. The middle one is dropped for
    // its pitch but keeps its place, so string 4 still sounds at 484 and not at 482.
    f.install (song ({ measure ({ beat (4, { note (4, 5, 100) }),
                                  beat (4, { harmonic (1, 4), harmonic (2, 4), harmonic (4, 12) }) }) }));
    const auto lines = exported (f);
    EXPECT_TRUE (has (lines, "1.0 on 45 52"));     // 100 at 53 % in single precision
    EXPECT_TRUE (has (lines, "479.0 on 25 30"));   // natural-harmonic key switch
    EXPECT_TRUE (has (lines, "480.0 on 55 52"));   // string 1 at fret 4: the open string
    EXPECT_TRUE (has (lines, "484.0 on 52 52"));   // string 4 at fret 12: 40 + 12, third in order
    EXPECT_FALSE (has (lines, "480.0 on 50 52"));  // string 2 at fret 4 (50) is outside 52..79
}

TEST (TabExport, NotesOffTheNeckAreLeftOut)
{
    // As the player sends nothing for them: no note-on, no note-off, and a
    // let-ring note holds nothing.
    auto ring = [] (ZnTabNote n)
    {
        n.effect.letRing = true;
        return n;
    };
    struct Case { const char* name; ZnTabNote note; int capo; };
    // Capo plus fret gives -1, -7 and 23 for the first three, all off the neck. The INT_MAX cases
    // go past the int range from either operand; signed overflow is undefined and could wrap to a
    // fret that looks valid, so the range test has to come before or without the plain sum.
    const Case cases[] = {
        { "open string below a capo of -1", note (4, 0), -1 },
        { "capo -12 under fret 12", note (4, 5), -12 },
        { "fret past the neck", note (4, 23), 0 },
        { "capo + fret overflows", note (4, 1), INT_MAX },
        { "fret + capo overflows", note (4, INT_MAX), 1 },
        { "let ring, capo + fret overflows", ring (note (4, 1)), INT_MAX },
        { "let ring below the nut", ring (note (4, 0)), -1 },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto s = song ({ measure ({ beat (4, { c.note }) }) });
        // The capo has to be set before install, which takes over the song.
        s->tracks[0].capo = c.capo;
        f.install (std::move (s));
        // The velocity is the last field only while everything is on channel 1, as in key-switch
        // mode; a channel suffix would hide it from this test.
        for (const auto& line : exported (f))   // key switches have velocity 30, the note 95 and 80
            EXPECT_FALSE (juce::String (line).endsWith (" 95") || juce::String (line).endsWith (" 80"))
                << c.name << ": " << line;
    }
}

TEST (TabExport, WritesTheFileAndReadsBack)
{
    ScopedTempDir dir;
    PlayerFixture f;
    // With no song installed the result is an empty path, and not even the output folder is
    // created.
    EXPECT_EQ (f.player.generateFileIn (dir.get()), juce::String());
    EXPECT_FALSE (dir.get().getChildFile ("Temp Mid Tab").exists());

    struct Case { const char* title; const char* fileName; };
    // The leading "t" of a title is a marker and no part of the file name. An empty title leaves
    // just the extension, and path separators are dropped so that a title can't lead out of the
    // folder.
    const Case cases[] = { { "tMy Tab", "My Tab.mid" }, { "t../../evil", "evil.mid" }, { "t", ".mid" },
                           { "tA/B\\C", "ABC.mid" } };
    for (const auto& c : cases)
    {
        auto s = song ({ quarters (0), quarters (4) });
        s->title = c.title;
        f.install (std::move (s));
        const auto path = f.player.generateFileIn (dir.get());
        const juce::File file (path);
        ASSERT_TRUE (file.existsAsFile()) << c.title;
        EXPECT_EQ (file.getParentDirectory(), dir.get().getChildFile ("Temp Mid Tab")) << c.title;
        EXPECT_EQ (file.getFileName().length(), juce::String (c.fileName).length()) << c.title;

        juce::FileInputStream in (file);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        EXPECT_EQ (midi.getTimeFormat(), 480);
        ASSERT_EQ (midi.getNumTracks(), 1);
        std::vector<int> pitches;
        const auto* track = midi.getTrack (0);
        for (int i = 0; i < track->getNumEvents(); ++i)
        {
            const auto& m = track->getEventPointer (i)->message;
            // End of track is the only meta event allowed in the file.
            EXPECT_FALSE (m.isMetaEvent() && ! m.isEndOfTrackMetaEvent());
            // Keeps the played notes: key switches such as 24 and 100 lie outside 34 to 79, while
            // frets 0 to 7 on string 4 give 40 to 47.
            if (m.isNoteOn() && m.getNoteNumber() >= 34 && m.getNoteNumber() < 80)
                pitches.push_back (m.getNoteNumber());
        }
        std::vector<int> expected;
        for (int fret = 0; fret < 8; ++fret)
            expected.push_back (28 + fret + 12);
        EXPECT_EQ (pitches, expected) << c.title;
    }
}

// Works out the expected pitches from the loaded song by rules written out again here, then
// compares them in order with the exported note-ons. A change to the exporter's pitch rules has to
// be made here too.
TEST (TabExport, DemoBassTrackMatchesTheReader)
{
    TAB_REQUIRE_DATA();
    PlayerFixture f;
    ASSERT_TRUE (f.player.load (tabtest::dataDir().getChildFile ("Demo v5.gp5").getFullPathName()));
    const auto track = f.player.getTrack();
    std::vector<int> expected;
    for (const auto& m : track->measures)
        for (const auto& b : m.beats)
        {
            std::vector<const ZnTabNote*> notes;
            for (const auto& n : b.voices[0].notes)
                notes.push_back (&n);
            // The export goes through a beat in ascending string order; a stable sort keeps file
            // order for notes on the same string.
            std::stable_sort (notes.begin(), notes.end(), [] (auto* a, auto* c) { return a->string < c->string; });
            for (const auto* n : notes)
            {
                // A tied note prolongs an earlier one and is not struck again; a dead note in a
                // slapped or popped beat gives no pitched note.
                if (n->tied || (n->effect.deadNote && (b.effect.slapping || b.effect.popping)))
                    continue;
                if (b.hasHarmonic && b.harmonicType == 0)
                {
                    // Semitones above the open string for frets 3 to 12, with 0 standing for the
                    // open string itself. String 4 at fret 5 gives 40 + 24 = 64 and is kept;
                    // string 1 at fret 9 gives 55 + 28 = 83, above 79, and is left out.
                    const int intervals[] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };
                    const int open[] = { 40, 45, 50, 55 };
                    const int pitch = open[4 - n->string] + (n->fret >= 3 && n->fret <= 12 ? intervals[n->fret - 3] : 0);
                    if (pitch >= 52 && pitch <= 79)
                        expected.push_back (pitch);
                    continue;
                }
                // String numbers start at 1, so string 4 reads strings[3]: open pitch 28 at fret 5
                // without a capo gives 45.
                expected.push_back (n->fret + track->strings[(size_t) n->string - 1].value + track->capo + 12);
            }
        }
    juce::MidiMessageSequence seq;
    ASSERT_TRUE (f.player.buildExportTrack (seq));
    std::vector<int> pitches;
    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        const auto& m = seq.getEventPointer (i)->message;
        // Skips 24 to 33 and 89 upwards, where the key switches lie. Pitches below 24 are kept so
        // that a stray low note shows up as a mismatch.
        if (m.isNoteOn() && (m.getNoteNumber() < 24 || (m.getNoteNumber() > 33 && m.getNoteNumber() < 89)))
            pitches.push_back (m.getNoteNumber());
    }
    EXPECT_EQ (pitches.size(), expected.size());
    EXPECT_EQ (pitches, expected);
    // Every note-on has its note-off.
    seq.updateMatchedPairs();
    // noteOffObject is only filled in by the pairing above and stays null for a note-on without a
    // partner.
    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        if (seq.getEventPointer (i)->message.isNoteOn())
        {
            EXPECT_NE (seq.getEventPointer (i)->noteOffObject, nullptr) << i;
        }
    }
}

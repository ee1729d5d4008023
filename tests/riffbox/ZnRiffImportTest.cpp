/*
 * Builds MIDI files in memory or on disk, imports them into a riff and compares the return value,
 * the measure count and the notes with exact expectations. Track collects events, midiBytes turns
 * them into a file, ImportFixture::import hands the bytes to the riffbox, and notes() flattens the
 * riff lane by lane. The open strings of lists 0 to 3 are the notes 40, 45, 50 and 55, so note 47
 * is fret 2 on list 1. With the fixture's default timing a step is 120 riff ticks and a measure 16
 * steps, or 1920 ticks.
 */
#include "RiffboxFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A track built event by event, times in file ticks. */
struct Track
{
    // Returns the track itself so that calls chain, even on a temporary; whoever keeps the result
    // copies it before that temporary ends. Used without off(), it leaves a note that never ends.
    Track& on (double tick, int note, int velocity = 100, int channel = 1)
    {
        add (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), tick);
        return *this;
    }
    Track& off (double tick, int note, int channel = 1)
    {
        add (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64), tick);
        return *this;
    }
    Track& note (double begin, double end, int note, int velocity = 100, int channel = 1)
    {
        return on (begin, note, velocity, channel).off (end, note, channel);
    }
    Track& cc (double tick)
    {
        add (juce::MidiMessage::controllerEvent (1, 7, 100), tick);
        return *this;
    }
    // The message comes by value, so the time is stamped on a copy. addEvent sorts by time and
    // puts an event behind those of equal time, so events on one tick keep the order of the calls,
    // which the overlap test relies on.
    void add (juce::MidiMessage m, double tick)
    {
        m.setTimeStamp (tick);
        sequence.addEvent (m);
    }
    juce::MidiMessageSequence sequence;
};

// Times are written unscaled, so the same numbers last longer with a smaller division: 480 ticks
// are one quarter note at 480 but five at 96.
juce::MemoryBlock midiBytes (const std::vector<Track>& tracks, int division = 480)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (division);
    for (const auto& t : tracks)
        file.addTrack (t.sequence);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

// Both ends are inclusive: begin 0 and end 1 cover two steps.
struct NoteAt
{
    int list, begin, end, fret;
    bool operator== (const NoteAt&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the fields of a failed comparison
// instead of raw bytes.
std::ostream& operator<< (std::ostream& os, const NoteAt& n)
{
    return os << "{list " << n.list << " " << n.begin << ".." << n.end << " fret " << n.fret << "}";
}

struct ImportFixture : RiffboxFixture
{
    bool import (const std::vector<Track>& tracks, int startMeasure = 0, int position = 0, int division = 480)
    {
        const auto bytes = midiBytes (tracks, division);
        return box.convertMidiDataToRiff (bytes.getData(), bytes.getSize(), startMeasure, position);
    }

    // Takes the lists in ascending order and keeps the order inside each, so a comparison also
    // checks how a list is sorted. In the FX lane the articulation takes the place of the fret.
    std::vector<NoteAt> notes() const
    {
        std::vector<NoteAt> result;
        for (int list = 0; list <= ZnRiff::fxLane; ++list)
            for (const auto& n : *riff.listForLane (list))
                result.push_back ({ list, n.begin, n.end, list == ZnRiff::fxLane ? n.articulation : n.fret });
        return result;
    }
};
} // namespace

// The last step is the rounded note-off less one, but never before the first step. A start at 60
// is 0.5 steps and goes down to 0, while 61 goes up to 1. A note-off at 300 is 2.5 steps, rounds
// to 2 and ends the note on step 1; 301 rounds to 3 and ends it on step 2.
TEST (RiffMidiImport, TicksRoundToTheNearestStepWithHalfStepsEarlier)
{
    // 120 riff ticks per step ("4/4", "1/16"); 480 file ticks per quarter.
    const struct { double on, off; int begin, end; } cases[] {
        { 45, 100, 0, 0 }, { 60, 100, 0, 0 }, { 61, 200, 1, 1 },
        { 0, 240, 0, 1 }, { 0, 300, 0, 1 }, { 0, 301, 0, 2 },
        { 0, -1, 0, 0 },   // no note-off: one step
    };
    for (const auto& c : cases)
    {
        ImportFixture f;
        Track t;
        t.cc (0).on (c.on, 45);
        if (c.off >= 0)
            t.off (c.off, 45);
        ASSERT_TRUE (f.import ({ t }));
        SCOPED_TRACE (std::to_string (c.on) + ".." + std::to_string (c.off));
        EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, c.begin, c.end, 0 } }));
    }

    // Another division scales the ticks: 96 per quarter, factor 5.
    ImportFixture f;
    // 24 * 5 = 120 starts on step 1; 72 * 5 = 360 is step 3, so the last step held is 2.
    ASSERT_TRUE (f.import ({ Track().cc (0).note (24, 72, 45) }, 0, 0, 96));
    EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 1, 2, 0 } }));
}

TEST (RiffMidiImport, OverlapsOnOneStringKeepTheFirstOrCutTheEarlier)
{
    ImportFixture f;
    Track t;
    // Note 45 must be added before 46, because the first of two notes on one step wins. Note 47
    // would fill steps 8 to 11, but 48 starts at 1200 / 120 = 10 and cuts it to end on 9.
    t.note (0, 480, 45).note (0, 240, 46)     // same step, same string: the second is dropped
     .note (0, 120, 57)                       // same step, another string: kept
     .note (960, 1440, 47).note (1200, 1440, 48);   // starts inside: cuts the earlier one
    ASSERT_TRUE (f.import ({ t }));
    EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 0, 3, 0 }, { 1, 8, 9, 2 }, { 1, 10, 11, 3 }, { 3, 0, 0, 2 } }));
}

// The note goes to the highest string where its fret is not below the position. At position 5,
// note 52 would be fret 2 on list 2, so it drops to list 1 at fret 7; note 55 would be open on
// list 3 and takes fret 5 on list 2.
TEST (RiffMidiImport, WorkedExampleOfTheStringRule)
{
    ImportFixture f;
    const Track t = Track().note (0, 120, 52).note (120, 240, 55).note (240, 360, 62);
    ASSERT_TRUE (f.import ({ t }, 0, 5));
    EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 0, 0, 7 }, { 2, 1, 1, 5 }, { 3, 2, 2, 7 } }));

    ImportFixture g;   // position 0: the highest string that can play each note
    ASSERT_TRUE (g.import ({ t }, 0, 0));
    EXPECT_EQ (g.notes(), (std::vector<NoteAt> { { 2, 0, 0, 2 }, { 3, 1, 1, 0 }, { 3, 2, 2, 7 } }));
}

TEST (RiffMidiImport, FxNotesKeySwitchesAndOtherChannels)
{
    ImportFixture f;
    Track t;
    t.note (0, 60, 52);                                      // reference 52 on channel 1
    int step = 1;
    for (int n : { 80, 81, 82, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98 })
    {
        // Ending one tick early still fills exactly one step: 239 / 120 rounds to 2, which makes
        // step 1 the last.
        t.note (step * 120, (step + 1) * 120 - 1, n);
        ++step;
    }
    t.note (1800, 1860, 24);                                 // key switch: dropped
    t.note (1800, 1860, 47, 100, 2);                         // below the reference on channel 2: dropped
    t.note (1800, 1860, 53, 100, 2);                         // at or above it on any channel: kept
    ASSERT_TRUE (f.import ({ t }));

    const auto notes = f.notes();
    // The reference note, thirteen FX notes and note 53 make 15; a note that should be dropped
    // would raise the count. List 2 comes before the FX lane, hence the offset of 2 below.
    ASSERT_EQ (notes.size(), 15u);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (notes[(size_t) 2 + i], (NoteAt { ZnRiff::fxLane, i + 1, i + 1, i }));   // FX sound i
    EXPECT_EQ (notes[0], (NoteAt { 2, 0, 0, 2 }));
    EXPECT_EQ (notes[1], (NoteAt { 2, 15, 15, 3 }));
}

// One track alone supplies the notes: merged tracks would show note 40 on list 0, and taking the
// first track would give no notes at all.
TEST (RiffMidiImport, BusiestTrackOfAType1FileIsRead)
{
    ImportFixture f;
    Track tempo;
    tempo.add (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.add (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    const Track few = Track().note (0, 120, 40);
    const Track busy = Track().note (0, 120, 45).note (240, 360, 47);
    ASSERT_TRUE (f.import ({ tempo, few, busy }));
    EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 0, 0, 0 }, { 1, 2, 2, 2 } }));
}

TEST (RiffMidiImport, RiffGrowsByMeasuresUpTo64AndStartMeasureShiftsNotes)
{
    {
        ImportFixture f;   // one note two measures beyond the end: one measure per note event
        // The riff starts with one measure. The note-on at 3840 and the note-off at 3960 both lie
        // past its 1920 ticks and add a measure each, giving 3.
        ASSERT_TRUE (f.import ({ Track().cc (0).note (2 * 1920, 2 * 1920 + 120, 45) }));
        EXPECT_EQ (f.riff.measures, 3);
        EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 32, 32, 0 } }));
    }
    {
        ImportFixture f;   // far beyond: capped at 64
        Track t;
        for (int m = 0; m < 100; ++m)
            t.note (m * 1920.0, m * 1920.0 + 100, 45);
        ASSERT_TRUE (f.import ({ t }));
        EXPECT_EQ (f.riff.measures, 64);
    }
    {
        ImportFixture f;   // a shorter file keeps the measure count
        f.riff.measures = 4;
        // The measure count was written straight into the riff, so the timing is worked out again
        // before the import.
        f.retime();
        ASSERT_TRUE (f.import ({ Track().note (0, 120, 45) }));
        EXPECT_EQ (f.riff.measures, 4);
    }
    {
        ImportFixture f;   // dropped on measure 2: shifted, growth compares the file's own ticks
        // Tick 1900 is still inside the first 1920, so nothing grows. The start measure then adds
        // 2 * 16 steps, which moves 1800 / 120 = 15 to 47.
        ASSERT_TRUE (f.import ({ Track().note (0, 120, 45).note (1800, 1900, 47) }, 2));
        EXPECT_EQ (f.riff.measures, 1);
        EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 32, 32, 0 }, { 1, 47, 47, 2 } }));
    }
}

TEST (RiffMidiImport, HugeTicksAndMissingNoteOffsStayBounded)
{
    // One file tick per quarter note: every file tick is 480 riff ticks, so
    // the note-off of note 50 lies about 2^38 riff ticks after its start.
    ImportFixture f;
    Track t;
    t.on (0, 45);   // never ended
    t.note (1, 1.0e9, 50);
    // A MIDI delta time holds at most 28 bits, about 2.68e8 ticks. These controller events break
    // the long gaps into pieces of 2.0e8 so that the file can express them.
    for (double x = 2.0e8; x < 1.6e9; x += 2.0e8)
        t.cc (x);
    t.on (1.5e9, 52);
    ASSERT_TRUE (f.import ({ t }, 0, 0, 1));
    EXPECT_EQ (f.riff.measures, 3);   // one measure per note event beyond the end
    const auto notes = f.notes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0], (NoteAt { 1, 0, 0, 0 }));
    EXPECT_EQ (notes[1].begin, 4);
    // 65 * 16 = 1040 steps leaves one measure of room past the limit of 64. Positions cut down to
    // 32 bits could land anywhere, even below zero.
    EXPECT_LE (notes[1].end, 65 * 16);
    EXPECT_LE (notes[2].begin, 65 * 16);
}

TEST (RiffMidiImport, UnusableFilesLeaveTheEditedRiffUntouched)
{
    const auto good = midiBytes ({ Track().note (0, 120, 45) });
    // Patches a copy, so every case starts from the same good file. Bytes 12 and 13 hold the
    // division; after the 14-byte header and the MTrk tag, byte 18 is the high byte of the track
    // length.
    auto patched = [&good] (std::initializer_list<std::pair<int, uint8_t>> bytes)
    {
        juce::MemoryBlock copy (good);
        for (auto [at, value] : bytes)
            copy[(size_t) at] = (char) value;
        return copy;
    };

    juce::MidiFile smpte;
    // This sets the top bit of the division word, which then counts frames per second instead of
    // ticks per quarter note.
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (Track().note (0, 120, 45).sequence);
    juce::MemoryOutputStream smpteBytes;
    smpte.writeTo (smpteBytes, 1);

    // The truncated file keeps its old track length, so the header promises three bytes more than
    // follow. Fourteen bytes are the file header alone.
    const struct { const char* what; juce::MemoryBlock bytes; } cases[] {
        { "division 0", patched ({ { 12, 0 }, { 13, 0 } }) },
        { "SMPTE time", smpteBytes.getMemoryBlock() },
        { "truncated track", juce::MemoryBlock (good.getData(), good.getSize() - 3) },
        { "track length past the end", patched ({ { 18, 0x7f } }) },
        { "no track", juce::MemoryBlock (good.getData(), 14) },
        { "not a MIDI file", juce::MemoryBlock ("RIFF....WAVEfmt ", 16) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        ImportFixture f;
        f.add (3, 5, 2, 7);
        f.riff.measures = 2;
        // Marking the riff unsaved changes its name as well as its flag, so the comparison would
        // also notice an import that failed but had already reset the save state.
        f.riff.setSaveState (false);
        const ZnRiff before = f.riff;
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (f.box.convertMidiDataToRiff (c.bytes.getData(), c.bytes.getSize(), 0, 0));
        EXPECT_EQ (f.riff, before);
    }
}

TEST (RiffMidiImport, RunningStatusAndVelocityZeroNoteOffsAreRead)
{
    // Format 0, division 120: note-on 45 at 0, running-status note-on
    // velocity 0 at 240 (the note-off), then 47 at 240 and 0 at 360.
    const uint8_t bytes[] {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120,
        'M', 'T', 'r', 'k', 0, 0, 0, 18,
        0x00, 0x90, 45, 100,
        0x81, 0x70, 45, 0,
        0x00, 47, 90,
        0x78, 47, 0,
        0x00, 0xff, 0x2f, 0x00,
    };
    // The delta 0x81 0x70 is 1 * 128 + 112 = 240. Division 120 scales by 4, so the first note ends
    // at 960, step 8, and holds up to step 7; the second ends at 1440, step 12, and holds up to
    // 11.
    ImportFixture f;
    ASSERT_TRUE (f.box.convertMidiDataToRiff (bytes, sizeof (bytes), 0, 0));
    EXPECT_EQ (f.notes(), (std::vector<NoteAt> { { 1, 0, 7, 0 }, { 1, 8, 11, 2 } }));
}

TEST (RiffMidiImport, FilesAreReadFromDiskWithASizeCap)
{
    ScopedTempDir dir;
    const auto file = dir.get().getChildFile ("bass.mid");
    const auto bytes = midiBytes ({ Track().note (0, 120, 45) });
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    ImportFixture f;
    EXPECT_TRUE (f.box.convertMidiToRiff (file.getFullPathName(), 0, false, 0));
    EXPECT_EQ (f.notes().size(), 1u);

    EXPECT_FALSE (f.box.convertMidiToRiff (dir.get().getChildFile ("missing.mid").getFullPathName(), 0, false, 0));
    EXPECT_FALSE (f.box.convertMidiToRiff (dir.path(), 0, false, 0));

    const auto big = dir.get().getChildFile ("big.mid");
    {
        // The inner scope closes the stream, so every byte is on disk before the import opens the
        // file.
        juce::FileOutputStream out (big);
        out.write (bytes.getData(), bytes.getSize());
        // The padding alone is as long as the cap, so the valid file in front of it takes the
        // total over.
        juce::MemoryBlock padding ((size_t) ZnRiffbox::maxImportFileBytes, true);
        out.write (padding.getData(), padding.getSize());
    }
    EXPECT_FALSE (f.box.convertMidiToRiff (big.getFullPathName(), 0, false, 0));
    // The single note is the one from the first import: none of the three refusals removed it.
    EXPECT_EQ (f.notes().size(), 1u);

    // A named pipe reports no size and yields whatever its writer writes: it
    // stands for a file that grows after its size was asked. What arrives is
    // read, up to the cap.
    juce::MemoryBlock growing (bytes);
    growing.setSize (2 * (size_t) ZnRiffbox::maxImportFileBytes, true);
    const struct { const char* what; const juce::MemoryBlock& written; bool read; } piped[] {
        { "a file within the cap", bytes, true },
        { "growing past the cap", growing, false },
    };
    for (const auto& c : piped)
    {
        SCOPED_TRACE (c.what);
        const auto pipe = makeNamedPipe (dir.get().getChildFile (juce::String ("pipe ") + c.what));
        // The writer has to exist before the import opens the pipe, because opening a pipe for
        // reading waits for a writer.
        PipeWriter writer (pipe, c.written, c.written.getSize());
        ImportFixture p;
        p.add (3, 5, 2, 7);
        EXPECT_EQ (p.box.convertMidiToRiff (pipe.getFullPathName(), 0, false, 0), c.read);
        writer.join();
        // A successful import replaces the note that was there, while a refused one leaves it in
        // place.
        EXPECT_EQ (p.notes(), c.read ? (std::vector<NoteAt> { { 1, 0, 0, 0 } }) : (std::vector<NoteAt> { { 2, 3, 5, 7 } }));
    }

    // Just under the cap, note-ons in running status three bytes each, all on
    // one string, 30 ticks apart: they fill every step of the 64 measures,
    // then all land past the end; the notes keep their order and never
    // overlap. (What each note-on costs is timed in the benchmark.)
    const auto full = dir.get().getChildFile ("full.mid");
    {
        // The fixed part is 23 bytes: 18 of header and track tag, 4 of track length, and one more
        // because the first event carries a status byte. The rest holds three-byte events.
        const size_t events = ((size_t) ZnRiffbox::maxImportFileBytes - 23) / 3;
        juce::FileOutputStream out (full);
        out.write ("MThd\0\0\0\6\0\0\0\1\1\xe0MTrk", 18);
        out.writeIntBigEndian ((int) (events * 3 + 1));
        out.write ("\0\x90\x28\x64", 4);
        // Delta 30, note 40, velocity 100. Four of these fall within one step of 120 ticks, so
        // most compete for a step that is already taken.
        for (size_t i = 1; i < events; ++i)
            out.write ("\x1e\x28\x64", 3);
    }
    EXPECT_LE (full.getSize(), ZnRiffbox::maxImportFileBytes);
    EXPECT_TRUE (f.box.convertMidiToRiff (full.getFullPathName(), 0, false, 0));
    EXPECT_EQ (f.riff.measures, ZnRiff::maxMeasures);
    const auto filled = f.notes();
    // Comparing neighbours proves nothing on a nearly empty list, so there must first be more
    // notes than measures.
    ASSERT_GT (filled.size(), (size_t) ZnRiff::maxMeasures);
    for (size_t i = 1; i < filled.size(); ++i)
    {
        EXPECT_EQ (filled[i].list, filled[0].list);
        EXPECT_LT (filled[i - 1].end, filled[i].begin) << i;
    }
}

// Export keeps pitch and time but not the string, so the import chooses one again at position 0.
// The last note ends exactly at the end of measure 2, at tick 3840, which must not add a third.
TEST (RiffMidiRoundTrip, ExportedNotesComeBackOnTheirSteps)
{
    for (int mode : { 0, 1 })
    {
        RiffboxFixture out;
        // Steps and velocities are compared exactly, so this option stays off.
        out.box.exportHumanise = false;
        out.box.midiExportMode = mode;   // channel mode without a table: every string on channel 1
        out.riff.measures = 2;
        out.retime();
        out.add (0, 1, 0, 3, 100);
        out.add (2, 2, 0, 7, 90);   // 47: comes back on string 1 fret 2
        out.add (4, 7, 1, 2, 80);
        out.add (4, 5, 3, 4, 127);
        out.add (9, 9, 2, 0, 60);
        out.add (31, 31, 3, 9, 100);

        juce::MidiMessageSequence track;
        ASSERT_TRUE (out.box.buildExportTrack (track));
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (track);
        juce::MemoryOutputStream bytes;
        file.writeTo (bytes, 1);

        RiffboxFixture in;
        in.riff.measures = 2;
        in.retime();
        ASSERT_TRUE (in.box.convertMidiDataToRiff (bytes.getData(), bytes.getDataSize(), 0, 0));

        struct Expected { int list, begin, end, fret, velocity; };
        const Expected expected[] {
            { 0, 0, 1, 3, 100 }, { 1, 2, 2, 2, 90 }, { 1, 4, 7, 2, 80 }, { 2, 9, 9, 0, 60 },
            { 3, 4, 5, 4, 127 }, { 3, 31, 31, 9, 100 },
        };
        // Plain strings let GoogleTest print readable differences. The expected rows follow the
        // loop below: by list, then by step.
        std::vector<std::string> got, want;
        for (int list = 0; list < 4; ++list)
            for (const auto& n : in.riff.stringNotes[list])
                got.push_back (std::to_string (list) + " " + std::to_string (n.begin) + ".." + std::to_string (n.end)
                               + " f" + std::to_string (n.fret) + " v" + std::to_string (n.velocity));
        for (const auto& e : expected)
            want.push_back (std::to_string (e.list) + " " + std::to_string (e.begin) + ".." + std::to_string (e.end)
                            + " f" + std::to_string (e.fret) + " v" + std::to_string (e.velocity));
        EXPECT_EQ (got, want) << "mode " << mode;
        EXPECT_TRUE (in.riff.fxNotes.empty());
        EXPECT_EQ (in.riff.measures, 2);
    }
}

// Real Guitar Pro 3, 4 and 5 files written by other programs.
#include "TabTestSupport.h"

#include "tab/ZnGP5Reader.h"

using namespace tabtest;

namespace
{
// Reads a fixture with the given four-string flag. The error check is an EXPECT, so a failed read
// is reported with the file's name while the song is still returned in whatever state the reader
// left it.
ZnTabSong readFixture (const juce::String& name, bool fourString = true)
{
    ZnTabSong song;
    const auto error = readBytes (loadBytes (name), song, fourString);
    EXPECT_EQ (error, "") << name;
    return song;
}

// Measure and beat count from 0. A beat without notes makes at (0) throw, which ends the test as a
// failure. The reference points into song, so the caller has to keep that song alive while using
// it.
const ZnTabNote& firstNote (const ZnTabSong& song, int measure, int beat)
{
    return song.tracks[0].measures[(size_t) measure].beats[(size_t) beat].voices[0].notes.at (0);
}
} // namespace

TEST (GuitarProFiles, EveryFileReadsThroughItsLastMeasure)
{
    TAB_REQUIRE_DATA();
    const auto files = binaryFiles();
    // Guards the loop below: with an empty or half-filled fixture folder it would check little or
    // nothing and still pass.
    ASSERT_GE (files.size(), 30);
    for (const auto& file : files)
    {
        const auto bytes = loadBytes (file.getFileName());
        const auto version = ZnGPVersion::detect (bytes.data(), bytes.size());
        // The reader is set up by hand here, not through readFixture, because the position of the
        // byte reader is needed once the song has been read. The ASSERT stops the test before a
        // null reader is called.
        auto reader = version.createReader (true);
        ASSERT_NE (reader, nullptr) << file.getFileName();
        ZnTabByteReader in (bytes.data(), bytes.size());
        // The version has already been taken from the header bytes, and readSong expects to start
        // right behind them.
        in.seek (ZnGPVersion::headerBytes);
        ZnTabSong song;
        EXPECT_EQ (thrown ([&] { reader->readSong (in, song); }), "") << file.getFileName();
        // Whatever follows the last measure is zero padding.
        for (size_t i = in.getPosition(); i < bytes.size(); ++i)
            EXPECT_EQ (bytes[i], 0) << file.getFileName() << " at " << i;
        // Without a track the loop below would have nothing to compare. With tracks, each must
        // hold one measure per header, since measures and headers are matched by index.
        ASSERT_FALSE (song.tracks.empty()) << file.getFileName();
        for (const auto& track : song.tracks)
            EXPECT_EQ (track.measures.size(), song.measureHeaders.size()) << file.getFileName();
    }
}

TEST (GuitarProFiles, DemoBassTrackNoteForNote)
{
    TAB_REQUIRE_DATA();
    const auto song = readFixture ("Demo v5.gp5");
    ASSERT_GE (song.tracks.size(), 4u);
    const auto& bass = song.tracks[3];
    // Names carry one extra character in front, so the comparison starts at the second one.
    EXPECT_EQ (bass.name.substring (1), "Bass");
    EXPECT_FALSE (bass.percussion);
    ASSERT_EQ (bass.strings.size(), 4u);
    // MIDI pitches of the open strings from the highest to the lowest: G, D, A and E of a
    // four-string bass.
    const int tuning[] = { 43, 38, 33, 28 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bass.strings[(size_t) i].value, tuning[i]);
    EXPECT_EQ (song.tempo, 165);

    int struck = 0, continued = 0;
    // Starts below any real tick, so the first beat at 960 passes. The check in the loop allows
    // equal ticks because the notes of one chord share their beat's start.
    int previousTick = -1;
    for (const auto& measure : bass.measures)
        for (const auto& beat : measure.beats)
            for (const auto& note : beat.voices[0].notes)
            {
                EXPECT_GE (beat.start, previousTick);
                previousTick = beat.start;
                if (note.tied)
                {
                    ++continued;
                    // A tieMeasure of -1 marks a tie that found no earlier note, so this asks that
                    // each continued note of the track is linked to its origin.
                    EXPECT_GE (note.tieMeasure, 0);
                }
                else
                {
                    ++struck;
                }
            }
    EXPECT_EQ (struck, 381);
    EXPECT_EQ (continued, 8);
    // The first notes: eighths on the open E string shifted to D (36), from tick 960.
    const auto& first = bass.measures[0].beats[0];
    // Ticks count 960 to a quarter and the first measure starts at 960, not at 0. The length of
    // 480 on the next line is therefore an eighth.
    EXPECT_EQ (first.start, 960);
    EXPECT_EQ (first.voices[0].duration.getLength(), 480);
    // String numbers count from 1 and the strings vector from 0, hence the minus one: string 4 is
    // strings[3]. Open pitch plus fret is the sounding pitch.
    EXPECT_EQ (bass.strings[(size_t) first.voices[0].notes[0].string - 1].value + first.voices[0].notes[0].fret, 36);
}

TEST (GuitarProFiles, DurationsAndTupletsOfDurationGp3)
{
    TAB_REQUIRE_DATA();
    const auto song = readFixture ("Duration.gp3");
    // Each 4/4 measure adds 4 x 960 = 3840 ticks: 960, then 4800, then 8640.
    const int starts[] = { 960, 4800, 8640 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (song.measureHeaders[(size_t) i].start, starts[i]);
    const auto& measures = song.tracks[0].measures;
    EXPECT_TRUE (measures[3].beats[0].voices[0].duration.dotted);
    // A dotted quarter: 960 plus half of it, 480, gives 1440.
    EXPECT_EQ (measures[3].beats[0].voices[0].duration.getLength(), 1440);
    // Quarter triplets: 3 in the time of 2, 640 ticks each, one tuplet run.
    const auto& triplet = measures[4].beats[0].voices[0].duration;
    EXPECT_EQ (triplet.enters, 3);
    EXPECT_EQ (triplet.times, 2);
    EXPECT_EQ (triplet.getLength(), 640);
    EXPECT_EQ (measures[4].tuplets.size(), 1u);
    // Measure index 4 begins at 960 + 4 x 3840 = 16320, and one triplet quarter of 640 puts the
    // second beat at 16960.
    EXPECT_EQ (measures[4].beats[1].start, 960 + 4 * 3840 + 640);
    // Layout of the first measure: x 8, first beat 51.
    EXPECT_EQ (measures[0].x, 8);
    EXPECT_EQ (measures[0].beats[0].x, 51);
    // Four eighths in measure 2 make two beamed pairs.
    EXPECT_EQ (measures[1].beams.size(), 2u);
}

TEST (GuitarProFiles, EffectsInEveryVersion)
{
    TAB_REQUIRE_DATA();
    // The three files are held to the same expectations, measure by measure, so a difference
    // between the format readers shows up under the file name that SCOPED_TRACE adds to a failure.
    for (const auto* name : { "Effects.gp3", "Effects.gp4", "Effects.gp5" })
    {
        SCOPED_TRACE (name);
        const auto song = readFixture (name);
        EXPECT_TRUE (firstNote (song, 0, 0).effect.deadNote);
        // The beat repeats what its notes carry, so the flag has to be set on both levels. The
        // same goes for hasHammer further down.
        EXPECT_TRUE (song.tracks[0].measures[0].beats[0].hasDeadNote);
        const auto& grace = firstNote (song, 0, 1).effect;
        EXPECT_TRUE (grace.grace);
        EXPECT_EQ (grace.graceFret, 3);
        EXPECT_TRUE (firstNote (song, 0, 2).effect.ghostNote);
        EXPECT_EQ (firstNote (song, 0, 3).velocity, 127);
        EXPECT_TRUE (firstNote (song, 1, 0).effect.letRing);
        EXPECT_TRUE (firstNote (song, 1, 1).effect.harmonic);
        EXPECT_EQ (firstNote (song, 1, 1).effect.harmonicType, 0);
        EXPECT_EQ (firstNote (song, 1, 2).effect.harmonicType, 1);
        EXPECT_TRUE (firstNote (song, 1, 3).effect.hammer);
        EXPECT_TRUE (song.tracks[0].measures[1].beats[3].hasHammer);
        const auto& bend = firstNote (song, 2, 0).effect;
        EXPECT_TRUE (bend.bend);
        EXPECT_EQ (bend.bendPoints.size(), 3u);
        EXPECT_TRUE (song.tracks[0].measures[2].beats[1].effect.hasTremoloBar);
        EXPECT_TRUE (firstNote (song, 2, 2).effect.slide);
        // Tapping, slapping, popping and the fade belong to the beat's effect, not to a single
        // note's, so they are looked up on the beat.
        EXPECT_TRUE (song.tracks[0].measures[5].beats[3].effect.tapping);
        EXPECT_TRUE (song.tracks[0].measures[6].beats[0].effect.slapping);
        EXPECT_TRUE (song.tracks[0].measures[6].beats[1].effect.popping);
        EXPECT_TRUE (song.tracks[0].measures[6].beats[2].effect.fadeIn);
        // Frets up to 30 on a plain track.
        EXPECT_EQ (firstNote (song, 7, 2).fret, 30);
    }
    // These effects are checked in the .gp5 file alone. The durations are note values, so 16
    // stands for a sixteenth.
    const auto gp5 = readFixture ("Effects.gp5");
    EXPECT_TRUE (firstNote (gp5, 0, 3).effect.accentuated);
    EXPECT_EQ (firstNote (gp5, 3, 0).effect.slideType, 4);
    EXPECT_TRUE (firstNote (gp5, 4, 2).effect.trill);
    EXPECT_EQ (firstNote (gp5, 4, 2).effect.trillDuration.value, 16);
    EXPECT_EQ (firstNote (gp5, 5, 0).effect.tremoloPickingDuration.value, 16);
    EXPECT_TRUE (firstNote (gp5, 5, 1).effect.palmMute);
    EXPECT_TRUE (firstNote (gp5, 5, 2).effect.staccato);
}

TEST (GuitarProFiles, SlidesStrokesHarmonicsAndRepeats)
{
    TAB_REQUIRE_DATA();
    const auto slides = readFixture ("Slides.gp4");
    // Expected slide type of eight successive notes, with -1 for a note that must not slide at
    // all.
    const int types[] = { 1, -1, 0, -1, 4, 5, 2, 3 };
    for (int i = 0; i < 8; ++i)
    {
        // Four beats to a measure: note 6 is measure 6 / 4 = 1, beat 6 % 4 = 2, where the table
        // expects type 2.
        const auto& e = firstNote (slides, i / 4, i % 4).effect;
        EXPECT_EQ (e.slide, types[i] >= 0) << i;
        if (types[i] >= 0)
        {
            EXPECT_EQ (e.slideType, types[i]) << i;
        }
    }

    // Strokes: down then up with speed 32; the four-string flag drops the direction.
    const auto guitar = readFixture ("Strokes.gp4", false);
    EXPECT_EQ (guitar.tracks[0].measures[0].beats[0].effect.strokeDirection, 2);
    EXPECT_EQ (guitar.tracks[0].measures[1].beats[0].effect.strokeDirection, 1);
    EXPECT_EQ (guitar.tracks[0].measures[1].beats[0].effect.strokeValue, 32);
    const auto bass = readFixture ("Strokes.gp4", true);
    // The same file read with the flag set: the direction falls to 0 while the stroke's value of
    // 32 stays.
    EXPECT_EQ (bass.tracks[0].measures[0].beats[0].effect.strokeDirection, 0);
    EXPECT_EQ (bass.tracks[0].measures[0].beats[0].effect.strokeValue, 32);

    // The pitch fix-up counts strings from the flag's side: read as a guitar.
    const auto harmonics = readFixture ("Harmonics.gp5", false);
    // Expected harmonicData of the four beats. The first note is of harmonicType 2 and keeps 0;
    // the others hold 12, 5 and 7.
    const int data[] = { 0, 12, 5, 7 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (firstNote (harmonics, 0, i).effect.harmonicData, data[i]) << i;
    EXPECT_EQ (firstNote (harmonics, 0, 0).effect.harmonicType, 2);

    for (const auto* name : { "Repeat.gp4", "Repeat.gp5" })
    {
        const auto song = readFixture (name);
        int opens = 0, closes = 0;
        for (const auto& h : song.measureHeaders)
        {
            opens += h.repeatOpen ? 1 : 0;
            // A header counts as closing only with a positive repeatClose. Both totals must be
            // above zero, so a reader that loses one kind of repeat sign fails.
            closes += h.repeatClose > 0 ? 1 : 0;
        }
        EXPECT_GT (opens, 0) << name;
        EXPECT_GT (closes, 0) << name;
        EXPECT_EQ (song.tempo, 400) << name;
    }
}

TEST (GuitarProFiles, TupletsOfUnknownGp5AreBeamed)
{
    TAB_REQUIRE_DATA();
    for (const auto* name : { "Unknown.gp5", "Unknown-m.gp5" })
    {
        const auto song = readFixture (name);
        const auto& m = song.tracks[0].measures[2];
        ASSERT_EQ (m.beats.size(), 12u) << name;
        EXPECT_EQ (m.beats[0].voices[0].duration.enters, 3);
        // A triplet eighth lasts 480 x 2 / 3 = 320 ticks, and twelve of them fill the 3840 ticks
        // of a 4/4 measure.
        EXPECT_EQ (m.beats[1].start - m.beats[0].start, 320);
        ASSERT_EQ (m.tuplets.size(), 1u);
        // The last index is inclusive: one run covers beats 0 to 11, instead of four separate
        // groups of three.
        EXPECT_EQ (m.tuplets[0].last, 11);
        // Triplets beamed in the run and grid passes: 10 segments.
        EXPECT_EQ (m.beams.size(), 10u);
    }
}

TEST (GuitarProFiles, HeadersOfDemoAndMeasureHeaderFiles)
{
    TAB_REQUIRE_DATA();
    const auto demo = readFixture ("Demo v5.gp5");
    const auto& h = demo.measureHeaders;
    EXPECT_EQ (h[0].markerName.substring (1), "Intro");
    EXPECT_EQ (h[17].markerName.substring (1), "Theme");
    EXPECT_TRUE (h[0].repeatOpen);
    EXPECT_EQ (h[3].repeatClose, 1);     // stored minus one in Guitar Pro 5
    // Alternative endings are a bit mask: ending 1 sets the value 1 and ending 2 the value 2, so a
    // 3, as in the .gp4 file below, stands for both.
    EXPECT_EQ (h[3].repeatAlternative, 1);
    EXPECT_EQ (h[4].repeatAlternative, 2);
    EXPECT_EQ (h[5].keySignature, 9);    // two flats
    EXPECT_TRUE (h[16].doubleBar);
    EXPECT_EQ (h[1].start, 4800);

    struct Count
    {
        int track, bends, hammers, dead, ties;
    };
    // Totals per track index over the first voice. The 8 ties of track 3 are the 8 continued notes
    // counted in DemoBassTrackNoteForNote.
    for (const auto& c : { Count { 0, 0, 8, 48, 32 }, Count { 1, 9, 32, 6, 6 }, Count { 3, 0, 8, 18, 8 } })
    {
        int bends = 0, hammers = 0, dead = 0, ties = 0;
        for (const auto& m : demo.tracks[(size_t) c.track].measures)
            for (const auto& b : m.beats)
                for (const auto& n : b.voices[0].notes)
                {
                    // The flags are bools, so each one set adds 1 to its total.
                    bends += n.effect.bend;
                    hammers += n.effect.hammer;
                    dead += n.effect.deadNote;
                    ties += n.tied;
                }
        EXPECT_EQ (bends, c.bends) << c.track;
        EXPECT_EQ (hammers, c.hammers) << c.track;
        EXPECT_EQ (dead, c.dead) << c.track;
        EXPECT_EQ (ties, c.ties) << c.track;
    }
    EXPECT_TRUE (demo.tracks[4].percussion);

    const auto gp4 = readFixture ("Measure Header.gp4");
    EXPECT_TRUE (gp4.measureHeaders[0].doubleBar);
    EXPECT_EQ (gp4.measureHeaders[0].keySignature, 5);
    EXPECT_EQ (gp4.measureHeaders[1].timeSignature.numerator, 3);
    EXPECT_EQ (gp4.measureHeaders[1].keySignatureType, 1);
    EXPECT_EQ (gp4.measureHeaders[1].markerName.substring (1), "Marker");
    EXPECT_EQ (gp4.measureHeaders[1].repeatAlternative, 3);
    // The second measure is in 3/4 and starts at 4800, so the third follows after 3 x 960 ticks,
    // at 7680.
    EXPECT_EQ (gp4.measureHeaders[2].start, 4800 + 3 * 960);

    const auto gp3 = readFixture ("Effects.gp3");
    EXPECT_EQ (gp3.measureHeaders[13].timeSignature.numerator, 7);
    EXPECT_EQ (gp3.measureHeaders[13].timeSignature.denominator.value, 8);
    // The 7/8 signature only shifts measures after this one. Its own start still counts 13 full
    // 4/4 measures: 960 + 13 x 3840 = 50880.
    EXPECT_EQ (gp3.measureHeaders[13].start, 960 + 13 * 3840);
}

TEST (GuitarProFiles, TiesOfTieGp5)
{
    TAB_REQUIRE_DATA();
    const auto song = readFixture ("Tie.gp5");
    const auto& m0 = song.tracks[0].measures[0];
    const auto& tied = m0.beats[2].voices[0].notes[0];
    EXPECT_TRUE (tied.tied);
    EXPECT_EQ (tied.fret, 2);
    // Tie origins are given as zero-based indices: the third beat continues the second, whose note
    // must be marked as the origin in turn.
    EXPECT_EQ (tied.tieBeat, 1);
    EXPECT_TRUE (m0.beats[1].voices[0].notes[0].tieOrigin);
    EXPECT_EQ (m0.beats[2].hasTie, 1);
    // A tie across the bar line takes the fret of the last beat before it.
    const auto& across = song.tracks[0].measures[1].beats[0].voices[0].notes[0];
    EXPECT_EQ (across.tieMeasure, 0);
    EXPECT_EQ (across.tieBeat, 3);
    EXPECT_EQ (across.fret, 4);
    // A second-voice tie without an earlier note on its string.
    const auto& orphan = m0.beats[2].voices[1].notes[0];
    EXPECT_EQ (orphan.fret, 0);
    EXPECT_EQ (orphan.tieMeasure, -1);
}

TEST (GuitarProFiles, ChordDiagrams)
{
    TAB_REQUIRE_DATA();
    for (const auto* name : { "Chords.gp3", "Chords.gp4", "Chords.gp5" })
    {
        const auto song = readFixture (name, false);
        juce::StringArray names;
        for (const auto& m : song.tracks[0].measures)
            for (const auto& b : m.beats)
                if (! b.effect.chord.frets.empty())
                {
                    // A diagram holds one fret entry for each string of its track; beats with an
                    // empty list have no chord and are passed over.
                    EXPECT_EQ (b.effect.chord.frets.size(), song.tracks[0].strings.size());
                    // Collects the names in playing order, less their first character. Joined into
                    // one text, they let a single comparison cover spelling, order and number of
                    // the diagrams.
                    names.add (b.effect.chord.name.substring (1));
                }
        // Fixed-size name blocks end at their length byte, never in padding.
        EXPECT_EQ (names.joinIntoString ("|"), "C|C|C7|C5|C9|C9-|C/A|C11/9-|C13/11-|C/5+|Cadd9|C|F|E|Gm6add9/F") << name;
    }
}

// Single read steps of the Guitar Pro 3 reader on hand-made bytes, and a
// small whole song for start ticks and layout.
#include "TabTestSupport.h"

#include <algorithm>
#include <climits>

using namespace tabtest;

namespace
{
// Feeds the Guitar Pro 3 reader byte streams built by hand and checks what it stores, clamps and
// refuses. The single-step tests write one note, duration or header in file order, call that read
// method directly and compare the result. The whole-song tests pass gp3Song to readBytes, which
// returns an empty string on success and the error text on failure. Field order and sizes in
// gp3Song are shared knowledge: the measure-slot test patches such a song at a computed offset, so
// changes to the leading fields must be repeated there.
ZnTabTrack plainTrack (int strings = 4)
{
    ZnTabTrack track;
    track.number = 1;
    for (int i = 0; i < strings; ++i)
        track.strings.push_back ({ i + 1, 40 - 5 * i });
    return track;
}

/** A Guitar Pro 3 song: one 4-string track, measures of quarter notes, each
    beat with notes on its first notesPerBeat strings. */
ByteWriter gp3Song (const std::vector<int>& beatsPerMeasure, int denominatorByte = 4, int notesPerBeat = 1,
                    int tempo = 120, int capo = 0)
{
    ByteWriter w;
    w.header ("FICHIER GUITAR PRO v3.00");
    for (int i = 0; i < 8; ++i)
        w.text (i == 0 ? "Title" : "");
    w.i32 (0);                              // notice lines
    w.u8 (0).i32 (tempo).i32 (0);           // triplet feel, tempo, key
    for (int c = 0; c < 64; ++c)
        w.i32 (33).u8 (100).u8 (64).zeros (4).zeros (2);
    w.i32 ((int) beatsPerMeasure.size()).i32 (1);
    for (size_t m = 0; m < beatsPerMeasure.size(); ++m)
    {
        // Flags 0x03 announce a numerator and a denominator byte. Later measures send flags 0 and
        // inherit both, so denominatorByte has to go into the first header.
        if (m == 0)
            w.u8 (0x03).u8 (4).u8 (denominatorByte);
        else
            w.u8 (0);
    }
    w.u8 (0).fixed ("Bass", 41).i32 (4).i32 (43).i32 (38).i32 (33).i32 (28).i32 (0).i32 (0).i32 (0);
    w.i32 (1).i32 (1).i32 (2).i32 (24).i32 (capo).u8 (255).u8 (0).u8 (0).u8 (0);
    for (const int beats : beatsPerMeasure)
    {
        w.i32 (beats);
        for (int b = 0; b < beats; ++b)
        {
            // String 1 is bit 0x40, with the next strings on the lower bits. For one note 0x78 <<
            // 3 is 0x3C0, masked to 0x40; for four, 0x78 stays whole. The bits set must match the
            // notes written below, or the reader loses its place.
            w.u8 (0).u8 (0).u8 ((0x78 << (4 - notesPerBeat)) & 0x78);   // quarter, strings 1 to notesPerBeat
            for (int n = 0; n < notesPerBeat; ++n)
                w.u8 (0x20).u8 (0).u8 (b % 24);                            // fret b
        }
    }
    return w;
}
} // namespace

TEST (GuitarPro3Reader, VelocityFretAndTieOfANote)
{
    // Bytes in file order: flags, note type, a dynamic if flag 0x10 is set, fret. The velocities
    // fit 16 * dynamic - 1: 6 gives 95 and 8 gives 127, while 0 would give -1 and 9 would give
    // 143, so the ends are held at 1 and 127.
    struct Case
    {
        std::vector<int> bytes;
        int fret, velocity;
        bool tied;
    };
    const Case cases[] = {
        { { 0x30, 1, 8, 3 }, 3, 127, false },      // dynamic 8
        { { 0x30, 1, 6, 3 }, 3, 95, false },       // dynamic 6
        { { 0x20, 1, 3 }, 3, 95, false },          // no dynamic keeps 95
        { { 0x30, 1, 0, 3 }, 3, 1, false },        // dynamic 0 kept audible
        { { 0x30, 1, 9, 3 }, 3, 127, false },      // dynamic 9 clamped
        { { 0x20, 2, 7 }, 0, 95, true },           // orphan tie
        { { 0x20, 1, -1 }, 0, 95, false },         // fret -1 stored as 0
        { { 0x20, 1, 99 }, 99, 95, false },        // highest fret
    };
    for (const auto& c : cases)
    {
        ByteWriter w;
        for (int b : c.bytes)
            w.u8 (b);
        Bytes data (w);
        ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
        auto track = plainTrack();
        ZnTabNote note;
        // The track has no earlier notes, so the type 2 note finds nothing to tie to: it stays
        // marked as tied, but gets fret 0 instead of the 7 in the file.
        reader.readNote (data.in, note, track.strings[0], track, note.effect);
        EXPECT_EQ (note.fret, c.fret);
        EXPECT_EQ (note.velocity, c.velocity);
        EXPECT_EQ (note.tied, c.tied);
        EXPECT_EQ (note.tieMeasure, -1);
        EXPECT_EQ (note.tieNote, -1);
        EXPECT_TRUE (data.in.isExhausted());
    }
}

TEST (GuitarPro3Reader, BadFretsAndDurationsThrow)
{
    // One past the highest fret 99, one below the -1 that is still accepted, and a note whose fret
    // byte is missing.
    const std::vector<std::vector<int>> notes = { { 0x20, 1, 100 }, { 0x20, 1, -2 }, { 0x20, 1 } };
    for (const auto& bytes : notes)
    {
        ByteWriter w;
        for (int b : bytes)
            w.u8 (b);
        Bytes data (w);
        ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
        auto track = plainTrack();
        track.banjo = true;
        ZnTabNote note;
        EXPECT_EQ (thrown ([&] { reader.readNote (data.in, note, track.strings[0], track, note.effect); }),
                   "load tab failed");
    }

    // Codes -2 to 6 are valid, as the next test shows, so -3 and 7 are the nearest bad neighbours.
    for (const int code : { -4, -3, 7, -5 })
    {
        Bytes data (ByteWriter().u8 (code));
        ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
        ZnTabDuration d;
        EXPECT_EQ (thrown ([&] { reader.readDuration (data.in, 0, d); }), "load tab failed") << code;
    }
}

TEST (GuitarPro3Reader, DurationsAndTuplets)
{
    // A code gives the note value 2^(code + 2): -2 is a whole note, 0 a quarter, 6 a 256th. Flag
    // 0x20 adds a tuplet number, which division keeps as read while enters and times hold the
    // ratio; 4 and 8 come out as 3:2.
    struct Case
    {
        int code, flags, tuplet, value, division, enters, times;
    };
    const Case cases[] = {
        { -2, 0, 0, 1, 1, 1, 1 },    { 0, 0, 0, 4, 1, 1, 1 },   { 6, 0, 0, 256, 1, 1, 1 },
        { 1, 0x20, 3, 8, 3, 3, 2 },  { 1, 0x20, 4, 8, 4, 3, 2 }, { 1, 0x20, 8, 8, 8, 3, 2 },
        { 2, 0x20, 5, 16, 5, 5, 4 }, { 2, 0x20, 12, 16, 12, 12, 8 },
    };
    for (const auto& c : cases)
    {
        ByteWriter w;
        w.u8 (c.code);
        if (c.flags & 0x20)
            w.i32 (c.tuplet);
        Bytes data (w);
        ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
        ZnTabDuration d;
        reader.readDuration (data.in, c.flags, d);
        EXPECT_EQ (d.value, c.value);
        EXPECT_EQ (d.division, c.division);
        EXPECT_EQ (d.enters, c.enters);
        EXPECT_EQ (d.times, c.times);
    }

    // Every duration the binary files can hold lasts 8 ticks or more: a 256th
    // (15) in a 7:4 tuplet is the shortest.
    int shortest = INT_MAX;
    // Also tries tuplet numbers that name no usual tuplet, such as 0 and 1. The minimum is 15 * 4
    // / 7 = 8.57, cut to 8 in whole ticks.
    for (int code = -2; code <= 6; ++code)
        for (const int flags : { 0, 0x01, 0x20, 0x21 })
            for (int tuplet = 0; tuplet <= 13; ++tuplet)
            {
                ByteWriter w;
                w.u8 (code);
                if (flags & 0x20)
                    w.i32 (tuplet);
                Bytes data (w);
                ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
                ZnTabDuration d;
                reader.readDuration (data.in, flags, d);
                shortest = std::min (shortest, d.getLength());
            }
    EXPECT_EQ (shortest, 8);
}

TEST (GuitarPro3Reader, StrokesAndAlternateEndings)
{
    for (const bool fourString : { false, true })
    {
        // Flag 0x40 brings two stroke bytes. The 4 gives value 16 in both readers; the one made
        // for four strings drops the direction and keeps the value.
        Bytes data (ByteWriter().u8 (0x40).u8 (4).u8 (0));
        ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", fourString);
        ZnTabBeat beat;
        ZnTabNoteEffect effect;
        reader.readBeatEffects (data.in, beat, effect);
        EXPECT_EQ (beat.effect.strokeDirection, fourString ? 0 : 2);
        EXPECT_EQ (beat.effect.strokeValue, 16);
    }

    ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
    Bytes none ({});
    ZnTabSong song;
    auto add = [&song] (bool open, int mask)
    {
        ZnTabMeasureHeader h;
        h.number = (int) song.measureHeaders.size() + 1;
        h.repeatOpen = open;
        h.repeatAlternative = mask;
        song.measureHeaders.push_back (h);
    };
    add (true, 0);
    add (false, 0b001);
    // Ending number n covers bits 0 to n - 1, less those taken since the last repeat opening: for
    // 2, 0b011 without 0b001 leaves 0b010. For 3 below, 0b111 without 0b011 leaves 0b100.
    EXPECT_EQ (reader.parseRepeatAlternative (none.in, song, 3, 2), 0b010);
    add (false, 0b010);
    EXPECT_EQ (reader.parseRepeatAlternative (none.in, song, 4, 3), 0b100);
    add (true, 0);
    // The new opening at measure 4 stops the search, so bit 0 is free again although measure 2
    // used it.
    EXPECT_EQ (reader.parseRepeatAlternative (none.in, song, 5, 1), 0b001);
    EXPECT_EQ (reader.parseRepeatAlternative (none.in, song, 5, 0), 0);
}

TEST (GuitarPro3Reader, HeadersKeysAndTimeSignatures)
{
    ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
    ZnTabSong song;
    ZnTabTimeSignature ts;
    Bytes flats (ByteWriter().u8 (0x40).u8 (-4).u8 (1));
    const auto header = reader.readMeasureHeader (flats.in, 0, ts, song);
    // The key byte is signed, and flats are stored above 7: -4 becomes 7 + 4 = 11.
    EXPECT_EQ (header.keySignature, 11);
    EXPECT_EQ (header.keySignatureType, 1);

    for (const auto& bytes : { std::vector<int> { 0x01, 0 }, { 0x02, 0 }, { 0x02, -4 }, { 0x01, -1 } })
    {
        ByteWriter w;
        for (int b : bytes)
            w.u8 (b);
        Bytes data (w);
        ZnTabTimeSignature running;
        EXPECT_EQ (thrown ([&] { reader.readMeasureHeader (data.in, 0, running, song); }), "load tab failed");
    }

    // One beat more than the 500 a voice may hold. The bytes of all 501 are present, so the
    // refusal comes from the count and not from running out of data.
    ByteWriter many;
    many.i32 (501);
    for (int i = 0; i < 501; ++i)
        many.u8 (0).u8 (0).u8 (0);
    Bytes data (many);
    ZnTabMeasure measure;
    auto track = plainTrack();
    int x = 0;
    EXPECT_EQ (thrown ([&] { reader.readMeasure (data.in, measure, track, x); }), "load tab failed");
}

TEST (GuitarPro3Reader, TempoOfTheSongAndOfAMixTable)
{
    // The song's tempo lies in 0..999 (0: none given, played at 120); a mix
    // table's new tempo is at most 999, and a negative one changes nothing.
    struct Case { int inFile, song, mixTable, header; };
    const Case cases[] = {
        { 120, 120, 120, 120 },          { 1, 1, 1, 1 },
        { 999, 999, 999, 999 },          { 1000, 999, 999, 999 },
        { 10000000, 999, 999, 999 },     { INT_MAX, 999, 999, 999 },
        { 0, 0, 0, 0 },                  { -1, 0, -1, 77 },
        { INT_MIN, 0, INT_MIN, 77 },
    };
    for (const auto& c : cases)
    {
        ZnTabSong song;
        ASSERT_EQ (readBytes (gp3Song ({ 1, 1 }, 4, 1, c.inFile).bytes, song), "") << c.inFile;
        EXPECT_EQ (song.tempo, c.song) << c.inFile;
        for (const auto& header : song.measureHeaders)
            EXPECT_EQ (header.tempo, c.song) << c.inFile;

        // Instrument and six values absent, then the tempo and its transition.
        ByteWriter w;
        for (int i = 0; i < 7; ++i)
            w.u8 (-1);
        w.i32 (c.inFile);
        // A transition byte follows just for a tempo of 0 or more. With a negative one none is
        // written, so a reader that expected it would run past the end.
        if (c.inFile >= 0)
            w.u8 (0);
        Bytes data (w);
        ZnGP3Reader reader ("FICHIER GUITAR PRO v3.00", true);
        ZnTabMeasure measure;
        // A tempo that none of the cases uses, so a header left alone can be told from one that
        // was set.
        measure.header.tempo = 77;
        ZnTabMixTableChange change;
        reader.readMixTableChange (data.in, measure, change);
        EXPECT_TRUE (data.in.isExhausted()) << c.inFile;
        EXPECT_EQ (change.tempo.value, c.mixTable) << c.inFile;
        EXPECT_EQ (measure.header.tempo, c.header) << c.inFile;
    }
}

TEST (GuitarPro3Reader, CapoOfATrack)
{
    // A track's capo lies on the neck, 0..22: below the nut it reads as
    // none, past the last fret as a capo there; the song is kept.
    struct Case { int inFile, capo; };
    const Case cases[] = {
        { 0, 0 },       { 2, 2 },      { 22, 22 },         { 23, 22 },
        { -1, 0 },      { -12, 0 },    { INT_MAX, 22 },    { INT_MIN, 0 },
    };
    for (const auto& c : cases)
    {
        ZnTabSong song;
        ASSERT_EQ (readBytes (gp3Song ({ 1 }, 4, 1, 120, c.inFile).bytes, song), "") << c.inFile;
        ASSERT_EQ (song.tracks.size(), 1u);
        EXPECT_EQ (song.tracks[0].capo, c.capo) << c.inFile;
        EXPECT_EQ (song.tracks[0].measures.at (0).beats.size(), 1u) << c.inFile;
    }
}

TEST (GuitarPro3Reader, WholeSongStartsAndLayout)
{
    ZnTabSong song;
    ASSERT_EQ (readBytes (gp3Song ({ 1, 4, 4 }).bytes, song), "");
    EXPECT_EQ (song.title.substring (1), "Title");
    ASSERT_EQ (song.measureHeaders.size(), 3u);
    // Starts count from 960, one quarter, and a 4/4 measure takes 4 * 960 = 3840 ticks, even the
    // first one, which holds a single beat.
    EXPECT_EQ (song.measureHeaders[0].start, 960);
    EXPECT_EQ (song.measureHeaders[1].start, 4800);
    EXPECT_EQ (song.measureHeaders[2].start, 8640);
    const auto& track = song.tracks[0];
    EXPECT_EQ (track.name.substring (1), "Bass");
    EXPECT_EQ (track.measures[0].x, 8);
    EXPECT_EQ (track.measures[0].beats[0].x, 51);
    EXPECT_EQ (track.measures[1].beats[3].start, 4800 + 3 * 960);
    EXPECT_EQ (track.measures[1].beats[3].voices[0].notes[0].fret, 3);

    ZnTabSong one;
    ASSERT_EQ (readBytes (gp3Song ({ 1 }).bytes, one), "");
    EXPECT_EQ (one.tracks[0].width, 83);

    // A denominator byte of 0 has no length and is refused.
    ZnTabSong bad;
    EXPECT_EQ (readBytes (gp3Song ({ 1 }, 0).bytes, bad), "load tab failed");
}

TEST (GuitarPro3Reader, SongWideCapOnMeasureSlots)
{
    // 10000 measures of 51 tracks exceed the cap even when the bytes are there.
    auto w = gp3Song ({ 1 });
    // Adds up to 857, the offset of the measure count; the track count follows at 861.
    const size_t counts = 31 + 10 + 7 * 5 + 4 + 9 + 64 * 12;   // header, texts, notices, song, channels
    ByteWriter patch;
    patch.i32 (10000).i32 (51);
    std::copy (patch.bytes.begin(), patch.bytes.end(), w.bytes.begin() + (std::ptrdiff_t) counts);
    // Cuts off the old headers and track right behind the two counts, so that the zeros below take
    // their place.
    w.bytes.resize (counts + 8);
    w.zeros (10000 + 51 * 98 + 10000 * 51 * 4);   // enough for headers, tracks and empty measures
    ZnTabSong song;
    EXPECT_EQ (readBytes (w.bytes, song), "load tab failed");
    EXPECT_TRUE (song.tracks.empty());
}

TEST (GuitarPro3Reader, SongMemoryGrowsWithTheFile)
{
    // 50,000 beats within every count cap: of one note each, the song takes
    // some 110 times the file's bytes and reads; of four, some 90 times and
    // more than the floor, and is refused.
    const std::vector<int> measures (100, ZnGP3Reader::maxBeatsPerVoice);
    // A beat takes 3 bytes plus 3 for each note, so the beats fill about 300,000 bytes with one
    // note and 750,000 with four. The larger song has the lower ratio and is still refused: the
    // ratio alone does not decide, the floor must be passed too.
    struct Case { int notesPerBeat; bool reads; };
    for (const auto& c : { Case { 1, true }, Case { 4, false } })
    {
        const auto w = gp3Song (measures, 4, c.notesPerBeat);
        ZnTabSong song;
        EXPECT_EQ (readBytes (w.bytes, song), c.reads ? "" : "load tab failed") << c.notesPerBeat;
        if (c.reads)
            EXPECT_EQ (song.tracks[0].measures[99].beats[499].voices[0].notes.size(), 1u);
    }
}

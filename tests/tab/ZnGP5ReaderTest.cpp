// The Guitar Pro 5 reader: a song written here in both layouts, and single
// read steps on hand-made bytes.
#include "TabTestSupport.h"

#include "tab/ZnGP5Reader.h"

#include <climits>
#include <sstream>

using namespace tabtest;

namespace
{
// Writes whole songs in the v5.00 and v5.10 layouts and checks that both read to the same model;
// further tests run single read steps on hand-made bytes. gp5Song puts the fields out in file
// order, with mixTable filling in the first beat's change, and readBytes loads the result.
// describe turns a loaded song into text, so that one comparison covers many fields. The layout500
// branches mark where the layouts differ: one byte too many or too few there shifts what follows.
// readOneNote gives the note tests a fresh four-string track per call.
const char* v500 = "FICHIER GUITAR PRO v5.00";
const char* v510 = "FICHIER GUITAR PRO v5.10";

// Follows the order the reader expects. A value given as -1 has no transition byte later on, so of
// the six values volume alone gets one. A negative tempo drops its transition and, in v5.10, the
// hide byte with it.
void mixTable (ByteWriter& w, bool layout500, int tempo)
{
    w.u8 (-1).zeros (16);
    w.u8 (100).u8 (-1).u8 (-1).u8 (-1).u8 (-1).u8 (-1);   // volume only
    w.text ("Fast").i32 (tempo);
    w.u8 (2);                                               // volume transition
    if (tempo >= 0)
    {
        w.u8 (0);                                           // tempo transition
        if (! layout500)
            w.u8 (1);                                       // hide tempo
    }
    w.u8 (0x01).u8 (0);                                     // all tracks: volume; wah
    if (! layout500)
        w.text ("").text ("");
}

/** A two-measure, one-track song in the v5.00 or the v5.10 layout; its first
    beat changes the tempo to mixTempo. */
ByteWriter gp5Song (bool layout500, int tempo = 100, int mixTempo = 140, int capo = 0)
{
    ByteWriter w;
    w.header (layout500 ? v500 : v510);
    for (const auto* s : { "Song", "Sub", "Artist", "Album", "Words", "Music", "(c)", "Tabber", "Do it" })
        w.text (s);
    w.i32 (1).text ("notice");
    w.i32 (1);                                             // lyrics track
    for (int i = 0; i < 5; ++i)
        w.i32 (i + 1).text (i == 0 ? "la la" : "");
    if (! layout500)
        w.zeros (19);
    // Margins go out as left 11, right 12, top 13, bottom 14, all different so that a swap shows.
    // The 90 is a percentage and reads as a score size of 0.9; the flag bytes 0x80 and 0x00 read
    // as 0x80, low byte first.
    w.i32 (216).i32 (279).i32 (11).i32 (12).i32 (13).i32 (14).i32 (90).u8 (0x80).u8 (0x00);
    for (int i = 0; i < 10; ++i)
        w.text (std::string (1, 'T') + (char) ('0' + i));
    w.text ("Moderate").i32 (tempo);
    if (! layout500)
        w.u8 (1);
    w.u8 (-2).i32 (1);                                      // key, octave
    for (int c = 0; c < 64; ++c)
        w.i32 (34).u8 (100).u8 (64).zeros (4).zeros (2);
    w.zeros (42);
    w.i32 (2).i32 (1);
    // Measure 1: 4/4; measure 2: repeat close 2 and a marker, triplet feel eighths.
    w.u8 (0x03).u8 (4).u8 (4).zeros (4).u8 (0).u8 (0);
    // Flags 0x28 are repeat close 0x08 and marker 0x20. The close byte 3 reads as 2, one less than
    // stored; the marker is a text and a colour. The last 1 is the triplet feel.
    w.u8 (0).u8 (0x28).u8 (3).text ("Verse").u8 (1).u8 (2).u8 (3).u8 (0).u8 (0).u8 (1);
    // The track: padding byte first.
    w.u8 (0).u8 (0).fixed ("Bass", 41).i32 (4).i32 (43).i32 (38).i32 (33).i32 (28).i32 (0).i32 (0).i32 (0);
    w.i32 (1).i32 (1).i32 (2).i32 (24).i32 (capo).u8 (0).u8 (255).u8 (0).u8 (0);
    // From here to the end of the track the layouts differ: 44 and 2 zero bytes in v5.00, but 49,
    // two texts and 1 in v5.10.
    w.zeros (layout500 ? 44 : 49);
    if (! layout500)
        w.text ("").text ("");
    w.zeros (layout500 ? 2 : 1);
    // Measure 1, voice 1: a quarter with a mix table on string 1, an eighth on string 2.
    w.i32 (2);
    w.u8 (0x10).u8 (0);
    mixTable (w, layout500, mixTempo);
    // Note flags 0x32 are 0x20 for type and fret, 0x10 for a dynamic and 0x02 for a heavy accent;
    // dynamic 6 reads as velocity 95. One byte ends the note and two end the beat.
    w.u8 (0x40).u8 (0x32).u8 (1).u8 (6).u8 (5).u8 (0).i16 (0);
    w.u8 (0).u8 (1).u8 (0x20).u8 (0x20).u8 (1).u8 (3).u8 (0).i16 (0);
    // Voice 2: a rest.
    w.i32 (1).u8 (0x40).u8 (2).u8 (0).u8 (0).i16 (0);
    w.u8 (0);
    // Measure 2: a tie on string 2, heavy accent; voice 2 empty.
    w.i32 (1).u8 (0).u8 (0).u8 (0x20).u8 (0x22).u8 (2).u8 (9).u8 (0).i16 (0);
    w.i32 (0);
    w.u8 (0);
    return w;
}

/** Everything a reader writes, as text; hideTempo left out when asked. */
std::string describe (const ZnTabSong& s, bool withHideTempo)
{
    std::ostringstream o;
    // Brackets mark where a text ends, so empty and neighbouring texts can't run together in the
    // comparison.
    auto t = [&o] (const juce::String& text) { o << '[' << text.toStdString() << ']'; };
    for (const auto* text : { &s.title, &s.subtitle, &s.artist, &s.album, &s.words, &s.music, &s.copyright,
                              &s.tabAuthor, &s.instructions, &s.titleTemplate, &s.copyrightTemplate,
                              &s.pageNumberTemplate, &s.tempoName })
        t (*text);
    o << s.lyricsTrack << s.lyrics.size() << ' ' << s.pageWidth << ' ' << s.pageHeight << ' ' << s.marginLeft << ' '
      << s.marginTop << ' ' << s.marginRight << ' ' << s.marginBottom << ' ' << s.scoreSize << ' '
      << s.headerFooterFlags << ' ' << s.tempo << ' ' << s.key << ' ' << s.octave << ' ' << s.tripletFeel << '\n';
    if (withHideTempo)
        o << "hide " << s.hideTempo << '\n';
    for (const auto& h : s.measureHeaders)
        o << "H" << h.number << ' ' << h.start << ' ' << h.timeSignature.numerator << '/'
          << h.timeSignature.denominator.value << ' ' << h.repeatOpen << h.repeatClose << ' ' << h.repeatAlternative
          << ' ' << h.keySignature << ' ' << h.tempo << ' ' << h.tripletFeel << ' ' << h.markerColour << '\n';
    for (const auto& tr : s.tracks)
    {
        t (tr.name);
        o << tr.number << tr.percussion << ' ' << tr.strings.size() << ' ' << tr.channel.instrument << ' '
          << tr.fretCount << ' ' << tr.colour << ' ' << tr.width << '\n';
        for (const auto& m : tr.measures)
        {
            o << " M" << m.x << ' ' << m.header.tempo << ' ' << m.beams.size() << '\n';
            for (const auto& b : m.beats)
            {
                o << "  B" << b.start << ' ' << b.x << ' ' << b.hasTie << b.hasAccent << ' '
                  << b.mixTableChange.tempo.value << ' ' << b.mixTableChange.volume.value << '/'
                  << b.mixTableChange.volume.duration << b.mixTableChange.volume.allTracks;
                t (b.mixTableChange.tempoName);
                if (withHideTempo)
                    o << " hide " << b.mixTableChange.hideTempo;
                for (const auto& v : b.voices)
                {
                    o << " v" << v.duration.value << v.empty << ':';
                    for (const auto& n : v.notes)
                        o << n.string << '/' << n.fret << '/' << n.velocity << '/' << n.tied << n.tieMeasure
                          << n.tieBeat << n.tieNote << n.effect.heavyAccentuated << ' ';
                }
                o << '\n';
            }
        }
    }
    return o.str();
}

ZnTabNote readOneNote (ZnGP5Reader& reader, ZnTabByteReader& in, int stringNumber)
{
    // stringNumber must lie in 1 to 4; a 0 would wrap around in the size_t index below. The new
    // track holds no earlier notes, so a tie would find no origin.
    ZnTabTrack track;
    track.number = 1;
    for (int i = 0; i < 4; ++i)
        track.strings.push_back ({ i + 1, 43 - 5 * i });
    ZnTabNote note;
    reader.readNote (in, note, track.strings[(size_t) stringNumber - 1], track, note.effect);
    return note;
}
} // namespace

TEST (GuitarPro5Reader, BothLayoutsReadToTheSameModel)
{
    ZnTabSong old, current;
    ASSERT_EQ (readBytes (gp5Song (true).bytes, old), "");
    ASSERT_EQ (readBytes (gp5Song (false).bytes, current), "");
    // The hide flags are the one expected difference: left out, the songs match; put back, they
    // must differ.
    EXPECT_EQ (describe (old, false), describe (current, false));
    EXPECT_NE (describe (old, true), describe (current, true));
    EXPECT_TRUE (old.hideTempo);           // as made: no byte in v5.00
    EXPECT_TRUE (current.hideTempo);
    // A beat's flag starts as false and v5.00 has no byte to change it, while v5.10 reads the 1
    // written by mixTable.
    EXPECT_FALSE (old.tracks[0].measures[0].beats[0].mixTableChange.hideTempo);
    EXPECT_TRUE (current.tracks[0].measures[0].beats[0].mixTableChange.hideTempo);

    const auto& s = current;
    EXPECT_EQ (s.music.substring (1), "Music");
    // T7 and T8 are joined by a line break, and both keep a leading character 0x02; other checks
    // drop that character with substring (1).
    EXPECT_EQ (s.copyrightTemplate, "\x02T7\n\x02T8");
    EXPECT_EQ (s.headerFooterFlags, 0x80);
    EXPECT_EQ (s.marginRight, 12);
    EXPECT_EQ (s.marginTop, 13);
    EXPECT_FLOAT_EQ (s.scoreSize, 0.9f);
    EXPECT_EQ (s.key, -2);
    EXPECT_EQ (s.octave, 1);
    EXPECT_EQ (s.measureHeaders[1].repeatClose, 2);
    EXPECT_EQ (s.measureHeaders[1].markerName.substring (1), "Verse");
    EXPECT_EQ (s.measureHeaders[1].tripletFeel, 1);
    EXPECT_EQ (s.measureHeaders[1].start, 4800);
    const auto& bass = s.tracks[0];
    EXPECT_EQ (bass.measures[0].header.tempo, 140);
    const auto& second = bass.measures[0].beats[1];
    EXPECT_EQ (second.start, 1920);
    EXPECT_EQ (second.voices[0].notes[0].fret, 3);
    EXPECT_FALSE (bass.measures[0].beats[0].voices[1].empty);   // status 2: a rest
    const auto& tie = bass.measures[1].beats[0].voices[0].notes[0];
    EXPECT_TRUE (tie.tied);
    // The file holds fret 9, but a tie takes the fret of its origin, the 3 on string 2 in measure
    // 1. tieBeat counts from 0, so 1 is that measure's second beat.
    EXPECT_EQ (tie.fret, 3);
    EXPECT_EQ (tie.tieBeat, 1);
    EXPECT_TRUE (tie.effect.heavyAccentuated);
    EXPECT_TRUE (second.voices[0].notes[0].tieOrigin);
    EXPECT_EQ (bass.measures[0].beats[0].voices[0].notes[0].velocity, 95);
}

TEST (GuitarPro5Reader, TempoOfTheSongAndOfAMixTable)
{
    // The song's tempo lies in 0..999 (0: none given, played at 120); a mix
    // table's new tempo is at most 999, and a negative one changes nothing.
    struct Case { int song, mixTable, songRead, mixRead, measureRead; };
    // A mix table tempo of 0 is a change and sets the measure to 0, whereas -1 stays in the beat
    // as read and leaves the measure at the song's tempo.
    const Case cases[] = {
        { 100, 140, 100, 140, 140 },     { 999, 999, 999, 999, 999 },    { 1000, 1000, 999, 999, 999 },
        { 10000000, INT_MAX, 999, 999, 999 },                          { 1, 0, 1, 0, 0 },
        { 0, -1, 0, -1, 0 },             { -1, -1, 0, -1, 0 },           { INT_MIN, 5, 0, 5, 5 },
    };
    for (const bool layout500 : { true, false })
        for (const auto& c : cases)
        {
            ZnTabSong song;
            ASSERT_EQ (readBytes (gp5Song (layout500, c.song, c.mixTable).bytes, song), "") << c.song;
            EXPECT_EQ (song.tempo, c.songRead) << c.song;
            // The song's header list keeps the song tempo; a mix table changes the header held by
            // the track's measure, checked below.
            EXPECT_EQ (song.measureHeaders[1].tempo, c.songRead) << c.song;
            const auto& first = song.tracks[0].measures[0];
            EXPECT_EQ (first.beats[0].mixTableChange.tempo.value, c.mixRead) << c.mixTable;
            EXPECT_EQ (first.header.tempo, c.measureRead) << c.mixTable;
        }
}

TEST (GuitarPro5Reader, CapoOfATrack)
{
    // A track's capo lies on the neck, 0..22: below the nut it reads as
    // none, past the last fret as a capo there; the song is kept.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 22, 22 }, { 23, 22 }, { -1, 0 }, { -12, 0 },
                                          { INT_MAX, 22 }, { INT_MIN, 0 } };
    for (const bool layout500 : { true, false })
        for (const auto& [inFile, capo] : cases)
        {
            ZnTabSong song;
            ASSERT_EQ (readBytes (gp5Song (layout500, 100, 140, inFile).bytes, song), "") << inFile;
            EXPECT_EQ (song.tracks.at (0).capo, capo) << inFile;
            EXPECT_EQ (song.tracks[0].measures.size(), 2u) << inFile;
        }
}

TEST (GuitarPro5Reader, VoicesOfAMeasure)
{
    ZnGP5Reader reader (v510, true);
    ZnTabTrack track;
    track.number = 1;
    track.strings.push_back ({ 1, 43 });
    auto beat = [] (ByteWriter& w, int code, int fret)
    { w.u8 (0).u8 (code).u8 (0x40).u8 (0x20).u8 (1).u8 (fret).u8 (0).i16 (0); };

    // Voice 1: quarter and three eighths; voice 2: four eighths.
    ByteWriter w;
    // By time the voices don't line up: voice 1 starts at 960, 1920, 2400 and 2880, voice 2 would
    // start at 960, 1440, 1920 and 2400, which makes five moments. The reader pairs them by index
    // instead, so four beats remain and voice 1 sets their starts.
    w.i32 (4);
    beat (w, 0, 1);
    for (int i = 0; i < 3; ++i)
        beat (w, 1, 2 + i);
    w.i32 (4);
    for (int i = 0; i < 4; ++i)
        beat (w, 1, 10 + i);
    w.u8 (0);
    Bytes data (w);
    ZnTabMeasure measure;
    int x = 51;
    reader.readMeasure (data.in, measure, track, x);
    EXPECT_TRUE (data.in.isExhausted());
    ASSERT_EQ (measure.beats.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ (measure.beats[(size_t) i].voices[1].notes.size(), 1u);
        EXPECT_EQ (measure.beats[(size_t) i].voices[1].notes[0].fret, 10 + i);
    }
    EXPECT_EQ (measure.beats[1].start, 960 + 960);

    for (int voice = 0; voice < 2; ++voice)
    {
        // The cap on beats holds for the second voice too: for voice 1 the first voice is written
        // empty, so the 501 beats of the second must be what is refused.
        ByteWriter many;
        if (voice == 1)
            many.i32 (0);
        many.i32 (501);
        for (int i = 0; i < 501; ++i)
            many.u8 (0).u8 (0).u8 (0).i16 (0);
        Bytes big (many);
        ZnTabMeasure m;
        EXPECT_EQ (thrown ([&] { reader.readMeasure (big.in, m, track, x); }), "load tab failed") << voice;
    }
}

TEST (GuitarPro5Reader, NotesGraceAndHarmonics)
{
    ZnGP5Reader reader (v510, true);
    // Flag bit 0: an 8-byte double, then the byte that is always there.
    Bytes skip (ByteWriter().u8 (0x21).u8 (1).u8 (7).zeros (8).u8 (0).u8 (0x21).u8 (1).u8 (8).zeros (8).u8 (0));
    // Two notes share one stream: if the first took the wrong number of bytes, the second would
    // not read as 8.
    EXPECT_EQ (readOneNote (reader, skip.in, 1).fret, 7);
    EXPECT_EQ (readOneNote (reader, skip.in, 1).fret, 8);
    EXPECT_TRUE (skip.in.isExhausted());

    struct Case
    {
        int type, note, accidental, octave, data;
    };
    // Type 2 names a pitch. String 1 is tuned to 43 and 43 % 12 = 7, so note 7 matches the open
    // string: octave 1 gives 12, octave 2 gives 5. Note 2 lies (2 - 7 + 12) % 12 = 7 semitones
    // higher and gives 7. Octave 0 also comes out as 7.
    const Case harmonics[] = { { 2, 7, 0, 1, 12 }, { 2, 2, 0, 1, 7 }, { 2, 7, 0, 2, 5 }, { 2, 7, 0, 0, 7 },
                               { 4, 0, 0, 0, 0 } };
    for (const auto& c : harmonics)
    {
        ByteWriter w;
        // Flag 0x08 adds an effect block behind the fret and the note's closing byte: flags 0 and
        // 0x10, then the harmonic type. Of the two types tried, 2 carries three more bytes and 4
        // none.
        w.u8 (0x28).u8 (1).u8 (0).u8 (0).u8 (0).u8 (0x10).u8 (c.type);
        if (c.type == 2)
            w.u8 (c.note).u8 (c.accidental).u8 (c.octave);
        Bytes data (w);
        const auto note = readOneNote (reader, data.in, 1);
        EXPECT_TRUE (data.in.isExhausted());
        EXPECT_EQ (note.effect.harmonicData, c.data) << c.note << " octave " << c.octave;
    }

    const int transitions[][2] = { { 0, 3 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 } };
    for (const auto& [byte, expected] : transitions)
    {
        // Fret, dynamic, transition, duration, flags. Dynamic 6 gives velocity 95, as it does for
        // notes, and flag 0x01 marks the grace note dead.
        Bytes data (ByteWriter().u8 (2).u8 (6).u8 (byte).u8 (1).u8 (1));
        ZnTabNoteEffect effect;
        reader.readGrace (data.in, effect);
        EXPECT_EQ (effect.graceTransition, expected);
        EXPECT_TRUE (effect.graceDead);
        EXPECT_EQ (effect.graceVelocity, 95);
    }

    // Frets: 25 on a plain track is kept, 100 and -2 throw.
    for (const auto& [fret, ok] : { std::pair { 25, true }, { 99, true }, { 100, false }, { -2, false } })
    {
        Bytes data (ByteWriter().u8 (0x20).u8 (1).u8 (fret).u8 (0));
        if (ok)
        {
            EXPECT_EQ (readOneNote (reader, data.in, 2).fret, fret);
        }
        else
        {
            EXPECT_EQ (thrown ([&] { readOneNote (reader, data.in, 2); }), "load tab failed");
        }
    }
}

TEST (GuitarPro5Reader, BeatStatusSetsEmpty)
{
    ZnGP5Reader reader (v510, true);
    ZnTabTrack track;
    track.number = 1;
    track.strings.push_back ({ 1, 43 });
    // Here -1 stands for a beat without flag 0x40 and so without a status byte. Such a voice
    // counts as empty, as with status 0, while 2 is a rest and does not.
    for (const auto& [status, empty] : { std::pair { -1, true }, { 0, true }, { 2, false } })
    {
        ByteWriter w;
        w.u8 (status >= 0 ? 0x40 : 0);
        if (status >= 0)
            w.u8 (status);
        // The trailing flags are two bytes, low one first, so 0 and 0x08 make 0x0800.
        w.u8 (0).u8 (0).u8 (0).u8 (0x08).u8 (0);   // quarter, no notes, trailing flag with an extra byte
        Bytes data (w);
        ZnTabMeasure measure;
        measure.header.start = 960;
        // The 1 picks the second voice. The length returned is still the first voice's, 4 * 960 =
        // 3840, and not the 960 of the quarter just read.
        EXPECT_EQ (reader.readBeat (data.in, 960, measure, track, 1), 3840);   // first voice: a whole note
        EXPECT_EQ (measure.beats[0].voices[1].empty, empty);
        EXPECT_TRUE (data.in.isExhausted());
    }
}

// Single read steps of the Guitar Pro 4 reader on hand-made bytes.
#include "TabTestSupport.h"

#include "tab/ZnGP4Reader.h"
#include "tab/ZnGP5Reader.h"

#include <climits>
#include <functional>

using namespace tabtest;

namespace
{
// Drives the Guitar Pro 4 reader one step at a time on hand-made bytes, then loads a real file
// with a few bytes replaced. The version text matters: the same ZnGP4Reader class takes strokes
// and slides differently when it is made with gp5. Effect objects reused across calls keep flags
// set earlier, which two tests check. The last test finds its offsets by reading up to them, so it
// depends on the order of the fields in the file.
const char* gp4 = "FICHIER GUITAR PRO v4.00";
const char* gp5 = "FICHIER GUITAR PRO v5.10";
} // namespace

TEST (GuitarPro4Reader, TremoloBarPoints)
{
    ZnGP4Reader reader (gp4, true);
    // With no points there is no tremolo bar. Type, value and count make 1 + 4 + 4 = 9 bytes, so
    // the trailing 99 has to stay unread.
    Bytes empty (ByteWriter().u8 (6).i32 (50).i32 (0).u8 (99));
    ZnTabBeatEffect effect;
    reader.readTremoloBar (empty.in, effect);
    EXPECT_EQ (empty.in.getPosition(), 9u);
    EXPECT_FALSE (effect.hasTremoloBar);

    // Each point is a position, a value and a vibrato byte. Position 60 becomes 60 * 20 = 1200 and
    // value -100 becomes -100 / 25 = -4, while the bar's own value keeps the file's -100.
    Bytes two (ByteWriter().u8 (1).i32 (-100).i32 (2).i32 (0).i32 (0).u8 (0).i32 (60).i32 (-100).u8 (1));
    reader.readTremoloBar (two.in, effect);
    EXPECT_TRUE (effect.hasTremoloBar);
    EXPECT_EQ (effect.tremoloBarType, 1);
    EXPECT_EQ (effect.tremoloBarValue, -100);
    ASSERT_EQ (effect.tremoloBarPoints.size(), 2u);
    EXPECT_EQ (effect.tremoloBarPoints[1].position, 1200);
    EXPECT_EQ (effect.tremoloBarPoints[1].value, -4);
    EXPECT_TRUE (effect.tremoloBarPoints[1].vibrato);

    Bytes huge (ByteWriter().u8 (1).i32 (0).i32 (0x7FFFFFFF));
    EXPECT_EQ (thrown ([&] { reader.readTremoloBar (huge.in, effect); }), "load tab failed");
}

TEST (GuitarPro4Reader, ChordForms)
{
    ZnGP4Reader reader (gp4, true);
    ByteWriter newForm;
    newForm.u8 (1).zeros (16).fixed ("Am", 22).zeros (4).i32 (1);
    // Seven frets are stored, of which the 4 asked for in readChord are kept. The block must still
    // be read to its end: 1 + 16 + 22 + 4 + 4 + 28 + 32 = 107 bytes.
    for (int f : { 0, 1, 2, 2, 0, -1, 5 })
        newForm.i32 (f);
    newForm.zeros (32);
    Bytes data (newForm);
    ZnTabBeat beat;
    reader.readChord (data.in, 4, beat);
    EXPECT_EQ (data.in.getPosition(), 107u);
    EXPECT_EQ (beat.effect.chord.frets, (std::vector<int> { 0, 1, 2, 2 }));
    EXPECT_EQ (beat.effect.chord.name.substring (1), "Am");
    EXPECT_EQ (beat.effect.chord.firstFret, 1);

    // Old form with first fret 0 reads no frets: no chord.
    Bytes old (ByteWriter().u8 (0).text ("C").i32 (0));
    ZnTabBeat plain;
    reader.readChord (old.in, 4, plain);
    EXPECT_TRUE (old.in.isExhausted());
    EXPECT_TRUE (plain.effect.chord.frets.empty());
}

TEST (GuitarPro4Reader, BeatEffects)
{
    // Stroke bytes: Guitar Pro 4 reads down then up, Guitar Pro 5 up then down.
    struct Case
    {
        const char* version;
        bool fourString;
        int first, second, direction, value;
    };
    // A stroke byte n gives 256 >> n: 3 is 32, 4 is 16, 5 is 8. When both bytes are set, the
    // second decides for gp4 and the first for gp5, so 4 and 5 give 8 in one and 16 in the other.
    const Case cases[] = {
        { gp4, false, 4, 5, 1, 8 },  { gp4, false, 4, 0, 2, 16 }, { gp4, true, 4, 5, 0, 8 },
        { gp5, false, 4, 5, 1, 16 }, { gp5, false, 0, 3, 2, 32 },
    };
    for (const auto& c : cases)
    {
        ZnGP4Reader reader (c.version, c.fourString);
        Bytes data (ByteWriter().u8 (0x40).u8 (0).u8 (c.first).u8 (c.second));
        ZnTabBeat beat;
        ZnTabNoteEffect effect;
        reader.readBeatEffects (data.in, beat, effect);
        EXPECT_EQ (beat.effect.strokeDirection, c.direction);
        EXPECT_EQ (beat.effect.strokeValue, c.value);
    }

    ZnGP4Reader reader (gp4, true);
    // Holds two calls' worth of bytes. Flags 0x22 and 0x03 bring the slap byte 2 and the pick
    // stroke -1; the last two bytes are the second call's flags, where 0x10 is the fade-in.
    Bytes data (ByteWriter().u8 (0x22).u8 (0x03).u8 (2).u8 (-1).u8 (0x10).u8 (0));
    ZnTabBeat beat;
    ZnTabNoteEffect effect;
    reader.readBeatEffects (data.in, beat, effect);
    EXPECT_TRUE (beat.effect.vibrato);
    EXPECT_TRUE (beat.effect.slapping);
    EXPECT_TRUE (beat.effect.rasgueado);
    EXPECT_EQ (beat.effect.pickStroke, -1);
    reader.readBeatEffects (data.in, beat, effect);
    EXPECT_TRUE (beat.effect.vibrato);     // never cleared
    EXPECT_TRUE (beat.effect.fadeIn);
    EXPECT_FALSE (effect.harmonic);
}

TEST (GuitarPro4Reader, NoteEffects)
{
    struct Case
    {
        const char* version;
        std::vector<int> bytes;
        std::function<void (const ZnTabNoteEffect&)> check;
    };
    // Two flag bytes come first, then the data of the effects they announce. The slide byte 4
    // gives type 3 for gp4 and 2 for gp5, so the version text picks the mapping.
    const Case cases[] = {
        { gp4, { 0, 0x04, 0 }, [] (auto& e) { EXPECT_EQ (e.tremoloPickingDuration.value, 8); } },
        { gp4, { 0, 0x04, 3 }, [] (auto& e) { EXPECT_EQ (e.tremoloPickingDuration.value, 32); } },
        { gp4, { 0, 0x20, 4, 0 }, [] (auto& e) { EXPECT_EQ (e.trillDuration.value, 16); EXPECT_EQ (e.trillFret, 4); } },
        { gp4, { 0, 0x20, 4, 3 }, [] (auto& e) { EXPECT_EQ (e.trillDuration.value, 64); } },
        { gp4, { 0, 0x08, 4 }, [] (auto& e) { EXPECT_EQ (e.slideType, 3); } },
        { gp5, { 0, 0x08, 4 }, [] (auto& e) { EXPECT_EQ (e.slideType, 2); } },
        { gp4, { 0, 0x08, 0 }, [] (auto& e) { EXPECT_TRUE (e.slide); EXPECT_EQ (e.slideType, 6); } },
        { gp4, { 0, 0x08, -2 }, [] (auto& e) { EXPECT_EQ (e.slideType, 5); } },
        { gp4, { 0, 0x10, 3 }, [] (auto& e) { EXPECT_EQ (e.harmonicType, 2); } },   // no extra byte
        { gp4, { 0, 0x10, 17 }, [] (auto& e) { EXPECT_EQ (e.harmonicType, 1); EXPECT_EQ (e.harmonicData, 7); } },
        { gp4, { 0, 0x10, 1 }, [] (auto& e) { EXPECT_EQ (e.harmonicType, 0); EXPECT_EQ (e.harmonicData, 0); } },
        { gp4, { 0x0A, 0x43 }, [] (auto& e) {
              // 0x0A is let ring 0x08 and hammer 0x02; 0x43 is vibrato 0x40, palm mute 0x02 and
              // staccato 0x01. None of them brings a data byte.
              EXPECT_TRUE (e.letRing); EXPECT_TRUE (e.hammer); EXPECT_TRUE (e.vibrato);
              EXPECT_TRUE (e.palmMute); EXPECT_TRUE (e.staccato); } },
    };
    for (const auto& c : cases)
    {
        ByteWriter w;
        for (int b : c.bytes)
            w.u8 (b);
        Bytes data (w);
        ZnGP4Reader reader (c.version, true);
        ZnTabNoteEffect effect;
        reader.readNoteEffects (data.in, effect);
        EXPECT_TRUE (data.in.isExhausted());
        c.check (effect);
    }

    // A vibrato from an earlier flag byte stays.
    ZnGP4Reader reader (gp4, true);
    Bytes data (ByteWriter().u8 (0).u8 (0x40).u8 (0).u8 (0));
    ZnTabNoteEffect effect;
    reader.readNoteEffects (data.in, effect);
    reader.readNoteEffects (data.in, effect);
    EXPECT_TRUE (effect.vibrato);
}

TEST (GuitarPro4Reader, TripletFeelByteAndTempoOfARealFile)
{
    TAB_REQUIRE_DATA();
    auto bytes = loadBytes ("Effects.gp4");
    // Texts vary in length, so the offsets are found by reading: readInfo stops at the triplet
    // feel byte, and once that is skipped readLyrics stops at the tempo. The calls must stay in
    // file order.
    ZnGP4Reader probe (gp4, true);
    ZnTabByteReader in (bytes.data(), bytes.size());
    in.seek (ZnGPVersion::headerBytes);
    ZnTabSong scratch;
    probe.readInfo (in, scratch);
    const size_t at = in.getPosition();
    in.skip (1);
    probe.readLyrics (in, scratch);
    const size_t tempoAt = in.getPosition();
    // The tempo lies in 0..999 (0: none given, played at 120).
    struct Case { int byte, feel, tempoInFile, tempo; };
    const Case cases[] = {
        { 0xFF, 0, 120, 120 }, { 0x01, 1, 999, 999 }, { 0x00, 0, 1000, 999 }, { 0x00, 0, INT_MAX, 999 },
        { 0x00, 0, 1, 1 },     { 0x00, 0, 0, 0 },     { 0x00, 0, -1, 0 },
    };
    for (const auto& c : cases)
    {
        bytes[at] = (uint8_t) c.byte;
        // Lowest byte first: 999 is 0x3E7 and goes out as E7 03 00 00. The cast to unsigned lets
        // -1 shift as plain bits, giving FF four times.
        for (size_t i = 0; i < 4; ++i)
            bytes[tempoAt + i] = (uint8_t) (((uint32_t) c.tempoInFile >> (8 * i)) & 0xFF);
        ZnTabSong song;
        ASSERT_EQ (readBytes (bytes, song), "");
        EXPECT_EQ (song.tripletFeel, c.feel);
        EXPECT_EQ (song.measureHeaders[0].tripletFeel, c.feel);
        EXPECT_EQ (song.lyrics.size(), 5u);
        EXPECT_EQ (song.tempo, c.tempo) << c.tempoInFile;
        EXPECT_EQ (song.measureHeaders.back().tempo, c.tempo) << c.tempoInFile;
    }
}

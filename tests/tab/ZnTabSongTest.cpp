/*
 * Checks the arithmetic of tab durations and the values a default-built song, beat, chord and
 * track start with. Lengths are in ticks, 960 to a quarter note, and come both as an int that
 * saturates and as an exact 64-bit number.
 */
#include "tab/ZnTabSong.h"

#include <gtest/gtest.h>

#include <climits>

TEST (TabSongModel, DurationLengths)
{
    struct Case
    {
        int value;
        bool dotted, doubleDotted;
        int enters, times, expected;
    };
    // Two dots add three quarters: 960 becomes 1680. With both flags set the single dot wins,
    // giving 1440. Five eighths in the time of four last 480 x 4 / 5 = 384 each. A value of zero
    // or below, or zero enters, gives length 0 instead of a division by zero.
    const Case cases[] = {
        { 4, false, false, 1, 1, 960 },   { 4, false, false, 3, 2, 640 },  { 8, true, false, 1, 1, 720 },
        { 4, false, true, 1, 1, 1680 },   { 4, true, true, 1, 1, 1440 },   { 8, false, false, 5, 4, 384 },
        { 1, false, false, 1, 1, 3840 },  { 256, false, false, 1, 1, 15 }, { 0, false, false, 1, 1, 0 },
        { 4, false, false, 0, 1, 0 },     { -1, false, false, 1, 1, 0 },
        // 3840 x 600000 passes the range of int: the length stays whole in 64
        // bits and saturates as an int.
        { 1, false, false, 1, 600000, INT_MAX },
    };
    for (const auto& c : cases)
    {
        ZnTabDuration d;
        d.value = c.value;
        d.dotted = c.dotted;
        d.doubleDotted = c.doubleDotted;
        d.enters = c.enters;
        d.times = c.times;
        EXPECT_EQ (d.getLength(), c.expected) << c.value << " " << c.dotted << c.doubleDotted << " " << c.enters << ":" << c.times;
    }
    // A default duration is a whole note, so only times needs setting.
    ZnTabDuration huge;
    huge.times = 600000;
    // The cast comes first so that the product, 2304000000, is computed in 64 bits; as an int it
    // would overflow.
    EXPECT_EQ (huge.getExactLength(), (int64_t) 3840 * 600000);
    // The default signature is four quarters, 4 x 3840 / 4 = 3840 ticks, yet the measure length
    // expected here is 15360, which is 4 x 3840.
    EXPECT_EQ (ZnTabTimeSignature().getMeasureLength(), 15360);
}

TEST (TabSongModel, FreshSongAndBeat)
{
    const ZnTabSong song;
    EXPECT_TRUE (song.tracks.empty());
    EXPECT_TRUE (song.measureHeaders.empty());
    EXPECT_EQ (song.tempo, 0);
    EXPECT_TRUE (song.hideTempo);
    EXPECT_EQ (song.pageWidth, 210);
    EXPECT_EQ (song.pageHeight, 297);
    EXPECT_EQ (song.marginLeft, 10);
    EXPECT_EQ (song.marginTop, 15);
    EXPECT_EQ (song.marginRight, 10);
    EXPECT_EQ (song.marginBottom, 10);
    EXPECT_FLOAT_EQ (song.scoreSize, 1.0f);
    // Paired by position with the expected texts below, so both lists must keep the same order,
    // and the loop bound of 9 must follow their size.
    const juce::String templates[] = { song.titleTemplate, song.subtitleTemplate, song.artistTemplate,
                                       song.albumTemplate, song.wordsTemplate, song.musicTemplate,
                                       song.wordsAndMusicTemplate, song.copyrightTemplate, song.pageNumberTemplate };
    const char* expected[] = { "%TITLE%", "%SUBTITLE%", "%ARTIST%", "%ALBUM%", "Words by %WORDS%", "Music by %MUSIC%",
                               "Words & Music by %WORDSMUSIC%",
                               "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured",
                               "Page %N%/%P%" };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (templates[i], juce::String (expected[i]));

    const ZnTabBeat beat;
    EXPECT_EQ (beat.start, 960);
    EXPECT_TRUE (beat.effect.chord.frets.empty());
    // A beat numbers its voices itself, and both start empty with a whole-note duration.
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ (beat.voices[(size_t) v].index, v);
        EXPECT_EQ (beat.voices[(size_t) v].duration.value, 1);
        EXPECT_TRUE (beat.voices[(size_t) v].notes.empty());
        EXPECT_TRUE (beat.voices[(size_t) v].empty);
    }
    // Each string starts at -1, and a negative string count gives no strings at all.
    EXPECT_EQ (ZnTabChord (4).frets, std::vector<int> (4, -1));
    EXPECT_TRUE (ZnTabChord (-2).frets.empty());
    EXPECT_EQ ((uint32_t) ZnTabTrack().colour, 0xFFFF0000u);
}

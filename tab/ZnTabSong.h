#pragma once

#include "tab/ZnTabLyricLine.h"
#include "tab/ZnTabMeasureHeader.h"
#include "tab/ZnTabTrack.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

/** The in-memory form of one tablature file. Info texts, marker names, beat
    texts and binary track and chord names carry one leading character in
    front of the real text; consumers drop it. Built by one reader on the
    loading side, then owned by the tab player. */
struct ZnTabSong
{
    /** The tempo range, in beats per minute. With "T-Sync Toggle" off the
        song's tempo sets how fast the player walks the beats; every beat
        lasts a tick (1/960 of a quarter) or more, so at most tempo x 16 beats
        start in a second. At 999 a quarter lasts 60 ms and a tick 63 us (3
        frames at 48 kHz). Past it a tempo makes no faster music a bass plays,
        only more beats crowded into each block, up to the player's one beat a
        frame (ten million sends a note at every frame of an 8-bar score of
        quarters, and the notes pile up past full scale). The scores met in
        use stay far below (400 is the fastest of the test files), and 999 is
        the riff's bound too (ZnRiff::maxTempo). A file's tempo above it is
        clamped, not refused: the song keeps every note and plays at the
        fastest tempo the player takes. */
    static constexpr int maxTempo = 999;
    /** The tempo a song without one (tempo 0) is played at. */
    static constexpr int defaultTempo = 120;

    /** A tempo as a reader stores it: clamped to 0..maxTempo, 0 (or less in
        the file) meaning that the file gives none. */
    static constexpr int tempoFromFile (int bpm) noexcept { return std::clamp (bpm, 0, maxTempo); }
    /** The tempo a song with this tempo field plays at: defaultTempo when it
        is 0 or less, else at most maxTempo, whatever made the song. */
    static constexpr int playedTempo (int tempo) noexcept
    {
        return tempo > 0 ? std::min (tempo, maxTempo) : defaultTempo;
    }

    /** The capo range, as a fret. A capo clamps the strings at a fret of
        the neck, so every note sounds that many semitones higher: below the
        nut there is none, and above the instrument's last fret (22, the
        highest fret the player sends) it would leave no fret to play. The
        formats carry any 32-bit value (a binary track block's capo field, a
        score's "CapoFret"); files met in use write 0 for none and small
        frets. A value past the range is clamped, not refused, as a tempo is:
        a negative capo reads as none, a larger one as a capo at the last
        fret, and the song keeps every other note. The player still checks
        capo + fret for every note it sends, whatever made the song. */
    static constexpr int maxCapo = 22;
    /** A track's capo as a reader stores it: clamped to 0..maxCapo. */
    static constexpr int capoFromFile (int fret) noexcept { return std::clamp (fret, 0, maxCapo); }

    juce::String title, subtitle, artist, album, words, music, copyright, tabAuthor, instructions;
    int lyricsTrack = 0;
    std::vector<ZnTabLyricLine> lyrics;
    int pageWidth = 210;
    int pageHeight = 297;
    int marginLeft = 10;
    int marginTop = 15;
    int marginRight = 10;
    int marginBottom = 10;
    float scoreSize = 1.0f;
    int headerFooterFlags = 0;
    juce::String titleTemplate { "%TITLE%" };
    juce::String subtitleTemplate { "%SUBTITLE%" };
    juce::String artistTemplate { "%ARTIST%" };
    juce::String albumTemplate { "%ALBUM%" };
    juce::String wordsTemplate { "Words by %WORDS%" };
    juce::String musicTemplate { "Music by %MUSIC%" };
    juce::String wordsAndMusicTemplate { "Words & Music by %WORDSMUSIC%" };
    juce::String copyrightTemplate { "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured" };
    juce::String pageNumberTemplate { "Page %N%/%P%" };
    juce::String tempoName;
    int tempo = 0;                  // 0..maxTempo from a reader, 0: none given
    bool hideTempo = true;
    int key = 0;
    int octave = 0;
    std::vector<ZnTabMeasureHeader> measureHeaders;
    int tripletFeel = 0;
    std::vector<ZnTabTrack> tracks;
};

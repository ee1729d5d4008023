#pragma once

#include "tab/ZnTabLyricLine.h"
#include "tab/ZnTabMeasureHeader.h"
#include "tab/ZnTabTrack.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The in-memory form of one tablature file. Info texts, marker names, beat
    texts and binary track and chord names carry one leading character in
    front of the real text; consumers drop it. Built by one reader on the
    loading side, then owned by the tab player. */
struct ZnTabSong
{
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
    int tempo = 0;
    bool hideTempo = true;
    int key = 0;
    int octave = 0;
    std::vector<ZnTabMeasureHeader> measureHeaders;
    int tripletFeel = 0;
    std::vector<ZnTabTrack> tracks;
};

/*
 * Pins the text tables row by row, then the lookups between a text and its row number. Callers
 * here address entries by number, so inserting or moving a row breaks these tests even when the
 * texts stay the same. Tables that are plain arrays are first copied into a StringArray, so that
 * every table can be compared as one joined line.
 */
#include "foundation/ZnVocabulary.h"

#include <gtest/gtest.h>

namespace
{
// N is deduced from the array reference, so the whole table is copied without a separate row
// count.
template <size_t N>
juce::StringArray asArray (const juce::String (&table)[N])
{
    juce::StringArray result;
    for (auto& s : table)
        result.add (s);
    return result;
}
} // namespace

TEST (ZnVocabulary, TablesHoldTheirRowsInOrder)
{
    EXPECT_EQ (NOTE_NAMES.joinIntoString (","), "C,C#,D,D#,E,F,F#,G,G#,A,A#,B");
    EXPECT_EQ (asArray (CATEGORIES).joinIntoString (","),
               "Rock,Pop,Metal,Jazz,Blues,Funk,Folk,R&B,Country,Alternative,Classical,Reggae,Other");
    EXPECT_EQ (asArray (QUANTIZES).joinIntoString (","), "1/64,1/32,1/16,1/8,1/4,1/2,1/1");
    EXPECT_EQ (asArray (TIME_SIGNATURES).joinIntoString (","), "2/4,3/4,4/4,6/8,4/4Tri,3/4Tri,5/4,6/4,7/4,8/4,8/4Tri");
    EXPECT_EQ (CHORD_TYPE_NAMES.joinIntoString (","),
               "Maj,min,7,M7,m7,sus2,sus4,6,5,aug,dim,add9,madd9,m9,m11,M9,M7b5,7#9,7b5,7b9,7sus4,9,13,dim7,m6,"
               "m7b5,mM7,aug7,7add11,6/9,User");
    EXPECT_EQ (asArray (riffNoteDispTypes).joinIntoString (","), "Fret,Pitch,Pitch & Fret,Velocity,Duration,Off Velocity");
    EXPECT_EQ (cmdName, "(Ctrl + ");
    EXPECT_EQ (deleteName, "Delete)");
    EXPECT_EQ ("Clear All " + cmdName + deleteName, "Clear All (Ctrl + Delete)");
}

TEST (ZnVocabulary, TripletTestIsACaseSensitiveSubstring)
{
    // Rows 4, 5 and 10 are "4/4Tri", "3/4Tri" and "8/4Tri"; -1 and 11 lie just outside the eleven
    // rows.
    for (int i = 0; i < numTimeSignatures; ++i)
        EXPECT_EQ (znIsTripletSignature (i), i == 4 || i == 5 || i == 10) << i;
    EXPECT_FALSE (znIsTripletSignature (-1));
    EXPECT_FALSE (znIsTripletSignature (11));
}

TEST (ZnVocabulary, TextToRowMatching)
{
    // These differ only in case, so a search ignoring case would return row 3 for both.
    EXPECT_EQ (CHORD_TYPE_NAMES.indexOf ("m7"), 4);
    EXPECT_EQ (CHORD_TYPE_NAMES.indexOf ("M7"), 3);
    EXPECT_EQ (znVocabularyRow (CATEGORIES, "R&B"), 7);
    // Row 0 is "Rock"; the match is exact, so this finds nothing.
    EXPECT_EQ (znVocabularyRow (CATEGORIES, "rock"), -1);

    // Out-of-range reads give an empty text, never a failure.
    EXPECT_EQ (NOTE_NAMES[12], "");
    EXPECT_EQ (CHORD_TYPE_NAMES[-1], "");
    EXPECT_EQ (znVocabularyText (QUANTIZES, 7), "");
    EXPECT_EQ (znVocabularyText (QUANTIZES, 3), "1/8");

    // The note display is chosen ignoring case, "Pitch" when nothing matches.
    EXPECT_EQ (znRiffNoteDispRow ("pitch & fret"), 2);
    EXPECT_EQ (znRiffNoteDispRow ("OFF VELOCITY"), 5);
    // The fallback is row 1, a usable row, unlike the -1 of znVocabularyRow.
    EXPECT_EQ (znRiffNoteDispRow ("KeyNotFound"), 1);
}

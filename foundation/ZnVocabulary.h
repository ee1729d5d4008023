#pragma once

#include <juce_core/juce_core.h>

/** The program's shared musical vocabulary: one constant copy for the whole
    program, built when the library loads and never changed afterwards, so
    any thread (the audio thread included) may read it without a lock.

    In memory a row is addressed by its index; riff files and settings store
    the row's text, so the texts and their order are part of the file format. */

/** The twelve pitch-class names, sharps only; index 0 is C. */
inline const juce::StringArray NOTE_NAMES { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Music style of a riff or a preset. */
inline constexpr int numCategories = 13;
inline const juce::String CATEGORIES[numCategories] {
    "Rock", "Pop", "Metal", "Jazz", "Blues", "Funk", "Folk", "R&B", "Country",
    "Alternative", "Classical", "Reggae", "Other"
};

/** Riff grid values; row i is 2^i / 64 of a whole note. */
inline constexpr int numQuantizes = 7;
inline const juce::String QUANTIZES[numQuantizes] { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };

/** Riff time signatures; rows whose text contains "Tri" are triplet grids. */
inline constexpr int numTimeSignatures = 11;
inline const juce::String TIME_SIGNATURES[numTimeSignatures] {
    "2/4", "3/4", "4/4", "6/8", "4/4Tri", "3/4Tri", "5/4", "6/4", "7/4", "8/4", "8/4Tri"
};

/** Chord type of a strum note; row 30 is "User". Matching is case-sensitive
    ("M7" and "m7" are different rows). */
inline const juce::StringArray CHORD_TYPE_NAMES {
    "Maj", "min", "7", "M7", "m7", "sus2", "sus4", "6", "5", "aug",
    "dim", "add9", "madd9", "m9", "m11", "M9", "M7b5", "7#9", "7b5", "7b9",
    "7sus4", "9", "13", "dim7", "m6", "m7b5", "mM7", "aug7", "7add11", "6/9",
    "User"
};

/** What the note map writes on each note (settings key "riffNoteDisp"). */
inline constexpr int numRiffNoteDispTypes = 6;
inline const juce::String riffNoteDispTypes[numRiffNoteDispTypes] {
    "Fret", "Pitch", "Pitch & Fret", "Velocity", "Duration", "Off Velocity"
};

/** Shortcut hints appended to menu items: "Copy " + cmdName + "C)". */
inline const juce::String cmdName { "(Ctrl + " };
inline const juce::String deleteName { "Delete)" };

/** Index of the first row equal to text (exact, case-sensitive), or -1. */
template <size_t N>
inline int znVocabularyRow (const juce::String (&table)[N], const juce::String& text) noexcept
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == text)
            return (int) i;
    return -1;
}

/** Text of a row, or an empty text for an index outside the table. */
template <size_t N>
inline juce::String znVocabularyText (const juce::String (&table)[N], int index)
{
    return index >= 0 && index < (int) N ? table[index] : juce::String();
}

/** True when TIME_SIGNATURES[index] is a triplet grid (its text contains
    "Tri", case-sensitive); false for an index outside the table. */
inline bool znIsTripletSignature (int index) noexcept
{
    return index >= 0 && index < numTimeSignatures && TIME_SIGNATURES[index].contains ("Tri");
}

/** The note-display row of a stored settings text, ignoring case; row 1
    ("Pitch") when nothing matches. */
inline int znRiffNoteDispRow (const juce::String& stored) noexcept
{
    for (int i = 0; i < numRiffNoteDispTypes; ++i)
        if (riffNoteDispTypes[i].equalsIgnoreCase (stored))
            return i;
    return 1;
}

#pragma once

#include "riffbox/ZnRiffNote.h"

#include <juce_graphics/juce_graphics.h>

/** The note map's pure rules: geometry, colours and labels. No state; any
    thread. */
namespace ZnRiffMapRules
{
constexpr int stepWidth = 34;
constexpr int laneHeight = 18;     // 72 / 4 strings
constexpr int numStrings = 4;
constexpr int tileWidth = 1088;
constexpr int fxBarTop = 117;
constexpr int strumBarTop = laneHeight + 117;
constexpr int barHeight = 11;

/** Top of the note bars of string lane k (0 the lowest string). */
constexpr int stringBarTop (int k) noexcept { return 42 + (laneHeight - 12) / 2 + laneHeight * (numStrings - 1 - k); }
/** The string line of lane k. */
constexpr int stringLineY (int k) noexcept { return laneHeight / 2 + 41 + laneHeight * (numStrings - 1 - k); }
/** Top of the bars of any lane: 0..3 strings, 4 FX, 5 strum; -1 otherwise. */
constexpr int barTop (int lane) noexcept
{
    return lane >= 0 && lane < numStrings ? stringBarTop (lane) : lane == 4 ? fxBarTop : lane == 5 ? strumBarTop : -1;
}

/** Bar colour of a note that is not playing: red grows with the velocity. */
inline juce::Colour barColour (int velocity) noexcept
{
    const auto r = (uint8_t) ((2 * velocity) & 0xff);
    return juce::Colour ((uint8_t) r, (uint8_t) 0x17, (uint8_t) (255 - r), (uint8_t) 0xff);
}
inline const juce::Colour playingBarColour { 0xffffffff };
inline const juce::Colour playingLabelColour { 0xff1e140a };

/** Steps per beat: 3 for a triplet signature, else 4. */
int stepsPerBeat (int timeSignature) noexcept;
/** The beat label at grid step i ("m-b", counted from 1), or empty when i
    is not on a beat. */
juce::String beatLabel (int step, int timeSignature, int stepsPerMeasure);
/** A strum note's chord name: root name and the shortened chord type
    ("C", "Am", "Dm(9)"). */
juce::String chordName (int root, int type);
/** A string note's label for a row of riffNoteDispTypes; openNote is the
    lane's open-string MIDI note. */
juce::String stringNoteLabel (const ZnRiffNote& note, int displayType, int openNote);
/** The note name with octave of a MIDI note ("E0" for 28). */
juce::String pitchName (int midiNote);

/** The fret of a string note moved by laneOffset lanes: the same pitch
    when it lies in 0..21, else the fret in 0..21 of the same pitch class,
    the lowest when moved up a string, the highest when moved down. */
int movedFret (int fret, int fromOpenNote, int toOpenNote, int laneOffset) noexcept;
} // namespace ZnRiffMapRules

#pragma once

#include "tab/ZnTabTrack.h"

#include <juce_graphics/juce_graphics.h>

/** Draws a four-string track as one long tablature staff: the measures with
    their bar lines, markers, numbers, endings, repeats and time signatures,
    every beat with its rest or stem, fret numbers and marks, the runs,
    beams, tuplets and triplet-feel signs. Every x comes from the song model
    (the readers lay the track out); every y is fixed. It reads the track
    only and keeps no state but its two triplet-feel images.

    Message thread (or any thread painting into its own image). */
class ZnTabPainter
{
public:
    ZnTabPainter();

    /** The whole track, width track.width; current is the highlighted beat
        (or null). Drawing outside g's clip costs little. */
    void paintTrack (juce::Graphics& g, const ZnTabTrack& track, const ZnTabBeat* current) const;

    /** One beat of track; previous is the beat drawn just before it in track
        order (null for the first), current the highlighted beat (or null).
        Leaves the colour black. */
    void drawBeat (juce::Graphics& g, const ZnTabTrack& track, const ZnTabBeat& beat,
                   const ZnTabBeat* previous, const ZnTabBeat* current) const;

    /** 7-bit text: reading its UTF-8 bytes from the start, every byte is
        1..127 until the end or until 500 bytes have been read. */
    static bool isSevenBitText (const juce::String& text);

    /** A song text (title, author, marker name, beat text, chord name) as
        it is shown: its leading character dropped; empty when the rest is
        not 7-bit text. */
    static juce::String shownText (const juce::String& songText);

private:
    juce::Image eighthTripletFeel, sixteenthTripletFeel;
};

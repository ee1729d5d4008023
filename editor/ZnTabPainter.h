#pragma once

#include "tab/ZnTabTrack.h"

#include <juce_graphics/juce_graphics.h>

/** Draws a four-string track as one long tablature staff: the measures with
    their bar lines, markers, numbers, endings, repeats and time signatures,
    every beat with its rest or stem, fret numbers and marks, the runs,
    beams, tuplets and triplet-feel signs. Every x comes from the song model
    (the readers lay the track out); every y is fixed. It reads the track
    only and keeps no state but its two triplet-feel images and its fonts
    (all embedded faces).

    Message thread (or any thread painting into its own image), one thread
    at a time per painter. */
class ZnTabPainter
{
public:
    ZnTabPainter();

    /** The whole track, width track.width; current is the highlighted beat
        (or null). Measures that cannot reach g's clip are skipped. */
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

    // Colours of the staff.
    static constexpr juce::uint32 staffGrey = 0xff787878;
    static constexpr juce::uint32 textBackground = 0xe6d2d2c3;
    static constexpr juce::uint32 currentBeatFill = 0xccfae6ba;

private:
    // Measure-level drawing (ZnTabPainter.cpp).
    void drawMeasure (juce::Graphics& g, const ZnTabTrack& track, size_t i, const ZnTabBeat* current,
                      const ZnTabBeat*& previous) const;
    void drawRuns (juce::Graphics& g, const ZnTabMeasure& measure) const;
    void drawBeams (juce::Graphics& g, const ZnTabMeasure& measure) const;
    void drawTuplets (juce::Graphics& g, const ZnTabMeasure& measure) const;
    void drawTripletFeel (juce::Graphics& g, const ZnTabTrack& track) const;

    // Beat-level drawing (ZnTabPainterBeat.cpp).
    void drawRest (juce::Graphics& g, const ZnTabBeat& beat) const;
    void drawStem (juce::Graphics& g, const ZnTabBeat& beat, int lowestString) const;
    void drawFretNumbers (juce::Graphics& g, const ZnTabBeat& beat, const ZnTabNote& note) const;
    void drawNoteMarks (juce::Graphics& g, const ZnTabTrack& track, const ZnTabBeat& beat, const ZnTabNote& note) const;
    void drawBendAmount (juce::Graphics& g, int amount, float x, float y) const;
    void drawBeatMarks (juce::Graphics& g, const ZnTabBeat& beat, int lowestString) const;
    void drawConnection (juce::Graphics& g, const ZnTabBeat& previous, const ZnTabBeat& beat) const;

    /** Draws text into the rectangle, without ellipsis. */
    static void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
                      juce::Justification justification = juce::Justification::centred);

    juce::Font tabFont (float height) const { return tabFace.withHeight (height); }
    juce::Font helvetica() const { return helveticaFace.withHeight (8.5f); }
    juce::Font arial (float height) const { return arialFace.withHeight (height); }

    juce::Image eighthTripletFeel, sixteenthTripletFeel;
    juce::Font tabFace, helveticaFace, arialFace;
};

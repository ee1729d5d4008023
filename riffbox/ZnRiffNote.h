#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** One note of a riff: a plain record copied field by field; it owns nothing.

    Time is counted in riff steps; a note covers begin..end, both included.
    Values read from files are clamped by the riff file reader, so every
    note held by a riff satisfies the ranges given below. */
struct ZnRiffNote
{
    static constexpr int maxBendPoints = 4;
    static constexpr int maxBendValue = 4;   // a full bend: four quarters of the upward range

    struct BendPoint
    {
        double position = 0.0;   // 0..1 along the note
        int32_t value = 0;       // 0..4 quarters of the upward bend range

        bool operator== (const BendPoint&) const = default;
    };

    /** Note attributes the editor changes on selected notes. */
    enum AttributeEnum
    {
        fretAttr = 0, velocityAttr, offVelocityAttr, articulationAttr, legatoAttr,
        expressionPosAttr, vibratoRangeAttr, vibratoTypeAttr, bendTypeAttr, durationAttr,
        strumDirectionAttr, strumTimeAttr, chordRootAttr, chordTypeAttr, chordPositionAttr
    };

    enum Kind { stringNote = 0, fxNote = 1, strumNote = 2 };

    /** Values of `legato`, rows of legatoNames_. */
    enum Legato { noLegato = 0, legatoSlide = 1, hammerOnPullOff = 2, slideOut = 3 };

    /** Highest FX sound (`articulation` of an FX note). */
    static constexpr int maxFxSound = 12;

    int32_t kind = stringNote;
    int32_t velocity = 0;        // 0..127
    int32_t offVelocity = 0;     // 0..127, note-off velocity of string notes
    int32_t begin = 0;           // first step
    int32_t end = 0;             // last step, inclusive
    int32_t articulation = 0;    // string/strum: 0..4 (XRDRiffbox::articulationNames_); FX: sound 0..12
    int32_t string = 0;          // lane: 0..3 strings (0 lowest), 4 FX, 5 strum
    int32_t fret = 0;            // 0..22
    int32_t legato = 0;          // row of legatoNames_
    int32_t expressionPos = 50;  // 1..99, percent of the note where a Slide Out starts
    int32_t bendType = 0;        // row of bendTypeNames_
    std::array<BendPoint, maxBendPoints> bendPoints {};
    int16_t bendPointCount = 0;  // 0..4
    int32_t vibratoType = 0;     // row of vibratoTypeNames_ (older files only)
    int32_t vibratoRange = 0;    // vibrato depth 0..100 percent; 0 = none
    int32_t duration = 100;      // sounding length, 1..100 percent of the note's steps
    bool downStrum = false;      // strum notes: true strums from the lowest string up
    int32_t strumTime = 0;       // strum notes: milliseconds between strings
    int32_t chordRoot = 0;       // strum notes: row of NOTE_NAMES
    int32_t chordType = 0;       // strum notes: row of CHORD_TYPE_NAMES
    int32_t chordPosition = 0;   // strum notes: 0..3, 3 = placed by hand

    bool operator== (const ZnRiffNote&) const = default;

    /** Steps the note covers (end - begin + 1). */
    int lengthInSteps() const noexcept { return end - begin + 1; }

    /** Sets the bend type and, when it changes, the default shape of that
        type: 1 (0,0) (0.5,4); 2 (0,0) (0.25,4) (0.5,4) (0.75,0);
        3 (0,4) (0.5,0); any other type has no points. Setting the current
        type again keeps edited points. Message thread. */
    void setBendType (int type) noexcept;

    static const juce::StringArray legatoNames_;       // "No Legato", "Legato Slide", "Hammer-On/Pull-Off", "Slide Out"
    static const juce::StringArray bendTypeNames_;     // "No Bend", "Bend", "Bend/Release", "Release"
    static const juce::StringArray vibratoTypeNames_;  // "NV", "Vib Rate 1/8" .. "Vib Rate 1/64"
};

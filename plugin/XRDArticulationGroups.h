#pragma once

#include <cstdint>

/** Sample-group classes and fixed tables of the articulation control module.
    Groups are sample group ids of the database; s is a string 0..3 counted
    from the lowest. Everything here is constant data: any thread. */
struct XRDArticulationGroups
{
    static constexpr bool in (int g, int lo, int hi) noexcept { return g >= lo && g <= hi; }

    static constexpr bool isSustain (int g) noexcept { return in (g, 76, 79); }
    static constexpr bool isLoudPalmMute (int g) noexcept { return in (g, 25, 28); }
    static constexpr bool isPalmMute (int g) noexcept { return in (g, 5, 8) || in (g, 25, 28); }
    static constexpr bool isHammerOn (int g) noexcept { return in (g, 17, 20); }
    static constexpr bool isPullOff (int g) noexcept { return in (g, 29, 32); }
    static constexpr bool isHammerOrPull (int g) noexcept { return isHammerOn (g) || isPullOff (g); }
    static constexpr bool isSlideUp (int g) noexcept { return in (g, 72, 75); }
    static constexpr bool isSlideDown (int g) noexcept { return in (g, 46, 49); }
    static constexpr bool isSlideIn (int g) noexcept { return in (g, 54, 57); }
    static constexpr bool isSlideOut (int g) noexcept { return in (g, 68, 71); }
    static constexpr bool isHarmonic (int g) noexcept { return in (g, 21, 24); }
    static constexpr bool isLegato (int g) noexcept
    {
        return isSlideUp (g) || isHammerOn (g) || isPullOff (g) || isSlideDown (g);
    }
    static constexpr bool isLowVelocitySlap (int g) noexcept
    {
        return g == 38 || g == 39 || g == 66 || g == 67;
    }
    /** Notes of these groups follow pitch bend and modulation. */
    static constexpr bool isPitchModulated (int g) noexcept
    {
        return in (g, 17, 20) || in (g, 29, 32) || in (g, 40, 43) || in (g, 46, 49) || in (g, 72, 80);
    }

    /** Articulations as the editor, the state and the key switches number them. */
    enum Articulation : int32_t
    {
        sus = 83, nh = 84, pm = 85, susPm = 86, sio = 87, ls = 88, hp = 89, slap = 90
    };

    // Keyboard natural harmonics: index = keyboard note - 52 - capo.
    static constexpr int numKeyboardHarmonics = 28;
    static constexpr int8_t nhNoteStrings_[numKeyboardHarmonics] = {
        0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1, 3, 3, 0, 2, 2, 0, 1, 1, 3, 3, 1, 2, 2, 3 };
    static constexpr int8_t nhNoteFrets_[numKeyboardHarmonics] = {
        12, 12, 12, 12, 12, 12, 7, 7, 7, 12, 12, 12, 7, 7, 12, 12, 9, 7, 7, 3, 9, 9, 7, 7, 3, 9, 9, 5 };
    static constexpr int8_t nhNotePitchShifts_[numKeyboardHarmonics] = {
        0, 1, 2, -2, -1, 0, -1, 0, 1, -1, 0, 1, 0, 1, -1, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, -1, 0, 0 };

    // Editor harmonics: by string and column (harmonic fret 3, 5, 7, 9, 12), -1 none.
    static constexpr int8_t nhStrings_[4][5] = {
        { 0, 1, 0, 0, 0 }, { 1, 2, 1, 1, 1 }, { -1, 3, 2, 2, 2 }, { -1, 3, 3, -1, 3 } };
    static constexpr int8_t nhFrets_[4][5] = {
        { 3, 7, 7, 9, 12 }, { 3, 7, 7, 9, 12 }, { -1, 7, 7, 9, 12 }, { -1, 5, 7, -1, 12 } };

    /** Column of an editor harmonic fret, -1 when the fret has no harmonic. */
    static constexpr int harmonicColumn (int fret) noexcept
    {
        switch (fret)
        {
            case 3: return 0;
            case 5: return 1;
            case 7: return 2;
            case 9: return 3;
            case 12: return 4;
            default: return -1;
        }
    }

    /** Slide-out offsets for sounding pitches 43..77 with the tuner removed. */
    static constexpr int slideOutFirstPitch = 43;
    static constexpr int numSlideOutOffsets = 35;
    static constexpr int8_t slideOutOffsets_[numSlideOutOffsets] = {
        0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 };

    static constexpr int slideOutOffset (int pitch) noexcept
    {
        const int i = pitch - slideOutFirstPitch;
        return i >= 0 && i < numSlideOutOffsets ? slideOutOffsets_[i] : 0;
    }

    /** Cycle Plus group class (0..8). */
    static constexpr int cyclePlusClass (int g) noexcept
    {
        if (in (g, 25, 28)) return 1;
        if (in (g, 54, 57)) return 2;
        if (in (g, 17, 20)) return 3;
        if (in (g, 29, 32)) return 4;
        if (in (g, 72, 75)) return 5;
        if (in (g, 46, 49)) return 6;
        if (in (g, 58, 59)) return 7;
        if (in (g, 33, 36)) return 8;
        return 0;
    }

    /** Step length in ms of a slide started at velocity v: 16 at 127 up to
        112 at 31 or below. */
    static constexpr int slideStepLength (int v) noexcept
    {
        return 16 + (127 - (v > 31 ? (v < 127 ? v : 127) : 31));
    }
};

#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The constant scale and chord-shape presets of the dice: each a set of
    semitones above a root. Built once when the library loads, never changed
    afterwards; any thread may read it. */
class ZnScale
{
public:
    static constexpr int numPitchClasses = 12;
    static constexpr int numPresets = 120;

    /** One preset: flag k set = the note k semitones above the root belongs
        to it; flag 0 (the root) is set in every row. */
    struct Preset
    {
        int id = 0;   // equal to the row index
        juce::String name;
        std::array<bool, numPitchClasses> semitones {};

        /** The flags as a 12-bit mask, bit k = flag k. */
        uint16_t mask() const noexcept;
    };

    /** Indexed by id. Names repeat and some rows share their flags. */
    static const std::array<Preset, numPresets> scalePresets_;
};

/*
 * Holds the display names for a note's legato, bend and vibrato rows, and rebuilds a note's bend
 * points when its bend type changes.
 */
#include "riffbox/ZnRiffNote.h"

const juce::StringArray ZnRiffNote::legatoNames_ { "No Legato", "Legato Slide", "Hammer-On/Pull-Off", "Slide Out" };
const juce::StringArray ZnRiffNote::bendTypeNames_ { "No Bend", "Bend", "Bend/Release", "Release" };
const juce::StringArray ZnRiffNote::vibratoTypeNames_ { "NV", "Vib Rate 1/8", "Vib Rate 1/16", "Vib Rate 1/32", "Vib Rate 1/64" };

void ZnRiffNote::setBendType (int type) noexcept
{
    if (type == bendType)
        return;

    bendType = type;
    bendPointCount = 0;
    // Cleared in full because the defaulted operator== compares all four slots, including those
    // past bendPointCount.
    bendPoints = {};

    auto add = [this] (double position, int value)
    {
        if (bendPointCount < maxBendPoints)
            bendPoints[(size_t) bendPointCount++] = { position, value };
    };

    switch (type)
    {
        case 1: add (0.0, 0); add (0.5, 4); break;
        case 2: add (0.0, 0); add (0.25, 4); add (0.5, 4); add (0.75, 0); break;
        case 3: add (0.0, 4); add (0.5, 0); break;
        default: break;
    }
}

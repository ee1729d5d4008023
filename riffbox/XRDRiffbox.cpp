/*
 * Turns articulation, FX sound and metronome row numbers into key switches, notes and sound
 * indices, and holds the matching name tables. The tables are linked only by position, so
 * reordering one means changing its partners and the switch on articulation numbers.
 */
#include "riffbox/XRDRiffbox.h"

const juce::StringArray XRDRiffbox::articulationNames_ { "Sustain", "Natural Harmonic", "Palm Mute", "Slide In", "Slap" };
const juce::StringArray XRDRiffbox::articulationAcronyms_ { "Sus", "NH", "PM", "SI", "Slap" };
const juce::StringArray XRDRiffbox::fxNames_ {
    "Hit Top(mute)", "Hit Top(open)", "Hit Rim", "Scratch 1", "Scratch 2", "String Slap", "Slap Left",
    "Slap Right", "FX Slide 1", "FX Slide 2", "FX Slide 3", "FX Slide 4", "Buzz"
};
const juce::StringArray XRDRiffbox::fxAcronyms_ {
    "HTM", "HTO", "HR", "S1", "S2", "SS", "SL", "SR", "FX1", "FX2", "FX3", "FX4", "BZ"
};
const juce::StringArray XRDRiffbox::metronomeSoundNames_ { "Hit Top(mute)", "Hit Top(open)", "Hit Rim", "Slap Left", "Slap Right" };
// Row by row the fxNames_ index of the name in metronomeSoundNames_: row 3, "Slap Left", is 6.
const int XRDRiffbox::metronomeSounds_[numMetronomeSounds] { 0, 1, 2, 6, 7 };

int XRDRiffbox::getArticulationKeyswitch (int articulation, bool first, bool keep)
{
    switch (articulation)
    {
        case 0: return 24;
        case 1: return 25;
        case 2: return 26;
        case 4: return 31;
        case 3:
            // Tested before first, so with both flags set no release is sent.
            if (keep)
                return 27;
            if (! first)
                return -1;
            {
                ZnCtrlMsg release;
                release.type = ZnCtrlMsg::releaseAll;
                link.deliverCtrlMsg (release);
            }
            return 27;
        default: return -1;
    }
}

int XRDRiffbox::getFxNote (int sound)
{
    // Sounds 0..2 give 80..82 and 3..12 give 89..98; 83..88 are never returned for these.
    return sound < 3 ? 80 + sound : 86 + sound;
}

int XRDRiffbox::getMetronomeFxSound (int row) const
{
    // Rows outside the table are clamped: -1 gives sound 0, 9 gives sound 7.
    return metronomeSounds_[juce::jlimit (0, numMetronomeSounds - 1, row)];
}

#pragma once

#include "riffbox/ZnRiffbox.h"

/** The instrument's riff sequencer: bass key switches for the riff
    articulations, the MIDI notes of the FX sounds, the default FX sound and
    the name tables that riff files and the screen use. One per plug-in
    instance, owned by the control module. */
class XRDRiffbox : public ZnRiffbox
{
public:
    static constexpr int numArticulations = 5;
    static constexpr int numFxSounds = 13;
    static constexpr int numMetronomeSounds = 5;

    XRDRiffbox (ZnRiffEngineLink& link, const int* openStringNotes) : ZnRiffbox (link, openStringNotes) {}

    /** 0 -> 24, 1 -> 25, 2 -> 26, 4 -> 31; 3 ("Slide In") -> 27 with keep,
        -1 with neither flag, and with first but not keep a release of all
        voices is sent before 27 is returned; anything else -1. Audio thread
        (the release goes straight to the engine). */
    int getArticulationKeyswitch (int articulation, bool first, bool keep) override;
    /** 80 + sound for sounds 0..2, else 86 + sound; callers pass 0..12. */
    int getFxNote (int sound) override;
    /** 6 ("Slap Left"). */
    int getDefaultFxArticulation() const override { return 6; }
    /** The row of articulationAcronyms_, empty outside it. */
    juce::String getArticulationAcronym (int articulation) const override { return articulationAcronyms_[articulation]; }

    static const juce::StringArray articulationNames_;
    static const juce::StringArray articulationAcronyms_;
    static const juce::StringArray fxNames_;
    static const juce::StringArray fxAcronyms_;
    static const juce::StringArray metronomeSoundNames_;
    static const int metronomeSounds_[numMetronomeSounds];

protected:
    int getMetronomeFxSound (int row) const override;
};

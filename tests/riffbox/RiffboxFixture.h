#pragma once

#include "RiffTestEngine.h"

#include "foundation/ZnUtility.h"
#include "riffbox/XRDRiffbox.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

/** The instrument's riffbox editing its own riff, timed for that riff's grid,
    with a recording stand-in for its neighbours. */
struct RiffboxFixture
{
    RiffboxFixture()
    {
        box.setEditedRiff (&riff);
        retime();
        ZnUtility::resetRandom();
    }

    /** Re-times the riffbox from the riff (after changing its grid). */
    void retime() { box.retime (true, 120.0); }

    ZnRiffNote& add (int begin, int end, int list, int fret, int velocity = 100)
    {
        auto* note = box.addNote (begin, list, fret, velocity);
        note->end = end;
        return *note;
    }

    RiffTestEngine engine;
    int openStrings[ZnRiffbox::numStrings] { 40, 45, 50, 55 };
    ZnRiff riff;
    XRDRiffbox box { engine, openStrings };
};

/** Events as "tick kind ...": "1 on 43 v100 c1", "118 off 43 v65 c1",
    "1 pw 8192", "1919 cc 64 1"; times rounded to whole ticks. */
inline std::vector<std::string> describeEvents (const juce::MidiMessageSequence& track)
{
    std::vector<std::string> lines;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        const auto tick = std::to_string ((long) std::lround (m.getTimeStamp())) + " ";
        const auto channel = " c" + std::to_string (m.getChannel());
        if (m.isNoteOn())
            lines.push_back (tick + "on " + std::to_string (m.getNoteNumber()) + " v" + std::to_string (m.getVelocity()) + channel);
        else if (m.isNoteOff())
            lines.push_back (tick + "off " + std::to_string (m.getNoteNumber()) + " v" + std::to_string (m.getVelocity()) + channel);
        else if (m.isPitchWheel())
            lines.push_back (tick + "pw " + std::to_string (m.getPitchWheelValue()));
        else if (m.isController())
            lines.push_back (tick + "cc " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue()));
    }
    return lines;
}

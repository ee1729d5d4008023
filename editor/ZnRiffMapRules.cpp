/*
 * Stateless rules that turn steps, chords and string notes into the note map's labels, and that
 * find a note's fret on another string. Results depend only on the arguments and fixed name
 * tables.
 */
#include "editor/ZnRiffMapRules.h"

#include "foundation/ZnUtility.h"
#include "foundation/ZnVocabulary.h"

namespace ZnRiffMapRules
{
int stepsPerBeat (int timeSignature) noexcept
{
    return znIsTripletSignature (timeSignature) ? 3 : 4;
}

juce::String beatLabel (int step, int timeSignature, int stepsPerMeasure)
{
    const int spb = stepsPerBeat (timeSignature);
    if (step < 0 || step % spb != 0)
        return {};
    // At least 1, which keeps the divisions below valid for a measure shorter than a beat. With 4
    // steps per beat and 16 per measure, step 20 is beat index 5 and reads "2-2".
    const int beatsPerMeasure = juce::jmax (1, stepsPerMeasure / spb);
    const int b = step / spb;
    return juce::String (b / beatsPerMeasure + 1) + "-" + juce::String (b % beatsPerMeasure + 1);
}

juce::String chordName (int root, int type)
{
    auto text = CHORD_TYPE_NAMES[type];
    text = text.replace ("Maj", "").replace ("min", "m").replace ("add9", "(9)").replace ("add11", "(11)")
               .replace ("add13", "(13)");
    return NOTE_NAMES[root] + text;
}

juce::String pitchName (int midiNote)
{
    return ZnUtility::getNoteName (midiNote).upToFirstOccurrenceOf ("(", false, false);
}

juce::String stringNoteLabel (const ZnRiffNote& note, int displayType, int openNote)
{
    switch (displayType)
    {
        case 0: return juce::String (note.fret);
        case 1: return pitchName (openNote + note.fret);
        case 2:
            return note.begin == note.end ? pitchName (openNote + note.fret)
                                          : pitchName (openNote + note.fret) + "," + juce::String (note.fret);
        case 3: return juce::String (note.velocity);
        case 4: return juce::String (note.duration) + "%";
        case 5: return juce::String (note.offVelocity);
        default: return {};
    }
}

int movedFret (int fret, int fromOpenNote, int toOpenNote, int laneOffset) noexcept
{
    constexpr int highest = 21;
    const int wanted = fret + fromOpenNote - toOpenNote;
    // Keeps the exact pitch when it fits: fret 5 moved from open note 40 to 45 becomes fret 0.
    if (wanted >= 0 && wanted <= highest)
        return wanted;
    // Otherwise only the pitch class is kept. Fret 2 from 40 to 45 wants -3, which wraps to 9; a
    // positive laneOffset takes the lowest such fret, 9, any other the highest, 21.
    const int pitchClass = ((wanted % 12) + 12) % 12;
    if (laneOffset > 0)
        return pitchClass;
    int f = pitchClass;
    while (f + 12 <= highest)
        f += 12;
    return f;
}
} // namespace ZnRiffMapRules

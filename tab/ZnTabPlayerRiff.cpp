/*
 * Turns the tab measure that counts as current, and those after it, into the riff being edited in
 * the riffbox. One walk over the beats keeps a running tick position, converts it to riff steps
 * and writes each struck note into a string lane or, for dead notes, into the fx lane. Small
 * helpers reduce the beat and note effects to single codes by order of precedence. The old riff is
 * cleared first, and the riffbox is notified once the new notes are in.
 */
#include "tab/ZnTabPlayer.h"

#include "riffbox/ZnRiffbox.h"

#include <algorithm>

// Measure to riff conversion (message thread).

namespace
{
// The order of the tests decides when a beat carries several marks: a staccato slap returns 0 at
// the staccato test and never reaches 4.
int articulationOf (const ZnTabBeat& beat)
{
    if (beat.hasSlide && beat.slideType == 4)
        return 3;   // "SI"
    if (beat.hasHarmonic)
        return 1;   // "NH"
    if (beat.hasPalmMute || beat.hasDeadNote)
        return 2;   // "PM"
    if (beat.hasStaccato)
        return 0;
    if (beat.effect.slapping)
        return 4;   // "Slap"
    return 0;
}

// Gives -1 when no fx sound fits; the caller then keeps sound 0. A pop on string 1 without a ghost
// note gives 94.
int fxNoteNumber (const ZnTabBeat& beat, int s)
{
    if (beat.effect.slapping)
    {
        if (beat.hasGhostNote)
            return 91;
        return s == 1 ? 89 : s == 2 ? 90 : s == 3 ? 92 : s == 4 ? 93 : -1;
    }
    if (beat.effect.popping)
        return beat.hasGhostNote ? 91 : 93 + s;
    return -1;
}

// Slide type 6 stands for no slide here. Slides 0 and 1 win over a hammer, which wins over slides
// 2 and 3, so a hammer with slide 2 gives 2.
int legatoOf (const ZnTabNoteEffect& effect)
{
    const int slide = effect.slide ? effect.slideType : 6;
    if (slide == 0 || slide == 1)
        return 1;
    if (effect.hammer)
        return 2;
    if (slide == 2 || slide == 3)
        return 3;
    return 0;
}
} // namespace

void ZnTabPlayer::convertMeasuresToRiff()
{
    if (riffbox == nullptr || riffbox->getEditedRiff() == nullptr)
        return;
    ZnRiff& riff = *riffbox->getEditedRiff();
    // Cleared before the position is checked, so the early return below leaves the riff empty.
    riff.clear();
    riff.setSaveState (false);

    // The measure that counts as current: the one sounding (or last played)
    // unless the position was set since.
    const int m0 = positioned ? measureIndex : lastMeasureIndex;
    if (track == nullptr || m0 < 0 || m0 >= (int) track->measures.size())
        return;

    // D is one riff step in beat ticks, and M one riff measure. Both divide or bound positions
    // below, hence the loop's test that they are positive.
    const int D = 2 * riffbox->getTicksPerStep();
    const int M = riffbox->getStepsPerMeasure() * D;
    const int n = (int) track->measures.size();
    const int count = std::min (n - m0, ZnRiff::maxMeasures);

    for (int k = 0; k < count && D > 0 && M > 0; ++k)
    {
        const int m = m0 + k;
        const auto& beats = track->measures[(size_t) m].beats;
        // Each tab measure starts on its own riff measure, whatever its length: a short one leaves
        // steps empty at its end, a long one is cut at P1.
        const int P0 = k * M;
        const int P1 = P0 + M;
        int p = P0;
        for (int bi = 0; bi < (int) beats.size(); ++bi)
        {
            const auto& beat = beats[(size_t) bi];
            const int T = beatTicks (beat);
            const int e = p + T;
            const int clipped = std::min (e, P1);
            const auto& notes = beat.voices[0].notes;

            // With T at least D, the rounded end never falls before the begin. With D 240, a beat
            // at 200 lasting 240 gives begin 0 and end 440 / 240 - 1 = 0.
            if (! beat.isTied() && T >= D && ! notes.empty())
            {
                int X = 0;
                // The tied beat writes no notes itself; its length extends this one, a tied
                // quarter by 4.
                if (const auto* next = nextBeatInTrack (m, bi); next != nullptr && next->isTied())
                    X = (int) (beatLength (*next) * 4.0);   // sixteenths
                bool deadDone = false;
                for (const auto& note : notes)
                {
                    ZnRiffNote riffNote;
                    if (note.effect.deadNote)
                    {
                        // Several dead notes in one beat give one fx note, taken from the first.
                        if (deadDone)
                            continue;
                        deadDone = true;
                        const int fx = fxNoteNumber (beat, note.string);
                        int sound = 0;
                        for (int i = 0; i <= 12; ++i)
                            if (fx >= 0 && riffbox->getFxNote (i) == fx)
                            {
                                sound = i;
                                break;
                            }
                        riffNote.kind = ZnRiffNote::fxNote;
                        riffNote.velocity = dynamicVelocity (beat.deadNoteVelocity);
                        riffNote.begin = p / D;
                        riffNote.end = clipped / D - 1;
                        riffNote.articulation = sound;
                        riffNote.string = ZnRiff::fxLane;
                        riffNote.legato = 0;
                        riffNote.expressionPos = 50;
                        riffNote.bendType = 0;
                        riffNote.bendPointCount = 0;
                        riffNote.vibratoType = 0;
                        riffNote.vibratoRange = 0;
                        riffNote.duration = 100;
                        riff.fxNotes.push_back (riffNote);
                        continue;
                    }
                    if (note.string < 1 || note.string > numStrings)
                        continue;
                    riffNote.kind = ZnRiffNote::stringNote;
                    riffNote.velocity = dynamicVelocity (note.velocity);
                    riffNote.offVelocity = 64;
                    riffNote.begin = p / D;
                    riffNote.end = clipped / D + X - 1;
                    riffNote.articulation = articulationOf (beat);
                    // String 1 goes to lane 3 and string 4 to lane 0.
                    riffNote.string = 4 - note.string;
                    riffNote.fret = std::clamp (note.fret, 0, highestFret);
                    riffNote.legato = legatoOf (note.effect);
                    riffNote.expressionPos = 50;
                    riffNote.vibratoType = beat.effect.vibrato || note.effect.vibrato ? 2 : 0;
                    riffNote.vibratoRange = 0;
                    riffNote.duration = 100;
                    if (beat.effect.hasTremoloBar)
                        riffNote.setBendType (beat.effect.tremoloBarType == 7 ? 2 : beat.effect.tremoloBarType == 6 ? 1 : 3);
                    // Set after the tremolo bar, so the note's own bend has the last word.
                    if (note.effect.bend)
                        riffNote.setBendType (note.effect.bendType == 2 ? 2 : note.effect.bendType == 1 ? 1 : 3);
                    riff.stringNotes[(size_t) riffNote.string].push_back (riffNote);
                }
            }
            if (e >= P1)
                break;
            p = e;
        }
    }
    riffbox->riffModified();
}

// XRDLocalCtrlModule: MIDI note-offs, per-string legato chains with their
// pull-backs, and the chord legato of "LS" and "HP" (collection window and
// chord moves). Audio thread only.

#include "plugin/LocalCtrlModule.h"

#include "engine/ZnInstrument.h"
#include "plugin/XRDArticulationGroups.h"
#include "parameters/XRDCtrlModuleParams.h"
#include "plugin/ZnPluginController.h"

#include <algorithm>
#include <cstdlib>

using G = XRDArticulationGroups;

namespace
{
/** The group a legato note plays when it is played again by a pull-back. */
int pullBackGroup (int group, int s)
{
    // The result points the opposite way: a hammer-on gives 32 - s, which chordMove uses for a
    // downward HP move, and a pull-off gives 20 - s, its upward one. On string 1 a hammer-on comes
    // back as 31.
    if (G::isHammerOn (group)) return 32 - s;
    if (G::isPullOff (group)) return 20 - s;
    if (G::isSlideDown (group)) return 75 - s;
    if (G::isSlideUp (group)) return 49 - s;
    return group;
}
} // namespace

// pitch includes the capo. The sum holds because detune and cyclePlus shift semitones between note
// and pitchShift without changing the total. playedNote covers notes whose own pitch is not the
// key's, such as a moved chord, where the strings share the key that moved them.
bool XRDLocalCtrlModule::matchesKey (const ZnCtrlExt& note, int pitch) const
{
    return note.note + note.pitchShift == pitch || note.playedNote == pitch;
}

void XRDLocalCtrlModule::handleNoteOff (const ZnMidiEvent& event, ZnCtrlMsg& message)
{
    const int key = event.data1;
    if (key == 24 || key == 26)
    {
        heldArticulationKey = -1;
        return;
    }
    // This key chose a position in playedNoteOn and started no note, so its release must not reach
    // noteSearch, where it could stop another note of the same pitch.
    if (key == swallowedKey)
    {
        swallowedKey = -1;
        return;
    }
    // The list is kept, so the next strike hits the same notes. standardPushNote and nhPushNote
    // empty it.
    if (key == 85 || key == 87)
    {
        for (const auto& n : restruckNotes)
            releaseNote (n, false);
        return;
    }
    if (key >= 94 && key <= 97)
    {
        static constexpr int groups[] = { 51, 50, 53, 52 };
        message = ZnCtrlMsg {};
        message.type = ZnCtrlMsg::noteOff;
        message.ext.articulation = groups[key - 94];
        message.ext.note = 0;
        message.ext.velocity = event.data2;
        message.ext.allowFastRelease = false;
        return;
    }
    if (key == 98)
    {
        buzzOff();
        return;
    }
    if ((key >= 35 && key <= 79) || key == 83 || key == 84 || key == 86 || key == 88)
        noteSearch (key, event);
}

// A harmonic or low note ends the search at the first match. Sounding notes and string chains are
// searched to the end, because after a chord move one key can hold several strings.
void XRDLocalCtrlModule::noteSearch (int key, const ZnMidiEvent& event)
{
    const int c = capo();
    const int offVelocity = event.data2;
    int pitch = key + c;

    for (int i = 0; i < harmonicNotes.size(); ++i)
    {
        if (harmonicNotes[i].note + harmonicNotes[i].pitchShift == pitch)
        {
            const ZnCtrlExt h = harmonicNotes[i];
            harmonicNotes.removeAt (i);
            releaseNote (h, false);
            raise (ZnPluginController::fretboardNotesChanged);
            return;
        }
    }
    for (int i = 0; i < lowNotes.size(); ++i)
    {
        if (lowNotes[i].note + lowNotes[i].pitchShift == pitch)
        {
            const ZnCtrlExt low = lowNotes[i];
            lowNotes.removeAt (i);
            releaseNote (low, false);
            raise (ZnPluginController::fretboardNotesChanged);
            return;
        }
    }

    // The slide may still be on its way to this key, so what sounds is the last step reached.
    // slidePosition is one step ahead, as chordMove sets it: going up with 57 next, the release is
    // handled as key 56.
    if (keySlide.slideTarget >= 0 && keySlide.slideTarget == key)
    {
        keySlide.slideTarget = -1;
        key = keySlide.upward ? keySlide.slidePosition - 1 : keySlide.slidePosition + 1;
        pitch = key + c;
        cancel (keySlide);
    }

    const bool guitarMode = parameterList->midiGuitarMode.load();
    for (int i = 0; i < soundingNotes.size();)
    {
        const ZnCtrlExt n = soundingNotes[i];
        bool match = matchesKey (n, pitch);
        // In this mode two strings can sound the same pitch. If the event's channel is not the
        // string's own, the sounding pitch is not enough and playedNote must match.
        if (guitarMode && n.playString >= 0 && n.playString < 4
            && parameterList->midiOutChannels[n.playString].load (std::memory_order_relaxed) != event.channel)
            match = n.playedNote == pitch;
        if (! match)
        {
            ++i;
            continue;
        }
        const bool wasOnly = soundingNotes.size() == 1;
        soundingNotes.removeAt (i);
        releaseNote (n, false);
        if (G::isSlideOut (n.articulation) && wasOnly)
        {
            ZnCtrlMsg noise;
            noise.type = ZnCtrlMsg::noteOn;
            noise.ext = n;
            noise.ext.articulation = 13;
            noise.ext.note = 0;
            noise.ext.showOnFretboard = false;
            noise.ext.velocity = releaseVelocity (offVelocity, n);
            noise.preProcessed = true;
            deliver (noise);
        }
    }

    bool remembered = false;
    ZnCtrlExt released;
    int releasedVelocity = 0;
    const int articulation = parameterList->currentArticulation.load();
    const bool legatoArticulation = articulation == G::ls || articulation == G::hp;

    for (int s = 0; s < 4; ++s)
    {
        auto& list = stringNotes[s];
        for (int j = 0; j < list.size();)
        {
            if (! matchesKey (list[j], pitch))
            {
                ++j;
                continue;
            }
            const bool newest = j == list.size() - 1;
            // A newer note has taken over this string, so the released key just leaves the chain
            // and can no longer be pulled back to.
            if (! newest)
            {
                list.removeAt (j);
                continue;
            }

            // No pull-back happens with a single key in the chain, during chord collection, or
            // outside LS and HP. The break leaves just this string; the remaining strings are
            // still searched.
            if (list.size() < 2 || chordWindowOpen || ! legatoArticulation)
            {
                const ZnCtrlExt note = list[j];
                list.removeAt (j);
                released = note;
                releasedVelocity = releaseVelocity (offVelocity, note);
                released.velocity = releasedVelocity;
                remembered = true;
                if (list.isEmpty())
                    checkRelease (released, note.velocity);
                break;
            }

            // Pull-back: the key before the released one in the chain sounds again.
            ZnCtrlExt top = list[j];
            top.showOnFretboard = false;
            releaseNote (top, true);

            ZnCtrlExt again = list[j - 1];
            again.articulation = pullBackGroup (again.articulation, again.string);
            legatoCheckPos (again, top);
            lastNote = again;
            // Appended before the loop below drops the chord entries of the released key, so that
            // chordNotes ends up with the replayed notes and the next chordMove starts from them.
            chordNotes.append (again);
            soundingNotes.append (again);

            ZnCtrlMsg on;
            on.type = ZnCtrlMsg::noteOn;
            on.ext = again;
            on.preProcessed = true;
            if (again.showOnFretboard)
                notify (on);
            const int startTime = iparam (pStartTime);
            // The delay fills the start time up to 50: a setting of 20 waits another 30.
            if (startTime < 50 && G::isHammerOrPull (again.articulation))
                deliverLater (on, 50.0 - startTime);
            else
                deliver (on);
            list.removeAt (j);
            break;
        }
    }

    bool allEmpty = true;
    for (const auto& list : stringNotes)
        allEmpty = allEmpty && list.isEmpty();
    if (allEmpty)
    {
        restoreArticulationAfterLastNote();
        if (remembered && ! isOn (pHoldPedal) && releasedVelocity >= 0 && isOn (pFretSound)
            && ! G::isPalmMute (released.articulation))
            loadFretReleaseNoise (released, releasedVelocity);
    }

    for (int i = 0; i < chordNotes.size();)
    {
        if (chordNotes[i].playedNote == pitch)
            chordNotes.removeAt (i);
        else
            ++i;
    }
    if (! chordNotes.isEmpty())
        recomputeChordBounds();

    raise (ZnPluginController::fretboardNotesChanged);
}

// playedNote is stored first because the push may move part of the pitch into pitchShift.
// positionAtNote is stored because choosing a string may move the position, and replaceOnString
// needs the earlier one. On false the caller delivers nothing: the note was refused or is queued.
bool XRDLocalCtrlModule::chordCollect (ZnCtrlExt& note)
{
    note.playedNote = note.note;
    positionAtNote = parameterList->playingPosition.load();
    const bool forced = parameterList->forcedString.load() >= 0;
    if (! (forced ? midiStrManNoteOn (note) : midiCapoNoteOn (note)))
        return false;

    if (! chordWindowToggle.isOn)
        armMember (chordWindowToggle, 45.0, false);

    chordNotes.append (note);
    chordPitchMin = std::min (chordPitchMin, note.note + note.pitchShift);
    chordPitchMax = std::max (chordPitchMax, note.note + note.pitchShift);
    chordFretMin = std::min (chordFretMin, note.playFret);
    chordFretMax = std::max (chordFretMax, note.playFret);
    return true;
}

// chordNotes must not be empty, which playedNoteOn checks. The outer pitches set the distance: for
// a chord from 45 to 52, pitch 54 moves it up 2, 43 moves it down 2, and 48 does nothing. A move
// that would leave the neck is dropped whole.
void XRDLocalCtrlModule::chordMove (int key, int p, int velocity)
{
    const int c = capo();
    int shift = 0;
    if (p > chordPitchMax)
    {
        shift = p - chordPitchMax;
        if (chordFretMax + shift > (has22Frets ? 22 : 21))
            return;
    }
    else if (p < chordPitchMin)
    {
        shift = p - chordPitchMin;
        if (chordFretMin + shift < 0)
            return;
    }
    else
    {
        return;
    }

    const int articulation = parameterList->currentArticulation.load();
    // Longer LS moves go step by step, so this call arms the slide and leaves the chord and its
    // bounds alone. Positions are keys without the capo: top pitch 52 and capo 0 make 53 the first
    // step. While keySlide runs, moves are applied directly.
    if (! keySlide.isOn && articulation == G::ls && std::abs (shift) > 2)
    {
        keySlide.upward = shift > 0;
        keySlide.slidePosition = keySlide.upward ? chordPitchMax - c + 1 : chordPitchMin - c - 1;
        keySlide.slideTarget = key;
        keySlide.slideVelocity = chordNotes.back().velocity;
        keySlide.finalVelocity = chordNotes.back().velocity;
        keySlide.stepLength = G::slideStepLength (velocity);
        keySlide.slideString = -1;
        keySlide.stepOffset = 0.0;
        armMember (keySlide, 112.0, true);
        return;
    }

    chordFretMin += shift;
    chordFretMax += shift;
    chordPitchMin += shift;
    chordPitchMax += shift;

    const bool up = shift > 0;
    for (int i = 0; i < chordNotes.size(); ++i)
    {
        const ZnCtrlExt old = chordNotes[i];
        ZnCtrlExt moved = old;
        const int s = old.playString;
        if (s < 0 || s > 3)
            continue;
        const int newFret = old.playFret + shift;
        // The sounding pitch is folded back into note so that detune in standardPushNote starts
        // afresh: 46 with a shift of -1, moved up 2, becomes 47.
        moved.note = old.note + shift + old.pitchShift;
        moved.pitchShift = 0;
        moved.playedNote = p;
        moved.velocity = velocity;
        moved.midiOutVelocity = -1;
        moved.string = s;
        moved.fret = newFret;
        moved.playFret = newFret;
        // Upward moves from an open string or to a fret below 2, and downward moves to fret 0, get
        // the plain 79 - s group instead of a slide.
        if (articulation == G::ls)
        {
            if (up)
                moved.articulation = (newFret < 2 || old.playFret == 0) ? 79 - s : 75 - s;
            else
                moved.articulation = newFret == 0 ? 79 - s : 49 - s;
        }
        else
        {
            moved.articulation = up ? 20 - s : 32 - s;
        }
        // Done once per chord, since repeating it for every string could shift the position
        // several times.
        if (i == 0)
            legatoCheckPos (moved, old);

        const bool now = standardPushNote (moved, true);
        chordNotes[i] = moved;
        stringNotes[s].append (moved);
        riffRecordCapture();
        if (now)
        {
            ZnCtrlMsg on;
            on.type = ZnCtrlMsg::noteOn;
            on.ext = moved;
            on.preProcessed = true;
            deliver (on);
        }
    }
}

// XRDLocalCtrlModule: string and fret choice, group choice, the push of a note
// with its replacement, legato and companion noises, natural harmonics and
// low notes. Audio thread only.

#include "plugin/LocalCtrlModule.h"

#include "engine/ZnInstrument.h"
#include "foundation/ZnUtility.h"
#include "plugin/XRDArticulationGroups.h"
#include "parameters/XRDCtrlModuleParams.h"
#include "plugin/ZnPluginController.h"
#include "engine/ZnPluginExtAPI.h"
#include "riffbox/ZnRiffbox.h"

#include <algorithm>

using G = XRDArticulationGroups;

// Picks an open string if that option applies, otherwise a string that suits the pitch at the
// playing position. The group is chosen before the push, which depends on it, and the chain is
// extended after the push, so it stores the note as finally played. A false result means the push
// has queued the note.
bool XRDLocalCtrlModule::midiCapoNoteOn (ZnCtrlExt& note)
{
    const int n = note.note;
    const int c = capo();
    bool placed = false;

    if (isOn (pOpenStrFirst))
    {
        for (int s = 0; s < 4 && ! placed; ++s)
        {
            if (n == openNotes[s] + c && isOn (pOpenString0 + s))
            {
                note.string = s;
                note.fret = c;
                placed = true;
            }
        }
    }

    if (! placed)
    {
        const int position = parameterList->playingPosition.load();
        // A pitch outside the window moves the position by the semitones missing: at position 5
        // with windowLowNote 45, pitch 43 asks for position 3. This is why the position is read
        // again below.
        if (n < windowLowNote)
            setPosition (position + n - windowLowNote);
        else if (n > windowHighNote)
            setPosition (position + n - windowHighNote);

        const int p = parameterList->playingPosition.load();
        int s = 0;
        // At position 5 the limits are 64, 57 and 50, so pitch 57 goes to string 2.
        if (! isOn (pCapoLogic))
            s = n >= 55 + p + 4 ? 3 : n >= 50 + p + 2 ? 2 : n >= 45 + p ? 1 : 0;
        else
            for (int candidate = 3; candidate > 0 && s == 0; --candidate)
                if (n >= openNotes[candidate] + p)
                    s = candidate;
        note.string = s;
        note.fret = n - openNotes[s];
    }

    standardArticulationProcess (note);
    const bool now = standardPushNote (note, true);
    stringNotes[note.string].append (note);
    riffRecordCapture();
    return now;
}

bool XRDLocalCtrlModule::midiStrManNoteOn (ZnCtrlExt& note)
{
    const int s = parameterList->forcedString.load();
    if (s < 0 || s > 3)
        return false;
    const int n = note.note;
    if (n < openNotes[s] + capo() || n > openNotes[s] + 22)
        return false;

    note.string = s;
    note.fret = n - openNotes[s];
    if (followPosition)
    {
        const int position = parameterList->playingPosition.load();
        // The position moves when the fret lies outside the window, and string 3 goes one further:
        // at position 5 with windowTopFret 9, fret 11 gives 7 on the other strings and 8 on string
        // 3.
        if (note.fret < position)
            setPosition (note.fret);
        else if (note.fret >= windowTopFret)
            setPosition (position + note.fret - windowTopFret + (s == 3 ? 1 : 0));
    }

    standardArticulationProcess (note);
    const bool now = standardPushNote (note, true);
    stringNotes[s].append (note);
    riffRecordCapture();
    return now;
}

// Takes string and fret as given and derives the pitch from them. Unlike the two MIDI paths above,
// it does not add the note to stringNotes, so noteSearch has no chain to pull back along.
bool XRDLocalCtrlModule::standardNoteOn (ZnCtrlExt& note)
{
    if (note.string < 0 || note.string > 3)
        return false;
    if (note.fret < 0 || (note.fret > 21 && ! (note.fret == 22 && has22Frets)))
        return false;

    if (! note.noNoises)
    {
        const int position = parameterList->playingPosition.load();
        if (note.fret > windowTopFret)
            setPosition (position + note.fret - windowTopFret);
        else if (note.fret < position)
            setPosition (note.fret);
    }
    note.note = note.fret + openNotes[note.string];
    standardArticulationProcess (note);
    return standardPushNote (note, false);
}

void XRDLocalCtrlModule::standardArticulationProcess (ZnCtrlExt& note)
{
    const int s = note.string;
    const int v = note.velocity;
    // A group already set is kept, except when playedNote is 80 or more. That covers the replay
    // keys, whose copy still carries the group of the earlier note.
    if (note.articulation == -1 || note.playedNote >= 80)
    {
        int a = parameterList->currentArticulation.load();
        if (a == G::ls || a == G::hp)
            a = savedArticulation;
        switch (a)
        {
            case G::sus: note.articulation = 79 - s; break;
            case G::nh: note.articulation = 24 - s; break;
            case G::pm: note.articulation = (v > 63 ? 28 : 8) - s; break;
            case G::susPm: note.articulation = (v > 63 ? 79 : 28) - s; break;
            case G::sio: note.articulation = (note.fret < 2 ? 79 : 57) - s; break;
            case G::slap:
                // A soft slap is stored with note 0, so playedNote keeps the pitch for matchesKey
                // and replaceOnString. At velocity 50, string 1 gets group 66 and string 2 gets
                // 39.
                if (v < 64)
                {
                    note.articulation = (s < 2 ? 67 : 41) - s;
                    note.playedNote = note.note;
                    note.note = 0;
                }
                else
                {
                    note.articulation = (s < 2 ? 59 : 36) - s;
                }
                break;
            default: break;
        }
        if (G::isSustain (note.articulation) && v == 127)
            note.articulation = 36 - s;
    }

    if (note.noNoises || note.expression.keepsExpression)
    {
        const bool modulated = G::isPitchModulated (note.articulation);
        note.followsPitchBend = modulated;
        note.followsModulation = modulated;
    }
}

// Plays a lowered string from a lower fret as far as the group's limit allows and covers the rest
// with pitchShift. For a note that comes in unshifted the sounding pitch stays the same. With t =
// -2 and limit 2, fret 5 becomes 3 without a shift, fret 2 becomes 1 with -1, and fret 1 stays
// with -2.
void XRDLocalCtrlModule::detune (ZnCtrlExt& note)
{
    const int t = tuner (note.string);
    if (t >= 0 || note.note <= 0)
        return;
    const int g = note.articulation;
    const int limit = (G::isSlideUp (g) || G::isSlideIn (g)) ? 4
                    : (G::isSlideDown (g) || G::isHammerOn (g)) ? 3 : 2;
    if (note.fret < limit)
    {
        note.pitchShift = t;
    }
    else if (note.fret == limit)
    {
        note.fret = limit - 1;
        note.pitchShift = t == -2 ? -1 : 0;
    }
    else
    {
        note.fret += t;
    }
    note.note -= note.pitchShift;
}

// Repeats of a note alternate between its own fret and the neighbouring ones, with pitchShift
// making up the difference. Fret 5 at pitch 50 is played as 50, then 49 + 1, then 51 - 1, then 50
// again. At the ends of the range one neighbour is used, so the cycle has two steps.
void XRDLocalCtrlModule::cyclePlus (ZnCtrlExt& note)
{
    if (note.fret <= 0 || note.note <= 0 || note.fret > 22 || note.string < 0 || note.string > 3)
        return;
    const int g = note.articulation;
    const int c = G::cyclePlusClass (g);
    const int low = (G::isSlideUp (g) || G::isSlideIn (g)) ? 2 : 1;
    const int high = has22Frets ? ((G::isSlideDown (g) || G::isPullOff (g)) ? 21 : 22) : 21;
    // The count belongs to the fret asked for, so the reference is taken before the fret is
    // changed.
    auto& k = cyclePlusState[c][note.string][note.fret];
    const bool middle = note.fret > low && note.fret < high;

    if (k > 0)
    {
        const bool below = middle ? k == 1 : note.fret >= high;
        if (below)
        {
            note.fret -= 1;
            note.note -= 1;
            note.pitchShift += 1;
        }
        else
        {
            note.fret += 1;
            note.note += 1;
            note.pitchShift -= 1;
        }
    }
    k = (k + 1) % (middle ? 3 : 2);
}

// In play mode 1 nothing is replaced, in mode 2 the first sounding note is, whatever its string,
// and otherwise the one found on the same string.
void XRDLocalCtrlModule::replaceOnString (ZnCtrlExt& note, bool& newPitch)
{
    const int playMode = iparam (pPlayMode);
    if (playMode == 1)
        return;

    int index = -1;
    if (playMode == 2)
        index = soundingNotes.isEmpty() ? -1 : 0;
    else
        index = firstSoundingOnString (note.string);
    if (index < 0)
        return;

    const ZnCtrlExt old = soundingNotes[index];
    const int s = note.string;
    const int autoLegato = iparam (pAutoLegato);
    // playFret is compared because detune or cyclePlus may already have changed fret. Notes that
    // arrive in a legato group, as from chordMove, keep it.
    const bool legato = note.playFret != old.playFret && playMode == 0 && ! note.noNoises && autoLegato != 0
                        && ! G::isLegato (note.articulation);

    if (legato)
    {
        const int startGroup = note.articulation;
        const int pitch = (G::isLowVelocitySlap (startGroup) && note.note == 0) ? note.playedNote
                                                                               : note.note + note.pitchShift;
        const bool up = note.playFret > old.playFret;
        const auto moveWithSlide = [&]
        {
            note.velocity = old.velocity;
            // Keeps the position at the same distance from the fret: from position 5, fret 7 to 10
            // gives 8. positionAtNote is used because choosing the string may already have moved
            // the position.
            setPosition (note.playFret + positionAtNote - old.playFret);
        };
        if (up)
        {
            if (autoLegato == 1)
                note.articulation = 20 - s;
            else if (old.playFret > 0)
            {
                note.articulation = 75 - s;
                moveWithSlide();
            }
        }
        else
        {
            if (autoLegato == 2 && note.playFret >= 1)
            {
                note.articulation = 49 - s;
                moveWithSlide();
            }
            else if (autoLegato == 1)
                note.articulation = 32 - s;
        }

        // Rebuilt from playFret because the limit in detune depends on the group, which may just
        // have changed. This also undoes the step cyclePlus made.
        note.fret = note.playFret;
        note.pitchShift = 0;
        note.note = G::isLowVelocitySlap (note.articulation) ? 0 : pitch;
        detune (note);
    }

    ZnCtrlMsg release;
    release.type = isOn (pHoldPedal) ? ZnCtrlMsg::groupRelease : ZnCtrlMsg::noteOff;
    release.ext = old;
    release.preProcessed = true;
    notify (release);

    const int startTime = iparam (pStartTime);
    ZnCtrlMsg buzz = release;
    buzz.ext.articulation = 3 - old.string;
    buzz.ext.showOnFretboard = false;
    // The old note rings on for as long as standardPushNote holds back the new one, so no gap
    // opens between them. With a start time of 20 both wait 30.
    if (startTime < 50 && G::isHammerOrPull (note.articulation))
    {
        deliverLater (release, 50.0 - startTime);
        if (old.buzzOn)
            deliverLater (buzz, 50.0 - startTime);
    }
    else
    {
        deliver (release);
        if (old.buzzOn)
            deliver (buzz);
    }

    newPitch = newPitch && note.note != old.note;
    soundingNotes.removeAt (index);
}

// The order matters. playString and playFret are taken before detune and cyclePlus alter the fret.
// replaceOnString runs next and may change the group, on which the noises depend. buzzOn is set
// before the note is copied into soundingNotes, where buzzOff and later replacements look for it.
bool XRDLocalCtrlModule::standardPushNote (ZnCtrlExt& note, bool fromMidi)
{
    if (note.string < 0 || note.string > 3)
        return false;
    const int s = note.string;
    const int c = capo();

    if (fromMidi)
    {
        const bool modulated = G::isPitchModulated (note.articulation);
        note.followsPitchBend = modulated;
        note.followsModulation = modulated;
        // Without pPolyBender the bend is left to a note fretted above the capo while no
        // lower-numbered string sounds.
        if (! isOn (pPolyBender))
        {
            bool lowerSounds = false;
            for (const auto& n : soundingNotes)
                lowerSounds = lowerSounds || (n.playString >= 0 && n.playString < s);
            if (note.fret <= c || lowerSounds)
                note.followsPitchBend = false;
        }
    }

    bool newPitch = note.note != lastReleased.note;
    for (const auto& n : restruckNotes)
        releaseNote (n, false);
    restruckNotes.clear();

    note.playString = s;
    note.playFret = note.fret;
    detune (note);

    const int playMode = iparam (pPlayMode);
    if (lastReleased.playString == s && ((isOn (pHoldPedal) && playMode == 0) || playMode == 2))
        releaseNote (lastReleased, true);

    if (isOn (pCyclePlus))
        cyclePlus (note);

    // Noises still waiting from an earlier release would otherwise sound over the new note.
    cancel (releaseNoiseDelays[s]);
    cancel (fretNoiseDelay);

    replaceOnString (note, newPitch);

    const int g = note.articulation;
    if ((G::isSustain (g) || G::isLoudPalmMute (g)) && note.fret > 0 && ! note.noNoises && isOn (pFretSound)
        && newPitch)
        deliverCompanion (note, 12 - s, ZnCtrlMsg::noteOn);

    if (! G::isPalmMute (g))
    {
        bool buzz = forceBuzz;
        // The setting works in steps of ten: 35 is cut to 3, so digits 0 to 2 start a buzz, about
        // three notes in ten. Below 10 none does.
        if (! buzz && isOn (pBuzzToggle))
            buzz = (int) (ZnUtility::nextRandom() % 10) < iparam (pBuzzFreq) / 10;
        if (buzz)
        {
            deliverCompanion (note, 3 - s, ZnCtrlMsg::noteOn);
            note.buzzOn = true;
        }
    }

    if (G::isSustain (g) && isOn (pAccToggle))
    {
        const int digit = (int) (ZnUtility::nextRandom() % 10);
        if (digit < iparam (pAccFreq) / 10 && note.velocity > 63)
        {
            auto accent = note;
            accent.note = 0;
            deliverCompanion (accent, 65 - s, ZnCtrlMsg::noteOn);
        }
    }

    note.showOnFretboard = true;
    if (note.playedNote < 79)
        lastNote = note;
    soundingNotes.append (note);
    ZnCtrlMsg shown;
    shown.type = ZnCtrlMsg::noteOn;
    shown.ext = note;
    shown.preProcessed = true;
    notify (shown);

    const int startTime = iparam (pStartTime);
    // The note is queued here, so false keeps the caller from delivering it a second time.
    if (startTime < 50 && G::isHammerOrPull (g))
    {
        deliverLater (shown, 50.0 - startTime);
        return false;
    }
    return true;
}

// In HP the position moves when the fret leaves the window. Otherwise it follows by the fret
// difference: at position 5, a step from fret 7 to 9 gives 7.
void XRDLocalCtrlModule::legatoCheckPos (const ZnCtrlExt& note, const ZnCtrlExt& previous)
{
    if (! followPosition || previous.noNoises)
        return;
    const int f = note.playFret;
    const int position = parameterList->playingPosition.load();
    if (parameterList->currentArticulation.load() == G::hp)
    {
        if (f > windowTopFret)
            setPosition (position + f - windowTopFret);
        else if (f < position)
            setPosition (f);
    }
    else
    {
        setPosition (position + f - previous.playFret);
    }
}

// Harmonics do not pass through replaceOnString, so different ones can ring together. A new one
// cuts the entry with the same string, fret and pitch shift.
void XRDLocalCtrlModule::nhPushNote (ZnCtrlExt& note)
{
    for (const auto& n : restruckNotes)
        releaseNote (n, false);
    restruckNotes.clear();

    for (int i = 0; i < harmonicNotes.size(); ++i)
    {
        const auto& h = harmonicNotes[i];
        if (h.playString == note.playString && h.playFret == note.playFret && h.pitchShift == note.pitchShift)
        {
            const ZnCtrlExt cut = h;
            harmonicNotes.removeAt (i);
            releaseNote (cut, true);
            break;
        }
    }

    lastNote = note;
    harmonicNotes.append (note);
    if (note.showOnFretboard)
    {
        ZnCtrlMsg shown;
        shown.type = ZnCtrlMsg::noteOn;
        shown.ext = note;
        shown.preProcessed = true;
        notify (shown);
    }
}

void XRDLocalCtrlModule::keyboardHarmonic (ZnCtrlMsg& message, int n)
{
    const int c = capo();
    if (n < 52 + c + tuner (0))
    {
        message.type = ZnCtrlMsg::fresh;
        return;
    }
    const int d = n - 52 - c;
    // d is negative for keys below 52 + c that a lowered string 0 still reaches; the first table
    // entry then supplies the string.
    const int i0 = std::max (d, 0);
    if (i0 >= G::numKeyboardHarmonics)
    {
        message.type = ZnCtrlMsg::fresh;
        return;
    }
    // A string lowered by 2 needs the entry two places higher: d = 3 uses index 5, and the tuner
    // value in pitchShift brings the pitch back down to n.
    const int i = d - tuner (G::nhNoteStrings_[i0]);
    // A detuned string can push the index past the table: such keys play nothing.
    if (i < 0 || i >= G::numKeyboardHarmonics)
    {
        message.type = ZnCtrlMsg::fresh;
        return;
    }

    auto& e = message.ext;
    const int s = G::nhNoteStrings_[i];
    e.string = e.playString = s;
    e.fret = G::nhNoteFrets_[i];
    e.playFret = e.fret + c;
    e.pitchShift = c + G::nhNotePitchShifts_[i] + tuner (s);
    e.note = n - e.pitchShift;
    e.showOnFretboard = s == G::nhNoteStrings_[i0] && G::nhNotePitchShifts_[i] == 0;
    e.sendToMidiOut = true;
    standardArticulationProcess (e);
    e.followsPitchBend = G::isPitchModulated (e.articulation);
    nhPushNote (e);
    message.type = ZnCtrlMsg::noteOn;
}

void XRDLocalCtrlModule::lowNote (ZnCtrlMsg& message, int n, int velocity)
{
    auto& e = message.ext;
    const bool accent = velocity == 127;
    // Pitches from the open string up to the capo use the string 0 groups, 79 and 36; lower ones
    // use 80 and 37.
    if (n >= openNotes[0])
        e.articulation = accent ? 36 : 79;
    else
        e.articulation = accent ? 37 : 80;
    e.note = n;
    e.velocity = velocity;
    e.string = -1;
    lowNotes.append (e);
    message.type = ZnCtrlMsg::noteOn;
}

void XRDLocalCtrlModule::riffRecordCapture()
{
    if (riffbox == nullptr || ! riffbox->dicePanelOpen.load() || ! riffbox->diceRecord.load())
        return;

    uint16_t flags = 0;
    int lowest = 79;
    for (const auto& n : soundingNotes)
    {
        // One bit per pitch class: notes 45 and 52 set bits 9 and 4, and the lowest, 45, makes the
        // key 9.
        if (n.note >= 0)
            flags = uint16_t (flags | (1u << (n.note % 12)));
        lowest = std::min (lowest, n.note);
    }
    const int key = ((lowest % 12) + 12) % 12;
    riffbox->recordDiceScale (flags, key);
    raise (ZnPluginController::diceKeyChanged);
    extApi->setParameterFromAudio (pDiceKey, (float) key);
}

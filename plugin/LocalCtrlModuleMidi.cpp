// XRDLocalCtrlModule: MIDI input. The dispatch of note-ons by key (key
// switches, effect keys, replays, re-strikes, slide-out, buzz, toggles,
// position selection, MIDI guitar mode) and the controller map. Audio thread.

#include "plugin/LocalCtrlModule.h"

#include "engine/ZnInstrument.h"
#include "plugin/XRDArticulationGroups.h"
#include "parameters/XRDCtrlModuleParams.h"
#include "plugin/ZnPluginController.h"
#include "engine/ZnPluginExtAPI.h"

#include <algorithm>

using G = XRDArticulationGroups;

// The key is read before the dispatch because playedNoteOn rewrites event.data1 with the capo
// added, while the controller map needs the key as played. A note-on with velocity 0 counts as a
// note-off.
void XRDLocalCtrlModule::processMidi (ZnMidiEvent& event, ZnCtrlMsg& message)
{
    applyPendingArticulation();
    const int key = event.data1;
    if (event.status == 0x90 && event.data2 > 0)
        handleNoteOn (event, message);
    else if (event.status == 0x80 || (event.status == 0x90 && event.data2 == 0))
        handleNoteOff (event, message);
    applyControllerMap (event, key);
}

void XRDLocalCtrlModule::effectSound (ZnCtrlMsg& message, int group, int velocity)
{
    message = ZnCtrlMsg {};
    message.type = ZnCtrlMsg::noteOn;
    message.ext.articulation = group;
    message.ext.note = 0;
    message.ext.velocity = velocity;
    message.ext.allowFastRelease = false;
}

// The message runs through this module's own processCtrlMsg before it is delivered. Keys 91 and 94
// to 97 call this first, so their effect starts after the release of what was sounding.
void XRDLocalCtrlModule::fastReleaseAll()
{
    ZnCtrlMsg release;
    release.type = ZnCtrlMsg::fastReleaseAll;
    processCtrlMsg (release);
    deliver (release);
}

void XRDLocalCtrlModule::handleNoteOn (ZnMidiEvent& event, ZnCtrlMsg& message)
{
    const int key = event.data1;
    const int velocity = event.data2;
    const bool high = velocity >= 64;

    if ((key >= 24 && key <= 29) || key == 31 || key == 107)
        cancel (keySlide);

    if (key >= 35 && key <= 79 + tuner (3))
    {
        playedNoteOn (event, message);
        raise (ZnPluginController::fretboardNotesChanged);
        return;
    }

    switch (key)
    {
        case 24:
            // Keys 24 and 26 held together select susPm in either order. The second key leaves
            // heldArticulationKey at the first, and the release of either one clears it.
            if (heldArticulationKey == 26)
                setArticulation (G::susPm);
            else
            {
                setArticulation (G::sus);
                heldArticulationKey = 24;
            }
            for (auto& slide : stringSlides)
                cancel (slide);
            break;
        case 25:
            setArticulation (G::nh);
            break;
        case 26:
            if (heldArticulationKey == 24)
                setArticulation (G::susPm);
            else
            {
                setArticulation (G::pm);
                heldArticulationKey = 26;
            }
            break;
        case 27:
        {
            // The key has two roles: with a sounding note above fret 2 it slides out what is
            // playing, otherwise it selects an articulation for later notes. Harmonics and low
            // notes do not count, as they are kept in lists of their own.
            bool above = false;
            for (const auto& n : soundingNotes)
                above = above || n.playFret > 2;
            if (above)
                slideOut (velocity);
            else
                setArticulation (G::sio);
            break;
        }
        case 28:
        case 29:
            followPosition = velocity > 63;
            setArticulation (key == 28 ? G::ls : G::hp);
            break;
        case 31:
            setArticulation (G::slap);
            break;
        case 34:
            parameterList->positionSelectArmed.store (true);
            raise (ZnPluginController::positionSelectChanged);
            parameterList->forcedString.store (-1);
            raise (ZnPluginController::forcedStringChanged);
            break;
        case 80: effectSound (message, 15, velocity); break;
        case 81: effectSound (message, 16, velocity); break;
        case 82: effectSound (message, 14, velocity); break;
        case 83:
        case 84:
        case 86:
        case 88:
            replayLastNote (key, velocity, message);
            break;
        case 85:
        case 87:
            restrike (key, velocity);
            break;
        case 89: effectSound (message, 44, velocity); break;
        case 90: effectSound (message, 45, velocity); break;
        case 91:
        {
            // Read before fastReleaseAll, so that the release cannot influence the choice. String
            // 2 gives group 63; without a last note or a valid string the group is 65.
            const int s = lastNote.note != -1 ? lastNote.string : -1;
            fastReleaseAll();
            effectSound (message, s >= 0 && s <= 3 ? 65 - s : 65, velocity);
            break;
        }
        case 92: effectSound (message, 60, velocity); break;
        case 93: effectSound (message, 61, velocity); break;
        case 94:
        case 95:
        case 96:
        case 97:
        {
            // handleNoteOff holds the same table and has to change with it: key 96 starts group
            // 53, and its release must name 53 too.
            static constexpr int groups[] = { 51, 50, 53, 52 };
            fastReleaseAll();
            effectSound (message, groups[key - 94], velocity);
            break;
        }
        case 98:
            buzzOn();
            break;
        case 99:
            // The value steers replaceOnString: 1 gives automatic legato with groups 20 - s and 32
            // - s, 2 with 75 - s and 49 - s. This key cannot turn it off, as it does not send 0.
            extApi->setParameterFromAudio (pAutoLegato, high ? 2.0f : 1.0f);
            break;
        case 100:
        case 101:
        case 102:
        case 103:
            followPosition = velocity > 63;
            if (parameterList->currentArticulation.load() == G::nh)
                parameterList->forcedString.store (-1);
            else
                parameterList->forcedString.store (key - 100);
            parameterList->positionSelectArmed.store (false);
            raise (ZnPluginController::positionSelectChanged);
            raise (ZnPluginController::forcedStringChanged);
            break;
        case 104: extApi->setParameterFromAudio (pOpenStrFirst, high ? 1.0f : 0.0f); break;
        case 105: extApi->setParameterFromAudio (pTabPlay, high ? 1.0f : 0.0f); break;
        case 106: extApi->setParameterFromAudio (pRiffPlay, high ? 1.0f : 0.0f); break;
        case 107: extApi->setParameterFromAudio (pCapoLogic, high ? 1.0f : 0.0f); break;
        default:
            break;
    }
    raise (ZnPluginController::fretboardNotesChanged);
}

// The special cases come first and end the call: position choice, harmonic, low note, out of
// range, chord legato. What remains is a single note. message.type is set when the caller has to
// deliver the note; otherwise it was refused, queued or already delivered by chordMove.
void XRDLocalCtrlModule::playedNoteOn (ZnMidiEvent& event, ZnCtrlMsg& message)
{
    const int key = event.data1;
    const int velocity = event.data2;
    const int c = capo();

    if (parameterList->positionSelectArmed.load())
    {
        const bool logic = isOn (pCapoLogic);
        // Key 45 with capo 2 selects position 7. The result is capped at 13, or at 18 with capo
        // logic. A key outside the range is ignored and leaves the selection armed.
        if (key >= 40 && key <= (logic ? 58 : 53))
        {
            setPosition (std::min (key + c - 40, logic ? 18 : 13));
            parameterList->positionSelectArmed.store (false);
            raise (ZnPluginController::positionSelectChanged);
            swallowedKey = key;
            effectSound (message, 44, velocity);
            message.ext.allowFastRelease = true;
        }
        return;
    }

    if (parameterList->midiGuitarMode.load())
    {
        for (int s = 0; s < 4; ++s)
        {
            if (event.channel == parameterList->midiOutChannels[s].load (std::memory_order_relaxed))
            {
                // The channel tells the string, so key switch 100 + s is run through processMidi
                // as if it had been played. Velocity 80 also turns followPosition on. The key lies
                // outside the playing range, so the call does not come back here.
                ZnMidiEvent select;
                select.numBytes = 3;
                select.status = 0x90;
                select.channel = event.channel;
                select.data1 = uint8_t (100 + s);
                select.data2 = 80;
                ZnCtrlMsg selectMessage;
                processMidi (select, selectMessage);
                deliver (selectMessage);
                break;
            }
        }
    }

    event.data1 = uint8_t ((key + c) & 0xFF);
    const int n = event.data1;
    auto& e = message.ext;
    e.note = n;
    e.velocity = velocity;

    const int articulation = parameterList->currentArticulation.load();
    if (articulation == G::nh)
    {
        keyboardHarmonic (message, n);
        return;
    }
    if (n < openNotes[0] + c)
    {
        lowNote (message, n, velocity);
        return;
    }
    if (n > openNotes[3] + 22)
        return;

    if (articulation == G::ls || articulation == G::hp)
    {
        if (chordWindowOpen)
        {
            if (chordCollect (e))
                message.type = ZnCtrlMsg::noteOn;
            return;
        }
        // An LS chord whose first note is open is not moved; the new key falls through to the
        // single-note path.
        const bool openFirst = articulation == G::ls && ! chordNotes.isEmpty() && chordNotes[0].playFret == 0;
        if (! chordNotes.isEmpty() && ! openFirst)
        {
            chordMove (key, n, velocity);
            return;
        }
    }

    positionAtNote = parameterList->playingPosition.load();
    const bool forced = parameterList->forcedString.load() >= 0;
    const bool now = forced ? midiStrManNoteOn (e) : midiCapoNoteOn (e);
    if (now)
        message.type = ZnCtrlMsg::noteOn;
}

// The copy lies at a fixed interval from lastNote. With strings five semitones apart, one string
// up and two frets is 7, two strings up and two frets is 12, and one string down is -5, the same
// note as 7 but an octave lower. Key 84 repeats the note unchanged, and so does 88 when there is
// no room.
void XRDLocalCtrlModule::replayLastNote (int key, int velocity, ZnCtrlMsg& message)
{
    if (lastNote.note == -1)
        return;

    ZnCtrlExt copy = lastNote;
    bool movesPosition = false;
    if (key == 88)
    {
        if (copy.string < 2 && copy.fret < 21)
        {
            copy.string += 2;
            copy.fret += 2;
            copy.note += 12;
            movesPosition = true;
        }
    }
    else if (key == 86)
    {
        if (copy.string < 3 && copy.fret < 21)
        {
            copy.string += 1;
            copy.fret += 2;
            copy.note += 7;
            movesPosition = true;
        }
        else if (copy.string >= 1)
        {
            copy.string -= 1;
            copy.note -= 5;
        }
        else
            return;
    }
    else if (key == 83)
    {
        if (copy.string > 0)
        {
            copy.string -= 1;
            copy.note -= 5;
        }
        else if (copy.fret < 21)
        {
            copy.string += 1;
            copy.fret += 2;
            copy.note += 7;
        }
        else
            return;
    }
    if (copy.string < 0 || copy.string > 3)
        return;

    // Takes the fret of lastNote, not of the copy, so the position stays with the note the
    // interval is measured from.
    if (movesPosition)
        setPosition (lastNote.playFret);

    // The replay keys give 83 or more here, which makes standardArticulationProcess choose the
    // group anew. If the value is still in place in standardPushNote, lastNote is not overwritten,
    // so further replay keys start from the same original.
    copy.playedNote = key + capo();
    copy.velocity = velocity;
    standardArticulationProcess (copy);
    const bool now = standardPushNote (copy, true);
    stringNotes[copy.string].append (copy);
    riffRecordCapture();
    message.ext = copy;
    message.type = now ? ZnCtrlMsg::noteOn : ZnCtrlMsg::fresh;
}

// The first strike gathers the notes and later ones reuse the list, until a new note or harmonic
// is pushed. If nothing sounds, lastNote is struck instead.
void XRDLocalCtrlModule::restrike (int key, int velocity)
{
    if (restruckNotes.isEmpty())
    {
        for (const auto& n : harmonicNotes)
            restruckNotes.append (n);
        for (const auto& n : soundingNotes)
            restruckNotes.append (n);
        if (restruckNotes.isEmpty() && lastNote.note != -1)
            restruckNotes.append (lastNote);
    }

    const bool slapping = parameterList->currentArticulation.load() == G::slap;
    // Taken by reference: a group set by key 85 stays in the list, so key 87 afterwards repeats
    // the note with that group.
    for (auto& n : restruckNotes)
    {
        if (key == 85 && ! G::isHarmonic (n.articulation))
        {
            if (slapping)
            {
                n.note = 0;
                n.articulation = (n.string < 2 ? 67 : 41) - n.string;
            }
            else
                n.articulation = 8 - n.string;
        }
        ZnCtrlMsg strike;
        strike.type = ZnCtrlMsg::noteOn;
        strike.ext = n;
        strike.ext.velocity = velocity;
        strike.preProcessed = true;
        if (n.showOnFretboard)
            notify (strike);
        deliver (strike);
    }
}

void XRDLocalCtrlModule::slideOut (int velocity)
{
    const bool hold = isOn (pHoldPedal);
    for (int i = 0; i < soundingNotes.size();)
    {
        auto& n = soundingNotes[i];
        releaseNote (n, hold);
        if (n.playFret <= 2)
        {
            soundingNotes.removeAt (i);
            continue;
        }
        const int t = tuner (n.playString);
        const int pitch = n.note + n.pitchShift;
        // The fret changes but the pitch does not, as note and pitchShift still add up to it. On
        // an undetuned string 3 at fret 3, pitch 58 gives o = -1, fret 4, pitchShift -1 and note
        // 59.
        const int o = (n.playFret == 3 && n.playString == 3) ? -1 : G::slideOutOffset (pitch - t);
        n.fret = n.playFret - o;
        n.pitchShift = t + o;
        n.velocity = velocity;
        n.articulation = 71 - n.string;
        n.note = pitch - n.pitchShift;

        ZnCtrlMsg slide;
        slide.type = ZnCtrlMsg::noteOn;
        slide.ext = n;
        slide.preProcessed = true;
        if (n.showOnFretboard)
            notify (slide);
        deliver (slide);
        ++i;
    }
    // The slid-out notes stay in soundingNotes until their keys are released, but without the
    // chains a release can no longer pull back to an earlier key.
    for (auto& list : stringNotes)
        list.clear();
}

// The flag on the note keeps a second press from starting the noise twice. forceBuzz then extends
// the buzz to notes pushed later by standardPushNote, palm mutes excepted.
void XRDLocalCtrlModule::buzzOn()
{
    for (auto& n : soundingNotes)
    {
        if (! n.buzzOn)
        {
            deliverCompanion (n, 3 - n.string, ZnCtrlMsg::noteOn);
            n.buzzOn = true;
        }
    }
    for (auto& n : lowNotes)
    {
        if (! n.buzzOn)
        {
            deliverCompanion (n, 4, ZnCtrlMsg::noteOn);
            n.buzzOn = true;
        }
    }
    forceBuzz = true;
}

// A buzz started by chance in standardPushNote carries the same flag, so it ends here too.
void XRDLocalCtrlModule::buzzOff()
{
    for (auto& n : soundingNotes)
    {
        if (n.buzzOn)
        {
            deliverCompanion (n, 3 - n.string, ZnCtrlMsg::noteOff);
            n.buzzOn = false;
        }
    }
    for (auto& n : lowNotes)
    {
        if (n.buzzOn)
        {
            deliverCompanion (n, 4, ZnCtrlMsg::noteOff);
            n.buzzOn = false;
        }
    }
    forceBuzz = false;
}

// Slots 0 to 3 are note-on, note-off, channel pressure and pitch wheel. Controllers follow from 4,
// so controller 74 uses slot 78. A note-on with velocity 0 reaches no slot, not even the note-off
// one.
void XRDLocalCtrlModule::applyControllerMap (const ZnMidiEvent& event, int key)
{
    const bool noteKey = (key >= 35 && key <= 77) || (key >= 80 && key <= 97);
    int slot = -1;
    float value = 0.0f;
    switch (event.status)
    {
        case 0x90:
            if (event.data2 > 0 && noteKey)
            {
                slot = 0;
                value = event.data2 / 127.0f;
            }
            break;
        case 0x80:
            if (noteKey)
            {
                slot = 1;
                value = event.data2 / 127.0f;
            }
            break;
        case 0xD0:
            slot = 2;
            value = event.data1 / 127.0f;
            break;
        case 0xE0:
            slot = 3;
            // The two 7-bit halves form a 14-bit value: a centred wheel sends 0 and 64, giving
            // 8192 / 16383, about 0.5.
            value = (float) (event.data1 + event.data2 * 128) / 16383.0f;
            break;
        case 0xB0:
            // Data entry (6) and the parameter number controllers (98 to 101) are left out, since
            // they work as sequences and not as single control values.
            if (event.data1 != 6 && ! (event.data1 >= 98 && event.data1 <= 101) && event.data1 < 128)
            {
                slot = 4 + event.data1;
                value = event.data2 / 127.0f;
            }
            break;
        default:
            break;
    }
    if (slot < 0 || slot >= XRDCtrlModuleParams::numControllerSlots)
        return;

    // Taken in one step, so that a learn request made meanwhile is not lost.
    const int learning = parameterList->learnTargetSlot().exchange (-1);
    if (learning != -1)
    {
        // The event that binds the slot does not change the parameter; the next one does.
        parameterList->controllerSlot (slot).store (learning);
        return;
    }
    const int id = parameterList->controllerSlot (slot).load();
    if (id >= 0 && id < XRDCtrlModuleParams::numParameters)
        extApi->setParameterFromAudio (id, parameterList->convertFromNormValue (id, value));
}

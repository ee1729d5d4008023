/*
 * Turns editor note messages into articulated notes on four strings, records what sounds, and
 * releases it with companion noises. processCtrlMsg first applies articulation work queued by
 * another thread, then routes the message to editorNoteOn, editorNoteOff or releaseAll. A type of
 * fresh marks a message that was refused or already dealt with here; real releases go to the
 * instrument through releaseNote. Sounds due later are clocks, started with the parameter list's
 * beat timing and then added to the instrument's clock list, so they must leave that list before
 * the module is destroyed.
 */
#include "plugin/LocalCtrlModule.h"
#include "plugin/XRDCtrlModulePlayers.h"

#include "engine/ZnInstrument.h"
#include "plugin/XRDArticulationGroups.h"
#include "parameters/XRDCtrlModuleParams.h"
#include "plugin/ZnPluginController.h"
#include "engine/ZnPluginExtAPI.h"
#include "riffbox/ZnRiffbox.h"

#include <algorithm>

using G = XRDArticulationGroups;

XRDLocalCtrlModule::XRDLocalCtrlModule (ZnPluginExtAPI* api, ZnInstrument* inst, XRDCtrlModuleParams* params,
                                        ZnPluginController* ctrl, bool neckHas22Frets)
    : has22Frets (neckHas22Frets),
      instrument (inst),
      extApi (api),
      parameterList (params),
      controller (ctrl),
      delayPool (inst)
{
    for (auto& clock : releaseNoiseDelays)
        clock.instrument = instrument;
    fretNoiseDelay.instrument = instrument;
    chordWindowToggle.toggleTarget = &chordWindowOpen;
    keySlide.instrument = instrument;
    for (auto& slide : stringSlides)
        slide.instrument = instrument;

    parameterList->controlModule = this;
    instrument->controlModule = this;

    parameterList->currentArticulation.store (G::sus);
    raise (ZnPluginController::articulationChanged);

    parameterList->resetCapo();
    // setPosition clamps to the capo in any case, so the module starts at the lowest position the
    // capo allows.
    setPosition (std::max (0, capo()));

    positionAtNote = 0;
    parameterList->forcedString.store (-1);
    raise (ZnPluginController::forcedStringChanged);
    parameterList->positionSelectArmed.store (false);
    raise (ZnPluginController::positionSelectChanged);

    resetChordBounds();
}

XRDLocalCtrlModule::~XRDLocalCtrlModule()
{
    // riffbox may point into players (buildPlayers attaches it), so it is cleared before they are
    // destroyed.
    riffbox = nullptr;
    modControl = nullptr;
    players.reset();   // takes both players out of the clock list
    // The instrument outlives this module, and its clock list must not keep
    // any of the module's own clocks (a delayed message or a slide may still
    // be running when the plug-in is destroyed). Taking out a clock that is
    // not in the list does nothing.
    if (instrument == nullptr)
        return;
    auto takeOut = [this] (ZnClock& clock) { instrument->removeClock (&clock); };
    forEachLaterSoundClock (takeOut);
    // forEachLaterSoundClock does not visit this toggle, so it is taken out separately.
    takeOut (chordWindowToggle);
    // No chunk may reach this module, or the modulation control through it,
    // once it is gone.
    if (instrument->controlModule == this)
        instrument->controlModule = nullptr;
}

XRDCtrlModulePlayers& XRDLocalCtrlModule::buildPlayers (ZnParameterList& parameters)
{
    // Only the first call builds; a later one returns the existing players and ignores its
    // argument.
    if (players == nullptr)
    {
        players = std::make_unique<XRDCtrlModulePlayers> (*this, *instrument, parameters, extApi, controller);
        attachRiffPlayer (&players->riffPlayer);
    }
    return *players;
}

//==============================================================================
float XRDLocalCtrlModule::param (int id) const
{
    return parameterList->getParameter (id);
}

void XRDLocalCtrlModule::raise (int flag)
{
    // The controller may be null; GUI flags and note notices are then dropped.
    if (controller != nullptr)
        controller->raiseGuiFlag (flag);
}

void XRDLocalCtrlModule::notify (const ZnCtrlMsg& message)
{
    if (controller != nullptr)
        controller->notifyUiNoteUpdate (message);
}

void XRDLocalCtrlModule::deliver (ZnCtrlMsg& message)
{
    instrument->deliver (message);
}

// Sends a copy of the note under another articulation group, hidden from the fretboard and marked
// as already processed. The caller passes the type, so a release message for the note also
// releases its companion.
void XRDLocalCtrlModule::deliverCompanion (const ZnCtrlExt& note, int group, int type)
{
    ZnCtrlMsg companion;
    companion.type = type;
    companion.ext = note;
    companion.ext.articulation = group;
    companion.ext.showOnFretboard = false;
    companion.preProcessed = true;
    deliver (companion);
}

double XRDLocalCtrlModule::clockStart() const
{
    return parameterList->clockStartPosition();
}

void XRDLocalCtrlModule::armMember (ZnClock& clock, double interval, bool fireAtStart)
{
    clock.turnOn (interval, parameterList->clockBeatsPerMs(), parameterList->clockBeatsPerSample(), clockStart(),
                  fireAtStart, false, true);
    instrument->addClock (&clock);
}

void XRDLocalCtrlModule::cancel (ZnClock& clock)
{
    if (clock.isOn)
        instrument->removeClock (&clock);
}

void XRDLocalCtrlModule::deliverLater (const ZnCtrlMsg& message, double ms)
{
    auto* clock = delayPool.acquire();
    if (clock == nullptr)
    {
        // Every pool clock is running: deliver now rather than lose a release.
        auto copy = message;
        deliver (copy);
        return;
    }
    // The clock keeps its own copy, because callers pass messages that live on their stack.
    clock->message = message;
    clock->turnOn (ms, parameterList->clockBeatsPerMs(), parameterList->clockBeatsPerSample(), clockStart(), false, false, true);
    instrument->addClock (clock);
}

// With pAutoOffVelocity on, the note's own velocity is used. Otherwise the off velocity is capped
// by it: 100 for a note played at 80 gives 80.
int XRDLocalCtrlModule::releaseVelocity (int offVelocity, const ZnCtrlExt& note) const
{
    if (isOn (pAutoOffVelocity))
        return note.velocity;
    return std::min (offVelocity, note.velocity);
}

void XRDLocalCtrlModule::setPosition (int position)
{
    const bool logic = isOn (pCapoLogic);
    const int lowest = capo();
    // The capo wins over the upper limit, which also keeps the bounds in the order std::clamp
    // requires. With a low capo, position 20 becomes 13 without capo logic and 18 with it; the
    // window's top fret is 22 either way (13 + 4 + 5 or 18 + 4).
    const int highest = std::max (lowest, logic ? 18 : 13);
    position = std::clamp (position, lowest, highest);
    parameterList->playingPosition.store (position);
    windowLowNote = position + openNotes[0];
    windowTopFret = position + 4 + (logic ? 0 : 5);
    windowHighNote = openNotes[3] + windowTopFret;
    raise (ZnPluginController::playingPositionChanged);
}

void XRDLocalCtrlModule::changeArticulation (int articulation)
{
    parameterList->currentArticulation.store (articulation);
    raise (ZnPluginController::articulationChanged);
}

// Leaves the temporary articulations once notes have ended. G::ls and G::hp return to the one
// applyArticulationWork saved, but not while the chord window is open; a saved G::sio becomes
// G::sus, because G::sio itself falls back to that.
void XRDLocalCtrlModule::restoreArticulationAfterLastNote()
{
    const int current = parameterList->currentArticulation.load();
    if ((current == G::ls || current == G::hp) && ! chordWindowOpen)
        changeArticulation (savedArticulation == G::sio ? G::sus : savedArticulation);
    else if (current == G::sio)
        changeArticulation (G::sus);
}

void XRDLocalCtrlModule::resetChordBounds()
{
    // Minimum above maximum means an empty chord; the first note then replaces all four limits.
    chordFretMin = 22;
    chordFretMax = -1;
    chordPitchMin = 127;
    chordPitchMax = -1;
}

void XRDLocalCtrlModule::recomputeChordBounds()
{
    resetChordBounds();
    for (const auto& n : chordNotes)
    {
        chordFretMin = std::min (chordFretMin, n.playFret);
        chordFretMax = std::max (chordFretMax, n.playFret);
        chordPitchMin = std::min (chordPitchMin, n.note + n.pitchShift);
        chordPitchMax = std::max (chordPitchMax, n.note + n.pitchShift);
    }
}

int XRDLocalCtrlModule::firstSoundingOnString (int s) const
{
    for (int i = 0; i < soundingNotes.size(); ++i)
        if (soundingNotes[i].playString == s)
            return i;
    return -1;
}

// One clock serves all strings, so a new noise replaces one still waiting to play.
void XRDLocalCtrlModule::loadFretReleaseNoise (const ZnCtrlExt& note, int velocity)
{
    ZnCtrlExt noise = note;
    noise.articulation = 13;
    noise.note = 0;
    noise.velocity = velocity;
    armNoiseNote (fretNoiseDelay, noise, 50.0);
}

void XRDLocalCtrlModule::armNoiseNote (ZnCtrlMsgDelay& clock, const ZnCtrlExt& noise, double ms)
{
    // The clock may still be running with an earlier noise. It is cancelled first and its message
    // rebuilt from scratch, so no field of the old one survives.
    cancel (clock);
    clock.sendsMessage = true;
    clock.actionCode = -1;
    clock.message = ZnCtrlMsg {};
    clock.message.type = ZnCtrlMsg::noteOn;
    clock.message.ext = noise;
    clock.message.ext.showOnFretboard = false;
    clock.message.preProcessed = true;
    armMember (clock, ms, false);
}

//==============================================================================
void XRDLocalCtrlModule::setArticulation (int articulation)
{
    if (articulation < G::sus)
        return;
    // The work needs the previous articulation, which changeArticulation overwrites, so it goes
    // first.
    applyArticulationWork (articulation, parameterList->currentArticulation.load());
    changeArticulation (articulation);
}

void XRDLocalCtrlModule::setArticulationFromOtherThread (int articulation)
{
    if (articulation < G::sus)
        return;
    // The exchange stores the new value and fetches the old one in one step. The note lists belong
    // to the audio thread, so only the packed pair is left for it: 83 followed by 85 is queued as
    // (83 << 8) | 85 = 21333. A second call before the audio thread collects it replaces the
    // first.
    const int previous = parameterList->currentArticulation.exchange (articulation);
    pendingArticulation.store (((previous & 0xFFFF) << 8) | (articulation & 0xFF));
    raise (ZnPluginController::articulationChanged);
}

void XRDLocalCtrlModule::applyPendingArticulation()
{
    // Swapping in -1 while reading makes sure one queued change is applied once.
    const int pending = pendingArticulation.exchange (-1);
    if (pending >= 0)
        applyArticulationWork (pending & 0xFF, pending >> 8);
}

void XRDLocalCtrlModule::applyArticulationWork (int articulation, int previous)
{
    if (articulation == G::nh)
    {
        parameterList->forcedString.store (-1);
        raise (ZnPluginController::forcedStringChanged);
    }
    else if (articulation == G::sio)
    {
        const int c = capo();
        // Positions 0 and 1 are moved up to 2, or to the capo if that is at 3 or higher.
        if (parameterList->playingPosition.load() < 2)
            setPosition (c >= 3 ? c : 2);
    }
    else if (articulation == G::ls || articulation == G::hp)
    {
        // Only these five are remembered; coming from another articulation leaves the earlier
        // saved value in place. Switching between G::ls and G::hp therefore keeps the one to
        // return to.
        if (previous == G::sus || previous == G::pm || previous == G::susPm || previous == G::sio
            || previous == G::slap)
            savedArticulation = previous;
        // The chord window opens with an empty chord only on entry from outside the pair, so a
        // switch within it keeps the notes collected so far.
        if (previous != G::ls && previous != G::hp)
        {
            chordWindowOpen = true;
            chordNotes.clear();
            resetChordBounds();
        }
    }
}

void XRDLocalCtrlModule::checkAndUpdateRiff()
{
    // Queued articulation work is collected here too, so it need not wait for the next control
    // message.
    applyPendingArticulation();
    if (riffbox != nullptr)
        riffbox->checkAndUpdateRiff();
}

//==============================================================================
void XRDLocalCtrlModule::releaseNote (const ZnCtrlExt& note, bool groupRelease)
{
    ZnCtrlMsg message;
    message.type = groupRelease ? ZnCtrlMsg::groupRelease : ZnCtrlMsg::noteOff;
    message.ext = note;
    message.preProcessed = true;
    lastReleased = note;

    if (note.showOnFretboard)
        notify (message);

    const int startTime = iparam (pStartTime);
    const int pitch = note.note != 0 ? note.note : note.playedNote;
    // Strings 0 to 3 give groups 3 to 0; a pitch below the lowest open string gives 4. When note
    // is 0, the played note decides.
    const int buzzGroup = pitch < openNotes[0] ? 4 : 3 - note.string;

    // Hammered and pulled notes are released late when the start time is short: a start time of 20
    // delays the release by 30 ms. The buzz companion gets the same delay so both end together.
    // The fretboard notice has already gone out at once.
    if (startTime < 50 && G::isHammerOrPull (note.articulation))
    {
        deliverLater (message, 50.0 - startTime);
        if (note.buzzOn)
        {
            auto buzz = message;
            buzz.ext.showOnFretboard = false;
            buzz.ext.articulation = note.note < openNotes[0] ? 4 : 3 - note.string;
            deliverLater (buzz, 50.0 - startTime);
        }
        return;
    }

    deliver (message);
    // The fret companion exists only for fretted notes and uses group 12 - string, so string 2
    // gives 10.
    if ((G::isSustain (note.articulation) || G::isLoudPalmMute (note.articulation)) && ! note.noNoises
        && note.fret > 0 && isOn (pFretSound))
        deliverCompanion (note, 12 - note.string, message.type);
    if (note.buzzOn)
        deliverCompanion (note, buzzGroup, message.type);
}

void XRDLocalCtrlModule::checkRelease (const ZnCtrlExt& note, int onVelocity)
{
    // No string noise follows while the hold pedal is on, or for open strings, slide-outs, palm
    // mutes and negative velocities.
    if (isOn (pHoldPedal) || note.velocity < 0 || note.playFret <= 0 || G::isSlideOut (note.articulation)
        || G::isPalmMute (note.articulation))
        return;
    // playString indexes the four delay clocks below, so it must be within 0 to 3.
    if (note.playString < 0 || note.playString > 3)
        return;

    // The group comes from the sounding string (string 1 gives 42), the clock from the played
    // string. Each string has its own clock, so releases on different strings do not cancel each
    // other, while a second one on the same string replaces the first.
    ZnCtrlExt noise = note;
    noise.articulation = 43 - note.string;
    noise.velocity = isOn (pAutoOffVelocity) ? onVelocity : note.velocity;
    armNoiseNote (releaseNoiseDelays[note.playString], noise, 10.0);
}

//==============================================================================
void XRDLocalCtrlModule::processCtrlMsg (ZnCtrlMsg& message)
{
    applyPendingArticulation();
    switch (message.type)
    {
        case ZnCtrlMsg::noteOn:
            editorNoteOn (message);
            break;
        case ZnCtrlMsg::noteOff:
        case ZnCtrlMsg::groupRelease:
            editorNoteOff (message);
            break;
        case ZnCtrlMsg::releaseAll:
        case ZnCtrlMsg::fastReleaseAll:
            releaseAll (message);
            break;
        default:
            break;
    }
    raise (ZnPluginController::fretboardNotesChanged);
}

void XRDLocalCtrlModule::editorNoteOn (ZnCtrlMsg& message)
{
    auto& e = message.ext;
    const int c = capo();
    const int s = e.string;
    if (s < 0 || s > 3)
    {
        message.type = ZnCtrlMsg::fresh;
        return;
    }
    // Editor frets count from the capo, while the note lists hold frets from the nut: capo 2 and
    // editor fret 3 give 5.
    e.fret += c;
    const int articulation = parameterList->currentArticulation.load();

    if (articulation == G::ls || articulation == G::hp)
    {
        const int index = firstSoundingOnString (s);
        if (index >= 0)
        {
            const ZnCtrlExt old = soundingNotes[index];
            // The same fret struck again has no interval to connect, so it is pushed as an
            // ordinary note.
            if (old.playFret == e.fret)
            {
                standardArticulationProcess (e);
                e.note = e.fret + openNotes[s];
                if (! standardPushNote (e, false))
                    message.type = ZnCtrlMsg::fresh;
                return;
            }

            auto& slide = stringSlides[s];
            const int oldFret = old.playFret - c;
            const int target = e.fret - c;
            // A G::ls move of more than two frets is played step by step by the string's slide
            // clock, so the message itself is made fresh. From fret 3 to 7, both counted from the
            // capo, slidePosition starts at 4 and slideTarget is 7. If a slide is already running
            // on the string, the code below connects the notes directly.
            if (! slide.isOn && std::abs (target - oldFret) > 2 && articulation == G::ls)
            {
                slide.upward = target > oldFret;
                slide.slidePosition = oldFret + (slide.upward ? 1 : -1);
                slide.slideTarget = target;
                slide.slideString = s;
                slide.slideVelocity = old.velocity;
                slide.finalVelocity = old.velocity;
                slide.stepLength = G::slideStepLength (e.velocity);
                slide.stepOffset = 0.0;
                armMember (slide, 112.0, true);
                message.type = ZnCtrlMsg::fresh;
                return;
            }

            e.playString = s;
            e.playFret = e.fret;
            const bool up = e.fret > old.playFret;
            if (articulation == G::ls)
            {
                // The group depends on direction, string and open-string contact. On string 1,
                // fret 3 to 5 gives 74 and 5 to 3 gives 48; leaving or reaching the open string
                // gives 78.
                if (up)
                    e.articulation = (old.playFret == 0 || e.fret == 1) ? 79 - s : 75 - s;
                else
                    e.articulation = e.fret == 0 ? 79 - s : 49 - s;
            }
            else
            {
                e.articulation = up ? 20 - s : 32 - s;
            }
            followPosition = e.velocity > 63;
            legatoCheckPos (e, old);
            e.note = e.fret + openNotes[s];
            if (! standardPushNote (e, false))
                message.type = ZnCtrlMsg::fresh;
            return;
        }
    }

    if (articulation == G::nh)
    {
        const int column = G::harmonicColumn (e.fret - c);
        // A fret without a harmonic has a negative column, which must be caught before it indexes
        // the table.
        const int mappedString = column >= 0 ? G::nhStrings_[s][column] : -1;
        if (mappedString < 0)
        {
            message.type = ZnCtrlMsg::fresh;
            return;
        }
        const int harmonicFret = G::nhFrets_[s][column];
        // The touched place is kept in playString and playFret, which editorNoteOff matches on.
        // string and fret are then overwritten with the place that sounds the harmonic.
        e.playString = s;
        e.playFret = e.fret;
        e.string = mappedString;
        e.fret = harmonicFret;
        // The column was looked up relative to the capo, so the capo is added back as a pitch
        // shift, together with the touched string's tuning.
        e.pitchShift = c + tuner (s);
        e.note = ZnBassTables::harmonicInterval (harmonicFret) + openNotes[mappedString];
        e.showOnFretboard = true;
        standardArticulationProcess (e);
        nhPushNote (e);
        return;
    }

    if (! standardNoteOn (e))
        message.type = ZnCtrlMsg::fresh;
}

void XRDLocalCtrlModule::editorNoteOff (ZnCtrlMsg& message)
{
    // The kind of release is read before the type is overwritten; from here on, releaseNote sends
    // the actual messages.
    const bool group = message.type == ZnCtrlMsg::groupRelease;
    message.type = ZnCtrlMsg::fresh;
    auto& e = message.ext;
    const int s = e.string;
    if (s < 0 || s > 3)
        return;

    auto& slide = stringSlides[s];
    // The key released is the slide's target, but the slide may not have got there. The release is
    // redirected to the fret one step behind slidePosition: going up with slidePosition 6, it ends
    // fret 5. Clearing slideTarget makes later releases ordinary ones.
    if (slide.slideTarget >= 0 && e.fret == slide.slideTarget)
    {
        slide.slideTarget = -1;
        e.fret = slide.upward ? slide.slidePosition - 1 : slide.slidePosition + 1;
        cancel (slide);
    }

    const int fret = capo() + e.fret;
    for (int i = 0; i < harmonicNotes.size(); ++i)
    {
        // Harmonics are searched first, and a match ends the search without release noises or an
        // articulation change.
        if (harmonicNotes[i].playString == s && harmonicNotes[i].playFret == fret)
        {
            const ZnCtrlExt harmonic = harmonicNotes[i];
            harmonicNotes.removeAt (i);
            releaseNote (harmonic, group);
            return;
        }
    }

    for (int i = 0; i < soundingNotes.size(); ++i)
    {
        if (soundingNotes[i].playString != s || soundingNotes[i].playFret != fret)
            continue;

        const int offVelocity = e.velocity;
        ZnCtrlExt copy = soundingNotes[i];
        // A negative off velocity stands for none and is replaced by the note's own. Otherwise the
        // lower of the two counts, unless pAutoOffVelocity selects the note's own velocity.
        int velocity = offVelocity >= 0 ? offVelocity : copy.velocity;
        velocity = std::min (velocity, copy.velocity);
        if (isOn (pAutoOffVelocity))
            velocity = copy.velocity;

        // The note leaves the list before its release, so the isEmpty tests below tell whether it
        // was the last one.
        soundingNotes.removeAt (i);
        releaseNote (copy, group);
        e = copy;

        if (soundingNotes.isEmpty())
            restoreArticulationAfterLastNote();

        if (! copy.noNoises)
        {
            auto noise = copy;
            // checkRelease takes the release velocity from the note it is given and the original
            // velocity as a separate argument, then picks one by pAutoOffVelocity.
            noise.velocity = velocity;
            checkRelease (noise, copy.velocity);
        }
        // The fret noise follows only the last sounding note, and only with the hold pedal off.
        if (soundingNotes.isEmpty() && ! isOn (pHoldPedal) && isOn (pFretSound) && velocity >= 0
            && ! G::isPalmMute (copy.articulation))
            loadFretReleaseNoise (copy, velocity);
        return;
    }
}

// The chord window toggle is not among the clocks cancelled here; only clocks that play or end a
// note are.
void XRDLocalCtrlModule::forgetSoundingNotes()
{
    ZnCtrlMsg message;
    message.type = ZnCtrlMsg::releaseAll;
    processCtrlMsg (message);
    // After the release: a hammered note's delayed note-off it armed is cancelled with the rest.
    forEachLaterSoundClock ([this] (ZnClock& clock) { cancel (clock); });
}

void XRDLocalCtrlModule::releaseAll (ZnCtrlMsg& message)
{
    const bool group = message.type == ZnCtrlMsg::fastReleaseAll;
    // Copies: releasing may replace lastReleased but never edits these lists.
    for (const auto& n : lowNotes)
        releaseNote (n, group);
    for (const auto& n : soundingNotes)
        releaseNote (n, group);
    for (const auto& n : harmonicNotes)
        releaseNote (n, group);
    // The lists are emptied only after every release has been sent, because the loops above read
    // from them.
    lowNotes.clear();
    soundingNotes.clear();
    harmonicNotes.clear();
    for (auto& list : stringNotes)
        list.clear();

    // A closing notice without a note tells the UI about the release as a whole, after the notices
    // for single notes.
    ZnCtrlMsg notice;
    notice.type = message.type;
    notify (notice);

    chordNotes.clear();
    resetChordBounds();
    // This does not close the chord window, so G::ls or G::hp stays selected while the window is
    // open.
    restoreArticulationAfterLastNote();
    forceBuzz = false;
}

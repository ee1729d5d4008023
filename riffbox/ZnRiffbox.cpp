/*
 * Plays a riff step by step as a clock, and keeps the edited riff with its undo history. Edits
 * recorded by riffModified, undo or redo publish the riff's timing to atomics and post a copy to
 * fifo; checkAndUpdateRiff takes the newest copy, and onHit plays one step of it through link.
 * Timing and start travel as clock commands that applyClockCommand unpacks; a retime has to be
 * applied before a start, because it resets the position and computes the ticks the start reads.
 * Delayed note-offs and key switches run on helper clocks from a fixed pool.
 */
#include "riffbox/ZnRiffbox.h"
#include "riffbox/ZnRiffReplacement.h"

#include "foundation/ZnBassTables.h"
#include "foundation/ZnUtility.h"
#include "riffbox/ZnRiffTiming.h"
#include "riffbox/ZnScale.h"

namespace
{
constexpr int vibratoParamId = 20;
constexpr int defaultRiffTempo = 120;
} // namespace

ZnRiffbox::ZnRiffbox (ZnRiffEngineLink& engineLink, const int* openStringNotes)
    : link (engineLink), openStrings (openStringNotes), vibratoClock (engineLink)
{
    // The preset index is placed from bit 16 up beside the scale mask, so a single store publishes
    // both as one value.
    diceScaleState.store (uint32_t (ZnScale::scalePresets_[initialScalePreset].mask())
                          | (uint32_t (initialScalePreset) << 16));
}

ZnRiffbox::~ZnRiffbox()
{
    // The owner has taken this clock and its helpers out of the clock list
    // (processing has ended); nothing here calls into the engine.
    bendClock.reset();
}

//==============================================================================
void ZnRiffbox::turnOn (double newInterval, double newMultiplier, const double* newIncrement, double newStart,
                        bool fireAtStart, bool newAutoDelete, bool newFollowHost)
{
    // Has to run first: the lines below read start, interval, multiplier and increment.
    ZnClock::turnOn (newInterval, newMultiplier, newIncrement, newStart, fireAtStart, newAutoDelete, newFollowHost);

    const int firstStep = juce::jmax (0, playStartStep.load());
    if (firstStep != 0)
    {
        // Count and position move together, or the notes played would not match the clock's place.
        // With interval 1 and multiplier 0.25, starting at step 8 lies 2 position units after
        // start.
        stepCount = firstStep;
        tickPosition = start + interval * multiplier * firstStep;
    }
    tickPosition -= firstStepDelayFrames * *increment;

    playing.store (true);
    link.setParameterFromAudio (autoLegatoParamId, 0.0f);
    strumActive = false;
    // A flag left from an earlier run would suppress the articulation key switch of the first note
    // on that string.
    legatoFlags = {};
}

void ZnRiffbox::turnOff()
{
    // A second call does nothing, so the release and key switch below are sent once per run.
    if (! isOn)
        return;

    // Leaving the clock list also puts "M-Vibrato" back to 0, so the vibrato does not outlast the
    // riff.
    link.removeClock (&vibratoClock);

    ZnCtrlMsg release;
    release.type = ZnCtrlMsg::fastReleaseAll;
    link.deliverCtrlMsg (release);
    sendKeySwitch (sustainKeySwitch);
    link.raiseGuiUpdateFlag (guiFlagRiffStep);

    ZnClock::turnOff();
    playing.store (false);
}

bool ZnRiffbox::checkAndUpdateRiff() noexcept
{
    auto newest = fifo.takeNewest();
    // With nothing new in the fifo, playingRiff is kept and the last riff taken goes on playing.
    if (newest == nullptr)
        return false;
    playingRiff = std::move (newest);
    return true;
}

bool ZnRiffbox::onHit()
{
    // Before the first snapshot arrives nothing is played and stepCount does not advance.
    if (playingRiff == nullptr)
        return false;

    const ZnRiffSnapshot& riff = *playingRiff;
    const int total = juce::jmax (1, totalSteps.load());
    const int step = (int) stepCount;
    const int pos = step % total;
    // With total = 16, step 16 gives pos 0 and prev 15. Step 0 gives prev -1, since C++ remainders
    // keep the sign, and the snapshot's index accepts that value.
    const int prev = (step - 1) % total;

    playFxNotes (riff, pos, prev, total);

    std::array<int, numStrings> startedFret;
    // -1 means no note started on that string in this step; it matches no fret in 0..22.
    startedFret.fill (-1);
    playStringNoteOns (riff, pos, startedFret);
    // Must follow the note-ons. It needs the frets they started, and it sets the legato flags
    // meant for the next note on each string; in the reverse order a legato note's own note-on
    // would consume its flag.
    playStringNoteOffs (riff, pos, prev, total, startedFret);

    if (metronomeOn.load() && ZnRiffTiming::metronomeClicks (step, timeSignature.load(), quantize.load()))
        sendMidi (0x90, getFxNote (getMetronomeFxSound (metronomeSound.load())), metronomeVelocity.load());

    // Stored before the flag is raised, so whoever reacts to the flag finds this step's position.
    playedStep.store (pos, std::memory_order_release);
    link.raiseGuiUpdateFlag (guiFlagRiffStep);

    // Timing jitter of the next step: up to swing / 2 riff ticks either way.
    const int swingAmount = juce::jlimit (0, 100, swing.load());
    // Swing 10 draws r from 0..20, so d is -10..10 and d / 2 is -5..5 ticks; at 120 ticks per step
    // that is at most about 0.042 of a step. Swing 0 gives modulus 1 and so no jitter.
    const int r = int (ZnUtility::nextRandom() % uint64_t (2 * swingAmount + 1));
    const int d = r - swingAmount;
    stepOffset = double (d / 2) / juce::jmax (1, ticksPerStep.load());

    stepCount += 1.0;
    return false;
}

void ZnRiffbox::playFxNotes (const ZnRiffSnapshot& riff, int pos, int prev, int total)
{
    // In list order, each note's note-off before its note-on.
    riff.forEachNoteOfStep (ZnRiffSnapshot::fxPlayedLane, ZnRiffSnapshot::beginningOrDueOff, pos, prev, total,
                            [this] (const ZnRiffNote& note, bool dueOff, bool begins)
    {
        // An FX sound outside the range sends neither message, so no unmatched note-off arises.
        if (note.articulation < 0 || note.articulation > ZnRiffNote::maxFxSound)
            return;
        const int fxKey = getFxNote (note.articulation);
        // A note from 0 to 15 in a 16-step riff is both due off and beginning at pos 0; sending
        // its note-off last would end the note just restarted.
        if (dueOff)
            sendMidi (0x80, fxKey, note.velocity);
        if (begins)
            sendMidi (0x90, fxKey, note.velocity);
    });
}

void ZnRiffbox::playStringNoteOns (const ZnRiffSnapshot& riff, int pos, std::array<int, numStrings>& startedFret)
{
    // Stays true across strings until one note has started, so getArticulationKeyswitch can tell
    // the step's first note from the rest.
    bool firstOfStep = true;
    for (int s = 0; s < numStrings; ++s)
    {
        riff.forEachNoteBeginning (s, pos, [&] (const ZnRiffNote& note)
        {
            const int keySwitch = getArticulationKeyswitch (note.articulation, firstOfStep, false);
            // Taken out before the depth is set below: leaving the list puts "M-Vibrato" back to 0
            // and would wipe this note's value.
            link.removeClock (&vibratoClock);
            // After a legato slide or hammer-on on this string, playStringNoteOffs has already
            // sent the key switch for this note, so the articulation's own is left out.
            if (keySwitch != -1 && ! legatoFlags[(size_t) s])
                sendKeySwitch (keySwitch);

            ZnCtrlMsg message;
            message.type = ZnCtrlMsg::noteOn;
            message.ext.string = s;
            message.ext.fret = note.fret;
            message.ext.velocity = humanisedVelocity (note.velocity);

            const int length = note.lengthInSteps();
            const int durationPercent = note.duration;

            message.ext.followsPitchBend = note.bendType != 0;
            if (note.bendType != 0)
            {
                // emplace destroys the old clock in place, so the list must let go of its pointer
                // first.
                if (bendClock.has_value())
                    link.removeClock (&*bendClock);
                if (note.bendPointCount > 0)   // a bend without points plays flat
                {
                    bendClock.emplace (link, note);
                    bendClock->turnOn (interval * (length / ZnRiffBendClock::hitsPerNote), multiplier, increment,
                                       tickPosition, true, false, true);
                    link.addClock (&*bendClock);
                }
            }

            message.ext.followsModulation = note.vibratoRange > 0;
            if (note.vibratoRange > 0)
            {
                link.setParameterFromAudio (vibratoParamId, float (note.vibratoRange) / 100.0f);
                // The whole length is folded into the interval, hence the multiplier of 1.0. Four
                // steps at interval 1, multiplier 0.25 and 50 percent duration end the vibrato
                // after 0.5 position units.
                vibratoClock.turnOn (interval * multiplier * length * durationPercent * double (0.01f), 1.0,
                                     increment, tickPosition, true, false, true);
                link.addClock (&vibratoClock);
            }

            // Keeps the note-on's string, fret and humanised velocity for the delayed note-off.
            ZnCtrlMsg noteOffCopy = message;
            link.deliverCtrlMsg (message);
            startedFret[(size_t) s] = note.fret;

            // Counterpart of the first test in playStringNoteOffs: notes matched here are skipped
            // there. Change both together, or a note gets two note-offs or none.
            if (durationPercent <= 99 && note.legato == ZnRiffNote::noLegato)
            {
                if (auto* delay = acquireDelay())
                {
                    noteOffCopy.type = ZnCtrlMsg::noteOff;
                    delay->prepareMessage (link, noteOffCopy);
                    // Eight steps at 50 percent give four step intervals; armDelay supplies the
                    // multiplier. Dividing by 100.0 keeps fractions of a step.
                    armDelay (delay, interval * (length * durationPercent / 100.0), false, false);
                }
            }

            // The flag applies to one note. If this note is itself legato, playStringNoteOffs sets
            // it again later in the same step.
            legatoFlags[(size_t) s] = false;
            firstOfStep = false;
        });
    }
}

void ZnRiffbox::playStringNoteOffs (const ZnRiffSnapshot& riff, int pos, int prev, int total,
                                    const std::array<int, numStrings>& startedFret)
{
    // Shared by the four strings, so a chord of Slide Out notes arms one key switch per step,
    // timed by the first such note found from string 0 up.
    bool slideOutArmed = false;
    for (int s = 0; s < numStrings; ++s)
    {
        riff.forEachNoteOfStep (s, ZnRiffSnapshot::dueOff, pos, prev, total, [&] (const ZnRiffNote& note, bool, bool)
        {
            if (note.duration < 100 && note.legato == ZnRiffNote::noLegato)
                return;   // its delayed note-off has done it
            // The note-on has already gone out, so a note-off for this fret would end the new note
            // instead of the old one.
            if (note.fret == startedFret[(size_t) s])
                return;   // the same fret was struck again on this step

            ZnCtrlMsg message;
            message.type = ZnCtrlMsg::noteOff;
            message.ext.string = s;
            message.ext.fret = note.fret;
            message.ext.velocity = note.offVelocity;

            if (note.legato == ZnRiffNote::legatoSlide)
            {
                // After the next note's note-on: on the next engine frame.
                if (auto* delay = acquireDelay())
                {
                    delay->prepareMessage (link, message);
                    armDelay (delay, 0.0, true, false);
                }
            }
            else
            {
                link.deliverCtrlMsg (message);
            }
        });

        // These are the notes starting now, not those ending: their legato prepares how the next
        // note on the string is reached.
        riff.forEachNoteBeginning (s, pos, [&] (const ZnRiffNote& note)
        {
            if (note.legato == ZnRiffNote::noLegato)
                return;

            if (note.legato == ZnRiffNote::legatoSlide || note.legato == ZnRiffNote::hammerOnPullOff)
            {
                sendMidi (0x90, note.legato == ZnRiffNote::legatoSlide ? legatoSlideKeySwitch : hammerOnKeySwitch, keySwitchVelocity);
                legatoFlags[(size_t) s] = true;
            }
            else if (note.legato == ZnRiffNote::slideOut && ! slideOutArmed)
            {
                if (auto* delay = acquireDelay())
                {
                    ZnMidiEvent event;
                    event.numBytes = 3;
                    event.status = 0x90;
                    event.data1 = (uint8_t) slideOutKeySwitch;
                    event.data2 = (uint8_t) juce::jlimit (0, 127, note.velocity);
                    event.sampleOffset = -1;
                    event.eventTag = -1;
                    delay->prepareEvent (link, event);
                    // The key switch falls part way through the note: expressionPos 50 on an
                    // 8-step note places it 4 steps in.
                    armDelay (delay, interval * note.lengthInSteps() * note.expressionPos * double (0.01f), false, true);
                }
                slideOutArmed = true;
            }
        });
    }
}

int ZnRiffbox::humanisedVelocity (int velocity) noexcept
{
    const int amount = juce::jlimit (0, 50, velocityHumanisation.load());
    const int r = int (ZnUtility::nextRandom() % uint64_t (2 * amount + 1));
    // Velocity 100 at proportion 80 becomes 80; with amount 10, r - amount is -10..10 and the
    // result 70..90.
    const int v = velocity * velocityProportion.load() / 100 + r - amount;
    // The lower limit is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    return juce::jlimit (1, 127, v);
}

ZnRiffDelayClock* ZnRiffbox::acquireDelay() noexcept
{
    for (auto& clock : delayPool)
        if (! clock.isBusy())
            return &clock;
    // With every pool clock busy the delayed message is counted as dropped; callers test for null
    // and carry on. Nothing is allocated.
    droppedDelays.fetch_add (1);
    return nullptr;
}

void ZnRiffbox::armDelay (ZnRiffDelayClock* clock, double delayInterval, bool fireAtStart, bool follow)
{
    // Measured from now: the riff clock's current position is the start.
    clock->turnOn (delayInterval, multiplier, increment, tickPosition, fireAtStart, false, follow);
    // Added only after turnOn, so the list never holds a delay with the times of its previous use.
    link.addClock (clock);
}

void ZnRiffbox::sendMidi (uint8_t status, int note, int velocity)
{
    ZnMidiEvent event;
    event.numBytes = 3;
    event.status = status;
    event.channel = 0;
    // The note wraps while the velocity is limited: note 130 is sent as 2, velocity 130 as 127.
    event.data1 = (uint8_t) (note & 0x7f);
    event.data2 = (uint8_t) juce::jlimit (0, 127, velocity);
    event.sampleOffset = -1;
    event.fromHost = 0;
    event.eventTag = -1;
    link.deliverMidi (event);
}

void ZnRiffbox::sendKeySwitch (int note)
{
    // Pressed and released at once, so the key is not left held.
    sendMidi (0x90, note, keySwitchVelocity);
    sendMidi (0x80, note, keySwitchVelocity);
}

int ZnRiffbox::getOpenStringNote (int lane) const noexcept
{
    // Lanes above the strings are limited too: the FX lane, 4, reads string 3.
    const int s = juce::jlimit (0, numStrings - 1, lane);
    return openStrings != nullptr ? openStrings[s] : ZnBassTables::openStringNotes[s];
}

juce::String ZnRiffbox::getArticulationAcronym (int) const
{
    return {};
}

int ZnRiffbox::getHarmonicNote (int list, int fret, int)
{
    return getOpenStringNote (list) + ZnBassTables::harmonicInterval (fret);
}

//==============================================================================
void ZnRiffbox::setTimeSignature (int index)
{
    // Refreshed first so the measure count is the riff's current one; with no riff linked yet, one
    // measure is used.
    refreshRiffTiming();
    setTiming (index, riffTiming.linked.load() ? riffTiming.measures.load() : 1);
}

void ZnRiffbox::publishRiffTiming() const noexcept
{
    if (editedRiff == nullptr)
        return;
    riffTiming.measures.store (editedRiff->measures);
    riffTiming.timeSignature.store (editedRiff->timeSignature);
    riffTiming.quantize.store (editedRiff->quantize);
    riffTiming.tempo.store (editedRiff->tempo);
    // Stored last, so a reader that sees linked set for the first time also finds the four values
    // above filled in.
    riffTiming.linked.store (true);
}

void ZnRiffbox::refreshRiffTiming() const noexcept
{
    // The riff is written only under its owner (the page's edits, a load,
    // a restore): read it only there, and never wait for it (this may be an
    // audio thread starting play or re-timing).
    auto& owner = ZnRiffReplacement::lock();
    // The mutex is recursive: a thread that already holds it succeeds here as well, and the unlock
    // below gives back just this one hold.
    if (! owner.try_lock())
        return;
    publishRiffTiming();
    owner.unlock();
}

void ZnRiffbox::setTiming (int index, int riffMeasures)
{
    timeSignature.store (index);
    const int perMeasure = ZnRiffTiming::stepsPerMeasure (index);
    stepsPerMeasure.store (perMeasure);
    const int measures = juce::jlimit (ZnRiff::minMeasures, ZnRiff::maxMeasures, riffMeasures);
    // Sixteen steps per measure over 4 measures make 64. Limiting the measures keeps the total
    // within what the snapshot's index covers.
    totalSteps.store (perMeasure * measures);
    recomputeTicks();
    // Position, start and count are reset together, so re-timing a running riff loses its place.
    tickPosition = 0.0;
    start = 0.0;
    stepCount = 1.0;
}

void ZnRiffbox::setQuantize (int index)
{
    quantize.store (index);
    recomputeTicks();
}

void ZnRiffbox::recomputeTicks()
{
    // Reads both stored indexes, so callers must store the new signature or quantize before
    // calling.
    const int ticks = ZnRiffTiming::ticksPerStep (timeSignature.load(), quantize.load());
    ticksPerStep.store (ticks);
    // 120 ticks give 0.25, a step length in quarter notes.
    multiplier = ticks / double (ZnRiffTiming::ticksPerQuarter);
}

void ZnRiffbox::retime (bool sync, double hostTempo)
{
    // Goes through the same command as a queued re-time, so both paths set the same fields.
    applyClockCommand (retimeCommand (sync, hostTempo));
}

ZnClockCommand ZnRiffbox::retimeCommand (bool sync, double hostTempo) const noexcept
{
    ZnClockCommand command;
    // The command needs a mutable target although building it changes no clock state.
    command.target = const_cast<ZnRiffbox*> (this);
    command.code = retimeCode;
    refreshRiffTiming();
    // Read once, so quantize, signature and measures come from the same source: all from the riff,
    // or all from the clock's own settings with one measure.
    const bool linked = riffTiming.linked.load();
    command.a = linked ? riffTiming.quantize.load() : quantize.load();
    command.b = linked ? riffTiming.timeSignature.load() : timeSignature.load();
    command.c = linked ? riffTiming.measures.load() : 1;
    command.value = stepLengthFactor (sync, hostTempo);
    return command;
}

ZnClockCommand ZnRiffbox::startCommand (double factor, const double* increment, double hostPosition) noexcept
{
    ZnClockCommand command;
    command.target = this;
    command.code = startCode;
    // The factor becomes the interval and the host position the start when turnOn is called.
    command.value = factor;
    command.value2 = hostPosition;
    // Only the address travels, so the increment must outlive the command and the run it starts;
    // turnOn reads through it.
    command.object = const_cast<double*> (increment);
    return command;
}

void ZnRiffbox::applyClockCommand (const ZnClockCommand& command)
{
    switch (command.code)
    {
        case retimeCode:
            // Stored before setTiming, whose recomputeTicks reads it; the other order would
            // compute ticks from the old quantize.
            quantize.store (command.a);
            setTiming (command.b, command.c);
            interval = command.value;
            break;
        case startCode:
            // Takes the ticks left by the latest re-time: 120 / 480.0 gives multiplier 0.25. The
            // flags fire the first step at the start, keep the clock from deleting itself and let
            // it follow the host.
            turnOn (command.value, getTicksPerStep() / 480.0, static_cast<const double*> (command.object),
                    command.value2, true, false, true);
            break;
        default:
            break;
    }
}

double ZnRiffbox::stepLengthFactor (bool sync, double hostTempo) const noexcept
{
    // In sync the riff follows the host tempo, so its own tempo is not consulted.
    if (sync)
        return 1.0;
    refreshRiffTiming();
    const int riffTempo = riffTiming.linked.load()
                            ? juce::jlimit (ZnRiff::minTempo, ZnRiff::maxTempo, riffTiming.tempo.load())
                            : defaultRiffTempo;
    const double host = hostTempo > 0.0 ? hostTempo : double (defaultRiffTempo);
    // Stretches steps measured in host time: host 120 with riff tempo 60 gives 2, so each step
    // covers twice the host distance and the riff runs at half speed. The limit on the riff tempo
    // keeps the divisor in range.
    return host / riffTempo;
}

//==============================================================================
bool ZnRiffbox::notifyRiffChanged()
{
    if (editedRiff == nullptr)
        return false;
    publishRiffTiming();
    // A refused post is remembered so repostIfRefused can try again.
    snapshotRefused = ! fifo.post (*editedRiff);
    return ! snapshotRefused;
}

bool ZnRiffbox::repostIfRefused()
{
    // Posts the riff as it is now, not the copy that was refused, so edits made since are
    // included.
    return snapshotRefused && notifyRiffChanged();
}

void ZnRiffbox::riffInital (bool post)
{
    if (editedRiff == nullptr)
        return;

    // Each note's string is rewritten from the list that holds it, FX and strum lanes included, so
    // the two agree even if the loaded values differed.
    for (int lane = 0; lane <= ZnRiff::strumLane; ++lane)
        if (auto* list = editedRiff->listForLane (lane))
            for (auto& note : *list)
                note.string = lane;

    editedRiff->setSaveState (true);
    history.clear();
    // Entry 0 is the starting state that undo can return to; it is copied after the notes are
    // corrected and the save state is set.
    history.push_back (*editedRiff);
    historyIndex = 0;

    if (post)
        notifyRiffChanged();
}

void ZnRiffbox::riffModified()
{
    // Call this after the edit: the history stores the riff as it stands now.
    if (editedRiff == nullptr)
        return;

    editedRiff->setSaveState (false);
    // With four entries and index 1, the index becomes 2, the resize keeps entries 0 and 1, and
    // the push makes the new state entry 2.
    historyIndex = history.empty() ? 0 : historyIndex + 1;
    history.resize ((size_t) historyIndex);   // a new edit drops the redo entries
    history.push_back (*editedRiff);
    notifyRiffChanged();
}

bool ZnRiffbox::undo()
{
    // Index 0 is the initial state, so there is nothing earlier to go back to.
    if (editedRiff == nullptr || historyIndex <= 0 || history.empty())
        return false;
    // The whole riff is overwritten below, so note pointers obtained before an undo must not be
    // used afterwards; redo does the same.
    --historyIndex;
    *editedRiff = history[(size_t) historyIndex];
    notifyRiffChanged();
    return true;
}

bool ZnRiffbox::redo()
{
    if (editedRiff == nullptr || historyIndex + 1 >= (int) history.size())
        return false;
    ++historyIndex;
    *editedRiff = history[(size_t) historyIndex];
    notifyRiffChanged();
    return true;
}

//==============================================================================
ZnRiffNote* ZnRiffbox::addNote (int step, int lane, int fret, int velocity)
{
    if (editedRiff == nullptr)
        return nullptr;
    // Neither records history nor posts the riff; riffModified does both once the edit is
    // complete. The pointer returned is good only until the list next changes.
    return insertNote (*editedRiff, step, lane, fret, velocity);
}

ZnRiffNote* ZnRiffbox::insertNote (ZnRiff& riff, int step, int lane, int fret, int velocity)
{
    auto* list = riff.listForLane (lane);
    if (list == nullptr)
        return nullptr;
    // A note goes after those beginning on the same step: with begins 0, 4, 4, 8, a note at 4
    // lands before the 8. Overlaps are not checked.
    auto insertAt = std::find_if (list->begin(), list->end(), [step] (const ZnRiffNote& n) { return n.begin > step; });
    return &*list->insert (insertAt, newNote (step, lane, fret, velocity));
}

ZnRiffNote ZnRiffbox::newNote (int step, int lane, int fret, int velocity) const
{
    ZnRiffNote note;
    note.velocity = velocity;
    note.begin = step;
    // The end is inclusive, so begin equal to end makes a note of one step.
    note.end = step;
    note.string = lane;
    note.legato = ZnRiffNote::noLegato;
    note.expressionPos = 50;
    note.duration = 100;

    if (lane < ZnRiff::numStringLists)
    {
        note.kind = ZnRiffNote::stringNote;
        note.offVelocity = 65;
        note.fret = fret;
        note.articulation = 0;
    }
    else if (lane == ZnRiff::fxLane)
    {
        note.kind = ZnRiffNote::fxNote;
        note.articulation = getDefaultFxArticulation();
    }
    else
    {
        // Any lane that is neither a string nor FX ends here, so callers pass a valid lane;
        // insertNote has already rejected lanes without a list.
        note.kind = ZnRiffNote::strumNote;
        note.downStrum = true;
        note.strumTime = 12;
    }

    return note;
}

void ZnRiffbox::removeNote (int step, int lane, bool withStrings)
{
    if (editedRiff == nullptr)
        return;
    auto* list = editedRiff->listForLane (lane);
    if (list == nullptr)
        return;

    // Any step inside a note finds it, not just its first; where notes overlap, the earliest in
    // the list is taken.
    auto found = std::find_if (list->begin(), list->end(),
                               [step] (const ZnRiffNote& n) { return n.begin <= step && step <= n.end; });
    if (found == list->end())
        return;

    // While playing, the note's own note-off would be lost with it, so one is queued now. This
    // must precede the erase, which invalidates found.
    if (isPlaying())
    {
        // Ended on the audio thread through the controller's queue.
        if (lane < ZnRiff::numStringLists)
        {
            ZnCtrlMsg message;
            message.type = ZnCtrlMsg::noteOff;
            message.ext.string = lane;
            message.ext.fret = found->fret;
            message.ext.velocity = found->offVelocity;
            link.postCtrlMsgToAudio (message);
        }
        else if (lane == ZnRiff::fxLane && found->articulation >= 0 && found->articulation <= ZnRiffNote::maxFxSound)
        {
            ZnMidiEvent event;
            event.numBytes = 3;
            event.status = 0x80;
            event.data1 = (uint8_t) getFxNote (found->articulation);
            event.data2 = (uint8_t) juce::jlimit (0, 127, (int) found->velocity);
            event.sampleOffset = -1;
            event.eventTag = -1;
            link.postMidiEventToAudio (event);
        }
    }

    list->erase (found);

    // Reached only when a strum note was found. Each string loses the note covering this same
    // step, and the recursion goes no deeper because string lanes fail this test.
    if (lane == ZnRiff::strumLane && withStrings)
        for (int s = 0; s < ZnRiff::numStringLists; ++s)
            removeNote (step, s, true);
}

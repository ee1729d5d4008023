/*
 * Plays a track beat by beat as a clock and keeps the play position. A start works out the tempo
 * ratio, sets the tuners and joins the clock list; a tick then runs the modules before the base
 * clock, and a due beat is played in onHit, after which advance finds the next through repeats,
 * endings and empty measures. Calls from other threads act at once if they get the clock gate,
 * else they queue a command that applyClockCommand runs through the same inner method. The flag
 * positioned marks a current beat set by a start, jump or selection rather than reached by
 * playing.
 */
#include "tab/ZnTabPlayer.h"

#include "foundation/ZnUtility.h"
#include "foundation/ZnParameterListV1.h"

#include <algorithm>
#include <climits>
#include <cmath>

ZnTabPlayer::ZnTabPlayer (ZnTabEngineLink& engineLink, ZnParameterList& parameterList, ZnRiffbox* riffPlayer)
    : link (engineLink), parameters (parameterList), riffbox (riffPlayer)
{
    // Copying a note into storage that already has room for its bend points needs no allocation,
    // so all room is taken here, before the audio thread uses these notes.
    for (auto& effect : lastNoteEffects)
        effect.bendPoints.reserve ((size_t) ZnTabModule::maxBendPoints);
    for (auto& list : heldNotes)
        for (auto& note : list)
            note.effect.bendPoints.reserve ((size_t) ZnTabModule::maxBendPoints);
    for (auto& m : notePool) m.player = this;
    for (auto& m : trillPool) m.player = this;
    for (auto& m : tremoloPool) m.player = this;
    for (auto& m : bendPool) m.player = this;
}

ZnTabPlayer::~ZnTabPlayer()
{
    {
        // Nothing renders any more: run what is still queued (it may hold a
        // song for this player), then free what came back.
        const ZnClockGate::Scope drain (link.clockGate(), true);
    }
    clearModules();
    freeRetiredSongs();
}

float ZnTabPlayer::param (int id) const
{
    return parameters.getParameter (id);
}

//==============================================================================
// Timing

int ZnTabPlayer::beatTicks (const ZnTabBeat& beat) noexcept
{
    return beat.voices[0].duration.getLength();
}

// The triplet feel moves time inside a pair without changing its sum: two eighths of 480 ticks
// become 0.75 and 0.25 quarters, together still 1.0.
double ZnTabPlayer::beatLength (const ZnTabBeat& beat) noexcept
{
    const double factor = beat.tripletFeelPart == 1 ? 1.5 : beat.tripletFeelPart == 2 ? 0.5 : 1.0;
    return (double) beatTicks (beat) * factor / 960.0;
}

int ZnTabPlayer::dynamicVelocity (int v) noexcept
{
    switch (v)
    {
        case 31: return 30;
        case 47: return 50;
        case 63: return 60;
        case 79: return 80;
        case 111: return 110;
        case 127: return 125;
        default: return v;
    }
}

// A setting of 10 gives r % 21 - 10, so -10..10 ticks of 1/960 quarter. A setting of 0 always
// gives 0 but still draws a random value. Negative settings are raised to 0 first, because the
// cast to unsigned would turn them into huge ranges.
double ZnTabPlayer::swingOffset()
{
    const auto s = (uint64_t) std::max (0, (int) param (pSwing));
    const uint64_t r = ZnUtility::nextRandom();
    return (double) ((int64_t) (r % (2 * s + 1)) - (int64_t) s) / 960.0;
}

// The result is the number of host quarters one tab quarter takes: a host at 120 and a song played
// at 60 give 2.0. The negated test also catches a host tempo that is not a number.
double ZnTabPlayer::tempoRatio (bool sync) const noexcept
{
    if (sync)
        return 1.0;
    double host = parameters.hostBpm_.load (std::memory_order_relaxed);
    if (! (host > 0.0))
        host = 120.0;
    return host / (double) ZnTabSong::playedTempo (song != nullptr ? song->tempo : 0);
}

//==============================================================================
// Clock

bool ZnTabPlayer::tick()
{
    if (stopRequested.exchange (false))
    {
        turnOff();
        setParam (pTabPlay, 0.0f);
        return true;
    }

    // The index moves on only past a module that stays, so whatever stands at this place after a
    // removal is ticked next. The player's own clock comes last, so modules armed by a beat played
    // in this tick are first ticked in the next one.
    for (int i = 0; i < moduleCount;)
    {
        auto* module = modules[(size_t) i];
        const bool finished = module->tick();
        if (finished || ! module->isOn)
        {
            module->turnOff();
            removeModuleAt (i);
        }
        else
        {
            ++i;
        }
    }
    return ZnClock::tick();
}

bool ZnTabPlayer::mayActAtNextTick() const noexcept
{
    // A stop asked for from another thread after this look is taken at the next tick all the same:
    // such a request has no frame of its own.
    if (stopRequested.load())
        return true;
    for (int i = 0; i < moduleCount; ++i)
        if (modules[(size_t) i]->mayActAtNextTick())
            return true;
    return ZnClock::mayActAtNextTick();
}

void ZnTabPlayer::setPpqStart (double p)
{
    for (int i = 0; i < moduleCount; ++i)
        modules[(size_t) i]->setPpqStart (p);
    ZnClock::setPpqStart (p);
}

void ZnTabPlayer::turnOn (double newInterval, double newMultiplier, const double* inc, double newStart,
                          bool fireAtStart, bool deleteWhenDone, bool followsHost)
{
    if (isOn)
        return;
    stopRequested.store (false);
    // Keeps the swing drawn by the last onHit across the base call, whatever that call does to
    // stepOffset.
    const double savedOffset = stepOffset;
    ZnClock::turnOn (newInterval, newMultiplier, inc, newStart, fireAtStart, deleteWhenDone, followsHost);
    stepOffset = savedOffset;
    playing.store (true, std::memory_order_relaxed);
    if (hasPendingStart)
    {
        // Start on a boundary found later in this block: the first beat fires there.
        start = std::max (start, pendingStart);
        hasPendingStart = false;
    }

    // onHit has already moved the position past the beat that was sounding when play stopped, so a
    // plain restart goes back to that beat. A position set by a jump or a track selection is left
    // alone. Setting positioned also keeps a restart on the very first beat from being taken for
    // the end of the song.
    if (! positioned && lastBeat != nullptr)
    {
        measureIndex = lastMeasureIndex;
        beatIndex = lastBeatIndex;
        currentBeat = lastBeat;
        positioned = true;
        publishPosition();
    }

    setParam (pPlayMode, 0.0f);
    setParam (pAutoLegato, 0.0f);
    if (auto* bendRange = parameters.getParam (pBendRange))
        setParam (pBendRange, bendRange->max_);

    if (track == nullptr || track->strings.size() != (size_t) numStrings)
        return;
    // Each entry is a string's distance in semitones from the standard open note. Moderate tunings
    // are measured from standard; once a string lies 3 or more below, the highest string becomes
    // the reference. Distances of -2, -2, -2, -4 give reference -2 and tuner values 0, 0, 0, -2.
    // Results outside -2..0 are not sent.
    std::array<int, numStrings> d {};
    int low = 0, high = INT32_MIN;
    for (int i = 0; i < numStrings; ++i)
    {
        d[(size_t) i] = track->strings[(size_t) i].value + 12 - openStringNotes[3 - i];
        low = std::min (low, d[(size_t) i]);
        high = std::max (high, d[(size_t) i]);
    }
    const int reference = low <= -3 ? high : 0;
    for (int i = 0; i < numStrings; ++i)
    {
        const int t = d[(size_t) i] - reference;
        if (t >= -2 && t <= 0)
            setParam (pTuner0 + 3 - i, (float) t);
    }
}

// Leaves the play parameter itself alone: tick and onHit set it after calling this. Recorded notes
// get their note-offs before the fast release, so MIDI out is told of each one rather than only
// the voices falling silent.
void ZnTabPlayer::turnOff()
{
    stopRequested.store (false);   // a stop by other means answers a pending swap's request too
    if (! isOn)
        return;
    if (! positioned)
        beatOff();
    releaseAllSounding();

    ZnCtrlMsg fast;
    fast.type = ZnCtrlMsg::fastReleaseAll;
    link.deliverCtrlMsg (fast);

    clearModules();
    sendKeySwitch (24, true);

    // Maps 0..1 onto the parameter's own range and rounds: on a range of 0..12, 0.1 gives 1.2 and
    // so 1.
    auto valueAt = [this] (int id, float normalised)
    {
        auto* p = parameters.getParam (id);
        return p != nullptr ? std::round (p->min_ + normalised * (p->max_ - p->min_)) : 0.0f;
    };
    setParam (pBendRange, valueAt (pBendRange, 0.1f));
    if (auto* bend = parameters.getParam (pPitchBend))
        setParam (pPitchBend, bend->min_ + 0.5f * (bend->max_ - bend->min_));
    setParam (pVibrato, 0.0f);
    setParam (pAutoLegato, 1.0f);

    isOn = false;
    playing.store (false, std::memory_order_relaxed);

    // Without this, the first beat of the next start could be taken as the legato continuation of
    // a note that was cut off here.
    for (int s = 0; s < numStrings; ++s)
    {
        lastNoteEffects[(size_t) s].slide = false;
        lastNoteEffects[(size_t) s].hammer = false;
        clearHeld (s);
        setParam (pTuner0 + s, 0.0f);
    }
}

// Goes by the record of sounding notes, not by the last beat, so notes started by modules or left
// ringing are ended too.
void ZnTabPlayer::releaseAllSounding()
{
    for (int s = 0; s < numStrings; ++s)
        for (int f = 0; f <= highestFret; ++f)
            if (soundingFrets[(size_t) s][(size_t) f])
                sendCtrl (ZnCtrlMsg::noteOff, s, f, 0);
    for (int p = 0; p < 128; ++p)
        if (soundingPitches[(size_t) p])
            sendMidi (0x80, p, 0);
}

// The end of the song shows as beat 0 of the first measure with beats, reached by playing, with
// the loop off and both counters at 0. A repeat back to that same measure is told apart by
// repeatCount, which advance has just raised, for instance from 0 to 1.
bool ZnTabPlayer::onHit()
{
    // The advance wrapped to the start (the first measure that has beats).
    if (track == nullptr || currentBeat == nullptr
        || (beatIndex == 0 && ! positioned && measureIndex == firstMeasureWithBeats() && param (pLoop) < 0.5f
            && repeatCount == 0 && alternateCount == 0))
    {
        turnOff();
        // Must follow turnOff, which reads the flag to decide whether a beat is left to end. Set
        // here, it makes the next start begin at the top instead of going back to the last beat.
        positioned = true;
        setParam (pTabPlay, 0.0f);
        raiseBeatChanged();
        return true;
    }

    if (beatIndex == 0 && ! positioned)
        releaseHeldAtMeasureStart();

    const ZnTabBeat& beat = *currentBeat;
    playBeat (beat);

    // The first beat after a start or jump has no predecessor to end, so the flag is used up
    // instead. Otherwise the new notes have started before beatOff ends the old ones, and the
    // last* fields must name the previous beat until then.
    if (positioned)
        positioned = false;
    else
        beatOff();
    lastBeat = currentBeat;
    lastMeasureIndex = measureIndex;
    lastBeatIndex = beatIndex;

    advance();

    const double played = beatLength (beat);
    stepCount += played;
    passBeatsWithinStrike (played);
    stepOffset = swingOffset();
    raiseBeatChanged();
    return false;
}

// Publishes before raising the flag, so a reader woken by the flag finds the new position.
void ZnTabPlayer::raiseBeatChanged()
{
    publishPosition();
    link.raiseGuiUpdateFlag (guiFlagBeatChanged);
}

//==============================================================================
// Position

int ZnTabPlayer::firstMeasureWithBeats() const noexcept
{
    const int n = track != nullptr ? (int) track->measures.size() : 0;
    for (int m = 0; m < n; ++m)
        if (hasBeats (m))
            return m;
    return 0;
}

bool ZnTabPlayer::hasBeats (int m) const noexcept
{
    return track != nullptr && m >= 0 && m < (int) track->measures.size()
        && ! track->measures[(size_t) m].beats.empty();
}

// Accepts any pair; one that names no beat leaves currentBeat null, which onHit treats as the end.
void ZnTabPlayer::placeOn (int m, int b)
{
    measureIndex = m;
    beatIndex = b;
    currentBeat = hasBeats (m) && b >= 0 && b < (int) track->measures[(size_t) m].beats.size()
                    ? &track->measures[(size_t) m].beats[(size_t) b]
                    : nullptr;
    publishedMeasure.store (m, std::memory_order_relaxed);
    publishedBeat.store (b, std::memory_order_relaxed);
}

// Takes the first that applies: next beat in the measure, repeat, next measure, wrap to the start.
// Wrapping at the last measure zeroes both counters, which onHit's end test relies on.
void ZnTabPlayer::advance()
{
    if (track == nullptr)
        return;
    const auto& measures = track->measures;
    const int n = (int) measures.size();
    int m = measureIndex;
    int b = beatIndex;
    auto bit = [] (int mask, int k) { return k >= 0 && k < 31 && (mask & (1 << k)) != 0; };

    if (m < 0 || m >= n)
    {
        m = 0;
        b = 0;
    }
    else if (b < (int) measures[(size_t) m].beats.size() - 1)
    {
        placeOn (m, b + 1);
        return;
    }
    else if (repeatCount < measures[(size_t) m].header.repeatClose)
    {
        while (m > 0 && ! measures[(size_t) m].header.repeatOpen)
            --m;
        ++repeatCount;
    }
    else if (m < n - 1)
    {
        ++m;
        // Take a first ending with mask 1 and a second with mask 2. On the first pass
        // alternateCount is 0, so bit 0 matches and the count becomes 1. On the second pass bit 0
        // no longer fits, the search finds bit 1 in the next measure, and the count becomes 2.
        const int mask = measures[(size_t) m].header.repeatAlternative;
        if (mask != 0)
        {
            if (bit (mask, alternateCount))
            {
                ++alternateCount;
            }
            else
            {
                for (int k = m + 1;; ++k)
                {
                    if (k >= n)
                    {
                        m = 0;
                        repeatCount = alternateCount = 0;
                        break;
                    }
                    if (bit (measures[(size_t) k].header.repeatAlternative, alternateCount))
                    {
                        m = k;
                        ++alternateCount;
                        break;
                    }
                    // Tested after the mask of measure k, so an ending that directly follows the
                    // closing sign is still found. If it does not match, play goes on behind the
                    // repeat.
                    if (measures[(size_t) k - 1].header.repeatClose > 0)
                    {
                        m = k;
                        break;
                    }
                }
            }
        }
        // Reached only when moving forward. A jump back to the opening sign takes the repeat
        // branch above and so keeps its counts.
        if (measures[(size_t) m].header.repeatOpen)
            repeatCount = alternateCount = 0;
    }
    else
    {
        m = 0;
        repeatCount = alternateCount = 0;
    }

    // Skip measures without beats; past the end the song wraps (its end).
    if (! hasBeats (m))
    {
        int k = m + 1;
        while (k < n && ! hasBeats (k))
            ++k;
        if (k >= n)
        {
            repeatCount = alternateCount = 0;
            k = 0;
            while (k < n && ! hasBeats (k))
                ++k;
        }
        m = k < n ? k : 0;
    }
    placeOn (m, 0);
}

void ZnTabPlayer::passBeatsWithinStrike (double played)
{
    // The strike floor in tab quarters: seconds to host quarters, then to
    // tab time through the tempo ratio. Beat 0 of a measure is always
    // struck, so the measure's start, its repeats and the end of the song
    // are met as before, and the walk stays inside one measure.
    const double ratio = interval * multiplier;
    const double bps = parameters.beatsPerSecond_.load (std::memory_order_relaxed);
    if (! (ratio > 0.0) || ! (bps > 0.0))
        return;
    // At 2 host quarters a second and a ratio of 0.5, one second is 4 tab quarters, so the floor
    // is minStrikeSeconds * 4. The tiny reduction keeps a beat lying exactly on the floor from
    // being dropped through rounding.
    const double floor = minStrikeSeconds * bps / ratio * (1.0 - 1.0e-9);
    double elapsed = played;
    // Skipped lengths are added to stepCount too, so the next struck beat keeps its place in time.
    // Beats of length 0 cannot hang the loop, since each round advances and beat 0 of a measure
    // ends it.
    while (elapsed < floor && currentBeat != nullptr && beatIndex > 0)
    {
        const double length = beatLength (*currentBeat);
        elapsed += length;
        stepCount += length;
        advance();
    }
}

bool ZnTabPlayer::holdsBeat (const ZnTabTrack* t, int m, int b) noexcept
{
    return t != nullptr && m >= 0 && m < (int) t->measures.size() && b >= 0
        && b < (int) t->measures[(size_t) m].beats.size();
}

bool ZnTabPlayer::jumpToBeat (int m, int b)
{
    {
        const ZnClockGate::Scope scope (link.clockGate());
        if (scope.held())
            return jumpNow (m, b);
    }
    // The answer below is only a forecast from the published track; jumpNow checks the position
    // again when the command is applied.
    handOver (jumpCode, m, b);
    const ReadScope scope (*this);
    return holdsBeat (scope.shown() != nullptr ? scope.shown()->track : nullptr, m, b);
}

bool ZnTabPlayer::jumpNow (int m, int b)
{
    if (song == nullptr || ! holdsBeat (track, m, b))
        return false;

    // Restarts the clock at the current host position with its ratio kept. This must come before
    // placeOn, because turnOn may move the position back to the last beat played.
    if (isOn)
    {
        const double ratio = interval;
        turnOff();
        turnOn (ratio, 1.0, &parameters.qnIncrement_, parameters.hostPosition_.load (std::memory_order_relaxed),
                true, false, true);
    }
    placeOn (m, b);
    positioned = true;
    // Elsewhere the counters stay as they are, so a jump into the middle of a repeated section
    // keeps its pass.
    if ((m == 0 && b == 0) || track->measures[(size_t) m].header.repeatOpen)
        repeatCount = alternateCount = 0;
    raiseBeatChanged();
    return true;
}

// Ignores repeats and looks just one measure ahead: an empty next measure gives null.
const ZnTabBeat* ZnTabPlayer::nextBeatInTrack (int m, int b) const noexcept
{
    if (track == nullptr || m < 0 || m >= (int) track->measures.size())
        return nullptr;
    const auto& beats = track->measures[(size_t) m].beats;
    if (b + 1 < (int) beats.size())
        return &beats[(size_t) b + 1];
    if (m + 1 < (int) track->measures.size() && ! track->measures[(size_t) m + 1].beats.empty())
        return &track->measures[(size_t) m + 1].beats[0];
    return nullptr;
}

//==============================================================================
// Parameter dispatch

bool ZnTabPlayer::setPlay (bool on)
{
    {
        const ZnClockGate::Scope scope (link.clockGate());
        if (scope.held())
            return setPlayNow (on);
    }
    handOver (setPlayCode, on ? 1 : 0);
    return on && (isPlaying() || published.load (std::memory_order_acquire) != nullptr);
}

bool ZnTabPlayer::setPlayNow (bool on)
{
    if (on)
    {
        if (! isOn && song != nullptr && track != nullptr)
        {
            setParam (pRiffPlay, 0.0f);
            turnOn (tempoRatio (param (pSync) > 0.5f), 1.0, &parameters.qnIncrement_,
                    parameters.hostPosition_.load (std::memory_order_relaxed), true, false, true);
            link.addClock (this);
        }
    }
    else if (isOn)
    {
        link.removeClock (this);
    }
    // Dropped even when nothing was started, so that an old boundary cannot delay a later start.
    hasPendingStart = false;
    return isOn;
}

void ZnTabPlayer::setSync (bool on)
{
    {
        const ZnClockGate::Scope scope (link.clockGate());
        if (scope.held())
            return setSyncNow (on);
    }
    handOver (setSyncCode, on ? 1 : 0);
}

// The elapsed count belongs to the old ratio, so counting begins anew. At a ratio of 2 the next
// beat is due 1.0 * 2 = 2 host quarters on, before swing.
void ZnTabPlayer::setSyncNow (bool on)
{
    interval = tempoRatio (on);
    tickPosition = 0.0;
    start = 0.0;
    stepCount = 1.0;
}

bool ZnTabPlayer::isPlayable (const ZnTabTrack& t) noexcept
{
    return ! t.percussion && ! t.twelveString && ! t.twoStaff && ! t.measures.empty()
        && t.strings.size() == (size_t) numStrings;
}

int ZnTabPlayer::selectTrack (int n)
{
    {
        const ZnClockGate::Scope scope (link.clockGate());
        if (scope.held())
            return selectTrackNow (n);
    }
    handOver (selectTrackCode, n);
    const ReadScope scope (*this);
    const auto* s = scope.shown() != nullptr ? scope.shown()->song.get() : nullptr;
    if (s == nullptr || n < 0 || n >= (int) s->tracks.size() || ! isPlayable (s->tracks[(size_t) n]))
        return getTrackIndex();
    return n;
}

int ZnTabPlayer::selectTrackNow (int n)
{
    if (song == nullptr || n < 0 || n >= (int) song->tracks.size() || ! isPlayable (song->tracks[(size_t) n]))
        return trackIndex;

    trackIndex = n;
    track = &song->tracks[(size_t) n];
    publishTrack();
    if (measureIndex < 0 || measureIndex >= (int) track->measures.size())
        measureIndex = 0;
    // Keeps the measure across a track change where possible, moving forward to one with beats,
    // else to measure 0.
    int m = measureIndex;
    while (m < (int) track->measures.size() && ! hasBeats (m))
        ++m;
    placeOn (m < (int) track->measures.size() ? m : 0, 0);
    positioned = true;
    // The old pointer leads into the previous track; a later start must not resume from it.
    lastBeat = nullptr;
    lastMeasureIndex = lastBeatIndex = -1;
    publishPosition();
    return trackIndex;
}

//==============================================================================
// Transport messages

void ZnTabPlayer::processTransportMessage (const ZnCtrlMsg& message)
{
    if (message.type < ZnCtrlMsg::tabTransportFirst || message.type > ZnCtrlMsg::tabTransportLast
        || song == nullptr || track == nullptr)
        return;

    const int n = (int) track->measures.size();
    // While playing, measureIndex may already name the next measure, so steps count from the
    // measure last heard. With index 4 sounding, back goes to 3 and forward to 5. Before any beat
    // this can be -1, hence the lower limits of 0 below.
    const int c = positioned ? measureIndex : lastMeasureIndex;
    auto hasMarker = [this] (int m) { return track->measures[(size_t) m].header.markerName.isNotEmpty(); };

    switch (message.type)
    {
        case 18: setParam (pTabPlay, 1.0f); break;
        case 19: setParam (pTabPlay, 0.0f); break;
        case 20: jumpNow (message.ext.expression.measure, message.ext.expression.beat); break;
        case 21: jumpNow (0, 0); break;
        case 22:
            for (int m = std::min (c, n) - 1; m >= 0; --m)
                if (hasMarker (m))
                {
                    jumpNow (m, 0);
                    break;
                }
            break;
        case 23:
            if (c >= 1)
                jumpNow (c - 1, 0);
            break;
        case 24:
            if (c < n - 1)
                jumpNow (std::max (c + 1, 0), 0);
            break;
        case 25:
            for (int m = std::max (c + 1, 0); m < n; ++m)
                if (hasMarker (m))
                {
                    jumpNow (m, 0);
                    break;
                }
            break;
        // jumpNow refuses a last measure without beats, and then the position stays.
        case 26: jumpNow (n - 1, 0); break;
        default: break;
    }
}

//==============================================================================
// Hand-over to the holder of the clock gate

bool ZnTabPlayer::handOver (int code, int a, int b, void* object, int c)
{
    return link.clockGate().run ({ this, code, a, b, 0.0, object, c });
}

void ZnTabPlayer::applyClockCommand (const ZnClockCommand& command)
{
    switch (command.code)
    {
        case installCode:
            installNow (static_cast<InstallBox*> (command.object), command.a);
            break;
        case selectTrackCode:
            // The parameter took the answer the caller expected; set it again
            // when the track chosen here differs.
            if (selectTrackNow (command.a) != (int) param (pTrack))
                setParam (pTrack, (float) trackIndex);
            break;
        case setSyncCode:
            setSyncNow (command.a != 0);
            break;
        // The caller was given an expected answer; if play turned out otherwise, the parameter is
        // corrected here.
        case setPlayCode:
            if (setPlayNow (command.a != 0) != (param (pTabPlay) > 0.5f))
                setParam (pTabPlay, isOn ? 1.0f : 0.0f);
            break;
        case jumpCode:
            jumpNow (command.a, command.b);
            break;
        case restoreCode:
            restoreNow (command.a, command.b, command.c);
            break;
        default:
            break;
    }
}

// Call after track, trackIndex and installed are all set, since the record is picked from them.
// The index is a separate atomic and may briefly differ from the record, so a reader needing both
// in step takes them from the record.
void ZnTabPlayer::publishTrack() noexcept
{
    // The record of the selected track: the song and its track together.
    published.store (installed != nullptr && track != nullptr ? &installed->byTrack[(size_t) trackIndex] : nullptr,
                     std::memory_order_seq_cst);
    publishedTrackIndex.store (trackIndex, std::memory_order_relaxed);
}

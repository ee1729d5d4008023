/*
 * Turns one tab beat into control messages, MIDI events and timed modules for the link. playBeat
 * runs the steps in a fixed order: reset or rest, release of ringing notes, key switches, beat and
 * note effects, then the attacks. beatOff is the counterpart, ending what lastBeat sounded by
 * comparing it with currentBeat. Both work on the list from soundingNotes, which has at most one
 * note per string. State carried between beats sits in heldNotes with heldCount, in
 * lastNoteEffects and in the module list. Tab strings count from 1 to 4, while arrays and messages
 * use the index 4 - string, so string 1 is index 3.
 */
#include "tab/ZnTabPlayer.h"

#include "foundation/ZnUtility.h"
#include "foundation/ZnParameterListV1.h"

#include <algorithm>
#include <climits>

// What one beat sends (audio thread, inside the clock walk).

namespace
{
// Pitches the tab may play by pitch: below the effect-sound range, above the key switches.
constexpr int lowestPitch = 34;
constexpr int highestPitch = 79;

// Copies an effect without allocating on the audio thread. If the bend points do not fit the
// capacity already reserved, it takes over slide, slideType and hammer, the fields
// releaseHeldNotes and playBeatNotes read back, and leaves the rest of the target as it was.
void copyEffect (ZnTabNoteEffect& to, const ZnTabNoteEffect& from) noexcept
{
    if (from.bendPoints.size() <= to.bendPoints.capacity())
    {
        to = from;   // reuses the reserved block
        return;
    }
    to.slide = from.slide;
    to.slideType = from.slideType;
    to.hammer = from.hammer;
}
} // namespace

// Picks the first listed note for each string and drops later duplicates and strings outside 1 to
// 4. The result points into the beat, so the beat must outlive it.
ZnTabPlayer::SoundingNotes ZnTabPlayer::soundingNotes (const ZnTabBeat& beat) noexcept
{
    SoundingNotes sounding;
    std::array<bool, numStrings> taken {};
    for (const auto& note : beat.voices[0].notes)
    {
        // The range tests come first because the index 4 - string is valid only for strings 1 to
        // 4.
        if (note.string < 1 || note.string > numStrings || taken[(size_t) (4 - note.string)])
            continue;
        taken[(size_t) (4 - note.string)] = true;
        sounding.notes[(size_t) sounding.count++] = &note;
        if (sounding.count == numStrings)
            break;
    }
    return sounding;
}

bool ZnTabPlayer::hasTiedNote (const SoundingNotes& notes) noexcept
{
    return std::any_of (notes.begin(), notes.end(), [] (const ZnTabNote* note) { return note->tied; });
}

// Scales the velocity by pVelProp percent, then adds a random offset from -h to +h. With p = 80
// and h = 5, r % 11 gives 0 to 10, so the result lies between 75 and 85. The clamp keeps it at 1
// or more, since a MIDI note-on with velocity 0 means note-off.
int ZnTabPlayer::humanizeVel (int velocity) noexcept
{
    const int v = dynamicVelocity (velocity);
    const int p = (int) (param (pVelProp) / 100.0f * (float) v);
    // A negative setting becomes 0, which makes the divisor 1 and the offset 0.
    const auto h = (uint64_t) std::max (0, (int) param (pVelHum));
    const uint64_t r = ZnUtility::nextRandom();
    const int64_t result = (int64_t) p + (int64_t) (r % (2 * h + 1)) - (int64_t) h;
    return (int) std::clamp<int64_t> (result, 1, 127);
}

// Takes the string index 0 to 3 and a neck fret, not a tab fret. Besides sending, it keeps
// soundingFrets in step: noteOn marks the fret, and any other type, groupRelease included, clears
// it.
void ZnTabPlayer::sendCtrl (int type, int string, int fret, int velocity, int articulation)
{
    ZnCtrlMsg message;
    message.type = type;
    message.ext.string = string;
    message.ext.fret = fret;
    message.ext.velocity = velocity;
    message.ext.articulation = articulation;
    link.deliverCtrlMsg (message);
    if (string >= 0 && string < numStrings && fret >= 0 && fret <= highestFret)
        soundingFrets[(size_t) string][(size_t) fret] = type == ZnCtrlMsg::noteOn;
}

// Only 0x90 marks a pitch as sounding. Key switches and effect sounds lie outside lowestPitch to
// highestPitch and so are not recorded in soundingPitches.
void ZnTabPlayer::sendMidi (uint8_t status, int note, int velocity)
{
    ZnMidiEvent event;
    event.numBytes = 3;
    event.status = status;
    event.channel = 0;
    event.data1 = uint8_t (note & 0x7f);
    event.data2 = uint8_t (velocity & 0x7f);
    event.sampleOffset = -1;
    event.fromHost = 0;
    event.eventTag = -1;
    link.deliverMidi (event);
    if (note >= lowestPitch && note <= highestPitch)
        soundingPitches[(size_t) note] = status == 0x90;
}

void ZnTabPlayer::sendKeySwitch (int note, bool withOff)
{
    sendMidi (0x90, note, keySwitchVelocity);
    if (withOff)
        sendMidi (0x80, note, keySwitchVelocity);
}

void ZnTabPlayer::sendEffectSound (int note, int velocity)
{
    sendMidi (0x90, note, velocity);
}

// Appends a copy to the string's held list. A note beyond maxHeldNotes, or with more bend points
// than maxBendPoints, is not held, so beatOff treats it like an ordinary note.
void ZnTabPlayer::holdNote (int s, const ZnTabNote& note) noexcept
{
    auto& count = heldCount[(size_t) s];
    if (count >= maxHeldNotes || note.effect.bendPoints.size() > (size_t) ZnTabModule::maxBendPoints)
        return;
    heldNotes[(size_t) s][(size_t) count++] = note;
}

// Harmonics go out as MIDI pitches, except type 0 without a capo, which simpleNoteOn plays by
// string and fret. beatOff asks the same question so that the note-off takes the same route as the
// note-on.
bool ZnTabPlayer::playsByPitch (const ZnTabNote& note) const noexcept
{
    return note.effect.harmonic && ! (note.effect.harmonicType == 0 && capo() == 0);
}

// Adds tuning, capo, open string and the harmonic's interval. The interval is looked up by the
// note's own fret for type 0 and by harmonicData for other types. Returns -1 for a bad string or a
// pitch outside 0 to 127; the sum is 64-bit so that extreme values cannot wrap.
int ZnTabPlayer::harmonicPitch (const ZnTabNote& note) const noexcept
{
    const int n = note.string;
    if (n < 1 || n > numStrings)
        return -1;
    const int h = note.effect.harmonicType == 0 ? note.fret : note.effect.harmonicData;
    const int64_t pitch = (int64_t) param (pTuner0 + 4 - n) + capo() + openStringNotes[(size_t) (4 - n)]
                        + ZnBassTables::harmonicInterval (h);
    return pitch >= 0 && pitch <= 127 ? (int) pitch : -1;
}

// Attacks a note at once. Slap, pop, fade-in and tremolo bar are read from currentBeat, not from
// the beat the note came from, and without a current beat nothing sounds.
void ZnTabPlayer::simpleNoteOn (const ZnTabNote& note)
{
    const ZnTabBeat* beat = currentBeat;
    const int n = note.string;
    if (beat == nullptr || n < 1 || n > numStrings)
        return;
    const bool slaps = beat->effect.slapping;
    const bool pops = beat->effect.popping;
    const int fret = neckFret (note.fret);
    // A dead note in a slapped or popped beat is silent here because sendDeadNoteSound plays one
    // sound for the whole beat.
    if (fret < 0 || (note.effect.deadNote && (slaps || pops)))
        return;

    const int humanised = humanizeVel (note.velocity);
    if (playsByPitch (note))
    {
        const int pitch = harmonicPitch (note);
        if (pitch >= lowestPitch && pitch <= highestPitch)
            sendMidi (0x90, pitch, humanised);
        return;
    }
    if (note.effect.harmonic)   // natural, without capo: only the harmonic frets
    {
        const int f = note.fret;
        if (f != 3 && f != 5 && f != 7 && f != 9 && f != 12)
            return;
    }

    int velocity = humanised;
    // Accents jump to 126 and a plain 127 drops to it, so 127 is not sent on this path. An
    // accented dead note is then halved to 63.
    if (note.effect.accentuated || note.effect.heavyAccentuated || velocity == 127)
        velocity = 126;
    if (note.effect.deadNote)
        velocity /= 2;

    ZnCtrlMsg message;
    message.type = ZnCtrlMsg::noteOn;
    message.ext.string = 4 - n;
    message.ext.fret = fret;
    message.ext.velocity = velocity;
    if (beat->effect.fadeIn)
        message.ext.attackExtra = 2.0f;
    message.ext.followsPitchBend = beat->effect.hasTremoloBar || note.effect.bend;
    message.ext.followsModulation = note.effect.vibrato;
    // Popped strings 1 to 4 get articulations 33 to 36.
    if (pops)
        message.ext.articulation = 32 + n;
    link.deliverCtrlMsg (message);
    soundingFrets[(size_t) (4 - n)][(size_t) fret] = true;
}

// Takes a string index and a tab fret, which neckFret converts. A fret off the neck gives a
// negative value and sends nothing.
void ZnTabPlayer::sendNoteOff (int s, int fret)
{
    const int sounding = neckFret (fret);
    if (sounding >= 0)
        sendCtrl (ZnCtrlMsg::noteOff, s, sounding, 0);
}

// The first held note decides for its string: if it is a tie origin the whole list stays,
// otherwise that note is switched off and the list is emptied.
void ZnTabPlayer::releaseHeldAtMeasureStart()
{
    for (int s = 0; s < numStrings; ++s)
    {
        if (heldCount[(size_t) s] == 0)
            continue;
        const auto& first = heldNotes[(size_t) s][0];
        if (first.tieOrigin)
            continue;
        sendNoteOff (4 - first.string, first.fret);
        clearHeld (s);
    }
}

// The order matters. Releasing held notes and attacking new ones both read lastNoteEffects as the
// previous beat left it, so this beat's effects are stored last. A rest returns before that step.
void ZnTabPlayer::playBeat (const ZnTabBeat& beat)
{
    const auto notes = soundingNotes (beat);
    const bool tied = hasTiedNote (notes);

    // 1. Reset.
    if (! tied && ! positioned)
        resetBeatControls();

    // 2. A rest.
    if (beat.voices[0].notes.empty())
    {
        // Only an empty first voice counts as a rest. With positioned set, neither the reset nor
        // the ending of notes takes place.
        if (! tied && ! positioned)
            endNotesAtRest();
        return;
    }

    // 3. Held notes; 4. key switches.
    releaseHeldNotes (notes);
    if (! tied)
        sendBeatKeySwitches (beat);

    // 5. Tremolo bar; 6. beat vibrato; 7. slide out downwards.
    const double length = beatLength (beat);
    startBeatEffects (beat, length);

    // 8. Bends, vibrato and slides out upwards of the notes.
    for (const auto* note : notes)
        startNoteEffects (*note, beat, length);

    // 9. The dead-note sound of a slapped or popped beat.
    if (beat.hasDeadNote && (beat.effect.slapping || beat.effect.popping))
        sendDeadNoteSound (beat);

    // 10. The notes.
    playBeatNotes (beat, notes, length);

    // 11. Effects of the last note per string.
    for (const auto* note : notes)
        copyEffect (lastNoteEffects[(size_t) (4 - note->string)], note->effect);
}

void ZnTabPlayer::resetBeatControls()
{
    // Centres the bend: a range of -2 to 2 gives 0.
    if (auto* bend = parameters.getParam (pPitchBend))
        setParam (pPitchBend, bend->min_ + 0.5f * (bend->max_ - bend->min_));
    setParam (pVibrato, 0.0f);
}

void ZnTabPlayer::endNotesAtRest()
{
    for (int s = 0; s < numStrings; ++s)
    {
        // Clearing slide and hammer makes the next note after the rest start as a fresh attack
        // instead of a legato one.
        lastNoteEffects[(size_t) s].slide = false;
        lastNoteEffects[(size_t) s].hammer = false;
        if (heldCount[(size_t) s] > 0)
        {
            const auto& first = heldNotes[(size_t) s][0];
            if (! first.tieOrigin)
                sendNoteOff (s, first.fret);
            clearHeld (s);
        }
    }
}

// Ends what rings on each string this beat plays, then holds the beat's own let-ring notes. After
// a hammer or slide the old list is kept and a new note goes behind it, so entry 0 is still the
// older one. A tied note empties the list without sending a release.
void ZnTabPlayer::releaseHeldNotes (const SoundingNotes& notes)
{
    for (const auto* sounding : notes)
    {
        const auto& note = *sounding;
        const int s = 4 - note.string;
        const auto& last = lastNoteEffects[(size_t) s];
        if (heldCount[(size_t) s] > 0 && ! last.hammer && ! last.slide)
        {
            // The held note sounds at capo + fret, as every other message
            // of the player names it; off the neck it never sounded.
            const int fret = neckFret (heldNotes[(size_t) s][0].fret);
            if (! note.tied && fret >= 0)
                sendCtrl (ZnCtrlMsg::groupRelease, s, fret, 0);
            clearHeld (s);
        }
        if (note.effect.letRing)
            holdNote (s, note);
    }
}

void ZnTabPlayer::sendBeatKeySwitches (const ZnTabBeat& beat)
{
    // Slide type 4 needs releaseAll before key switch 27, so earlier notes are released first.
    const bool slideIn = beat.hasSlide && beat.slideType == 4;
    // Key switch 24 goes out first for every beat that reaches here; the switches for the beat's
    // techniques follow it. 24 and 26 get their note-off straight away, the others do not.
    sendKeySwitch (24, true);
    if (slideIn)
    {
        ZnCtrlMsg release;
        release.type = ZnCtrlMsg::releaseAll;
        link.deliverCtrlMsg (release);
        sendKeySwitch (27, false);
    }
    if (beat.hasHarmonic)
        sendKeySwitch (25, false);
    if (beat.hasPalmMute || beat.hasDeadNote)
        sendKeySwitch (26, true);
    if (beat.hasStaccato)
        sendKeySwitch (30, false);
    if (beat.effect.slapping)
        sendKeySwitch (31, false);
    if (beat.effect.tapping)
        sendKeySwitch (32, false);
    if (beat.effect.popping)
        sendKeySwitch (33, false);
}

void ZnTabPlayer::startBeatEffects (const ZnTabBeat& beat, double length)
{
    if (beat.effect.hasTremoloBar)
    {
        // The bar belongs to the beat and not to a note, so a default note with bend set stands in
        // for the module.
        ZnTabNote bar = defaultNote();
        bar.effect.bend = true;
        addBendModule (bar, beat, true);
    }

    if (beat.effect.vibrato)
        setParam (pVibrato, 1.0f);
    if (beat.hasSlide && beat.slideType == 2)
    {
        ZnTabNote slide = defaultNote();
        slide.effect.slideType = 2;
        addNoteModule (slide, stretchFactor (beat) * length, true);
    }
}

void ZnTabPlayer::startNoteEffects (const ZnTabNote& note, const ZnTabBeat& beat, double length)
{
    if (note.effect.bend)
        addBendModule (note, beat, false);
    if (note.effect.vibrato)
        setParam (pVibrato, 1.0f);
    const int fret = neckFret (note.fret);
    // An upward slide needs a fretted note with neck left above it.
    if (note.effect.slide && note.effect.slideType == 3 && note.fret > 0 && fret >= 0 && fret <= 21)
    {
        ZnTabNote target = defaultNote();
        target.string = note.string;
        target.velocity = note.velocity;
        target.effect.slideType = 3;
        // The target stays a tab fret, as neckFret is applied later. It lies up to four frets
        // higher: tab fret 5 becomes 9 when there is room. The 64-bit sum guards against overflow
        // for huge fret numbers.
        target.fret = (int) std::min<int64_t> ((int64_t) note.fret + std::min (4, highestFret - fret), INT_MAX);
        const double step = stretchFactor (beat) * length;
        addNoteModule (target, step + 0.1, true);
        addNoteModule (target, step + 0.2, false);
    }
}

void ZnTabPlayer::sendDeadNoteSound (const ZnTabBeat& beat)
{
    // The first listed note chooses the sound. front() is valid because playBeat has already
    // returned for an empty voice.
    const int n = beat.voices[0].notes.front().string;
    int sound = -1;
    if (beat.hasGhostNote)
        sound = 91;
    else if (beat.effect.slapping)
        sound = n == 1 ? 89 : n == 2 ? 90 : n == 3 ? 92 : n == 4 ? 93 : -1;
    else if (n >= 1 && n <= 4)
        sound = 93 + n;
    if (sound >= 0)
        sendEffectSound (sound, humanizeVel (beat.deadNoteVelocity));
}

void ZnTabPlayer::playBeatNotes (const ZnTabBeat& beat, const SoundingNotes& notes, double length)
{
    const int duration = (int) param (pDuration);
    // Shortening applies to plain beats with pDuration at 99 or less. At 50 and a length of 1.0,
    // the module gets 0.5.
    const bool shortens = duration <= 99 && ! beat.hasHarmonic && ! beat.hasPalmMute && ! beat.hasStaccato
                       && ! beat.hasSlide && ! beat.hasTrill && ! beat.hasTremoloPicking && ! beat.effect.slapping
                       && ! beat.effect.popping && ! beat.effect.tapping;
    for (const auto* sounding : notes)
    {
        const auto& note = *sounding;
        // A tied note continues the earlier one, so it gets no new attack.
        if (note.tied)
            continue;
        // 6 stands for no slide, as it matches none of the types tested here or in attackNote.
        const int slideType = note.effect.slide ? note.effect.slideType : 6;
        if (slideType != 2 && slideType != 3)
            startRepeatModules (note);

        const auto& last = lastNoteEffects[(size_t) (4 - note.string)];
        const int ownVelocity = std::clamp (note.velocity, 1, 127);
        // The previous note on the string chooses how this one is joined: 29 after a hammer, 28
        // after slide type 0 or 1. It must precede the attack, and such notes are not shortened.
        if (last.hammer)
            sendMidi (0x90, 29, ownVelocity);
        else if (last.slide && (last.slideType == 0 || last.slideType == 1))
            sendMidi (0x90, 28, ownVelocity);
        else if (shortens)
            addNoteModule (note, duration * length / 100.0, false);

        attackNote (note, slideType);
    }
}

void ZnTabPlayer::startRepeatModules (const ZnTabNote& note)
{
    const auto& effect = note.effect;
    if (effect.trill && ! effect.harmonic && neckFret (effect.trillFret) >= 0)
    {
        // Durations are divided by 960, so 480 gives a step of 0.5. A step of zero starts no
        // module.
        const double step = (double) effect.trillDuration.getLength() / 960.0;
        if (step > 0.0)
            if (auto* trill = acquire (trillPool, note, step))
            {
                trill->state = false;
                trill->up = effect.trillFret > note.fret;
            }
    }
    if (effect.tremoloPicking)
    {
        const double step = (double) effect.tremoloPickingDuration.getLength() / 960.0;
        if (step > 0.0)
            acquire (tremoloPool, note, step);
    }
}

// Chooses between an approach from above, a grace note and a direct attack. In the first two cases
// the real note is left to a module that plays it later.
void ZnTabPlayer::attackNote (const ZnTabNote& note, int slideType)
{
    const int s = 4 - note.string;
    const auto& effect = note.effect;
    const int fret = neckFret (note.fret);
    if (slideType == 5 && note.fret > 0 && fret >= 0 && fret <= 21)
    {
        // Starts four frets higher, so 7 begins at 11; from 19 on it begins at highestFret.
        sendCtrl (ZnCtrlMsg::noteOn, s, fret < 19 ? fret + 4 : highestFret, humanizeVel (note.velocity));
        addNoteModule (note, 0.1, true);
    }
    else if (effect.grace)
    {
        if (effect.graceDead)
            sendEffectSound (93, humanizeVel (effect.graceVelocity));
        else if (const int grace = neckFret (effect.graceFret); grace >= 0)
            sendCtrl (ZnCtrlMsg::noteOn, s, grace, humanizeVel (effect.graceVelocity));
        // Duration 3 waits 0.25, 2 waits 0.125 and anything else 0.0625. The main note is queued
        // even when the grace fret is off the neck.
        const double delay = effect.graceDuration == 3 ? 0.25 : effect.graceDuration == 2 ? 0.125 : 0.0625;
        addNoteModule (note, delay, true);
    }
    else
    {
        simpleNoteOn (note);
    }
}

// Ends the notes of lastBeat that neither tie on, ring as held notes nor recur in currentBeat.
// Their modules are removed first.
void ZnTabPlayer::beatOff()
{
    if (lastBeat == nullptr)
        return;
    // What each beat sounds: at most one note per string on either side, so
    // ending a beat costs the same whatever the two beats list.
    const auto ending = soundingNotes (*lastBeat);
    SoundingNotes following;
    const auto* current = currentBeat;
    if (current != nullptr)
        following = soundingNotes (*current);
    for (const auto* ended : ending)
    {
        const auto& j = *ended;
        const int s = 4 - j.string;

        if (! j.tieOrigin)
        {
            for (int i = 0; i < moduleCount;)
            {
                auto* module = modules[(size_t) i];
                // Modules of the current beat survive. Others go if they share the string, or if
                // their note has vibrato or a bend, whatever its string.
                const bool matches = module->beat != current
                                  && (module->note.string == j.string || module->note.effect.vibrato
                                      || module->note.effect.bend);
                if (! matches)
                {
                    ++i;
                    continue;
                }
                // A trill with state set is on its trill fret, which the note-off for j.fret would
                // not end, so it gets its own unless the next beat plays that fret on the string.
                if (auto* trill = dynamic_cast<ZnTabTrillModule*> (module); trill != nullptr && trill->state)
                {
                    const int trillFret = trill->note.effect.trillFret;
                    const bool replayed = std::any_of (following.begin(), following.end(), [&] (const ZnTabNote* k)
                                                       { return k->string == j.string && k->fret == trillFret; });
                    if (! replayed)
                        sendNoteOff (s, trillFret);
                }
                // i does not advance, because another module may now occupy this slot.
                removeModuleAt (i);
            }
        }

        bool keep = j.tieOrigin
                 || std::any_of (following.begin(), following.end(), [&] (const ZnTabNote* k)
                                 {
                                     return k->string == j.string && k->fret == j.fret
                                         && k->effect.harmonic == j.effect.harmonic
                                         && k->effect.harmonicType == j.effect.harmonicType;
                                 });
        // A let-ring note with this fret is left for releaseHeldNotes, endNotesAtRest or
        // releaseHeldAtMeasureStart to end.
        if (heldCount[(size_t) s] > 0 && heldNotes[(size_t) s][0].fret == j.fret)
            keep = true;
        if (keep)
            continue;

        if (! playsByPitch (j))
            sendNoteOff (s, j.fret);
        else if (const int pitch = harmonicPitch (j); pitch >= 0)
            sendMidi (0x80, pitch, j.velocity);
    }
}

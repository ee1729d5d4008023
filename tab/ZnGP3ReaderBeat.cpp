// Beats, durations, chords, effects and notes of ZnGP3Reader.
#include "tab/ZnGP3Reader.h"

#include <algorithm>

// Reads one beat in file order: the flag byte, the fields its bits announce, then the string mask
// and its notes. No field carries its own length, so each flagged field must be read in full and
// in this order or everything after it is misread. The layout switches let several format
// generations share these steps.
int ZnGP3Reader::readBeatSteps (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice,
                                bool passBeatHarmonic, bool gp5Layout)
{
    const int flags = in.readU8();
    // The beat is kept as an index as well as a reference, since the index is what rememberNote,
    // lastBeatIndex and the caller need. The reference holds only while measure.beats does not
    // grow during the reads below.
    const int index = (int) (&getBeat (measure, start) - measure.beats.data());
    auto& beat = measure.beats[(size_t) index];
    auto& target = beat.voices[(size_t) voice];

    if (flags & 0x40)
    {
        const int status = in.readU8();
        if (gp5Layout)
            target.empty = (status & 0x02) == 0;
    }
    readDuration (in, flags, target.duration);
    ZnTabNoteEffect beatNoteEffect;
    if (flags & 0x02)
        readChord (in, (int) track.strings.size(), beat);
    if (flags & 0x04)
        beat.text = in.readTextBlock();
    if (flags & 0x08)
        readBeatEffects (in, beat, beatNoteEffect);
    if (flags & 0x10)
        readMixTableChange (in, measure, beat.mixTableChange);

    // Bit 6 stands for the first string and bit 0 for the seventh: a mask of 0x60 gives notes on
    // string indices 0 and 1. A bit past the track's strings is passed over without reading any
    // note data.
    const int stringMask = in.readU8();
    for (int bit = 6; bit >= 0; --bit)
    {
        const int stringIndex = 6 - bit;
        if ((stringMask & (1 << bit)) == 0 || stringIndex >= (int) track.strings.size())
            continue;
        budget.spend (1, sizeof (ZnTabNote));
        ZnTabNote note;
        // Beat effects were read before the notes, so what they say about notes waits in
        // beatNoteEffect. It reaches each note either as its harmonic alone or as a whole copy.
        if (passBeatHarmonic)
        {
            if (beatNoteEffect.harmonic)
            {
                note.effect.harmonic = true;
                note.effect.harmonicType = beatNoteEffect.harmonicType;
                note.effect.harmonicData = beatNoteEffect.harmonicData;
            }
        }
        else
        {
            note.effect = beatNoteEffect;
        }
        // The note's own effect is passed as the last argument, so note.effect and the effect
        // parameter are one object inside readNote and the calls under it.
        readNote (in, note, track.strings[(size_t) stringIndex], track, note.effect);

        // Must follow readNote, because it sums up the finished effect, tie and velocity of the
        // note.
        sumBeatEffect (note, &beat);

        // Taken before the move below. The note is remembered only after it has been read, so a
        // tied note finds an earlier note on its string and not itself.
        const int stringNumber = note.string;
        target.notes.push_back (std::move (note));
        rememberNote (track, measure, index, stringNumber);
    }

    if (gp5Layout)
    {
        // The test looks at bit 11 of the 16-bit value, 0x0800, which announces one more byte.
        const int trailing = in.readU16();
        if (((trailing >> 8) & 0x08) != 0)
            in.skip (1);
    }
    lastBeatIndex = index;
    return index;
}

void ZnGP3Reader::readDuration (ZnTabByteReader& in, int flags, ZnTabDuration& duration)
{
    const int code = in.readS8();
    // Codes -4 and -3 would give a value of 0, which has no length. The
    // shortest beat these files can hold is a 256th (15 ticks) in a 7:4
    // tuplet, 8 ticks: every kept beat lasts at least that.
    if (code < -2 || code > 6)
        znTabLoadFailed();
    // Resets the target first, so that no dot or tuplet from an earlier read of the same voice
    // survives.
    duration = ZnTabDuration();
    // The code is an exponent offset by two: -2 gives 1 (whole), 0 gives 4 (quarter) and 6 gives
    // 256.
    duration.value = 1 << (code + 2);
    duration.dotted = (flags & 0x01) != 0;
    if (flags & 0x20)
    {
        const int n = in.readI32();
        // The raw number is kept in division even where the switch does not know it. An unknown
        // one, such as 13, is then timed as a triplet, 3 in the time of 2.
        duration.division = n;
        switch (n)
        {
            case 3: duration.enters = 3; duration.times = 2; break;
            case 5: duration.enters = 5; duration.times = 4; break;
            case 6: duration.enters = 6; duration.times = 4; break;
            case 7: duration.enters = 7; duration.times = 4; break;
            case 9: duration.enters = 9; duration.times = 8; break;
            case 10: duration.enters = 10; duration.times = 8; break;
            case 11: duration.enters = 11; duration.times = 8; break;
            case 12: duration.enters = 12; duration.times = 8; break;
            default: duration.enters = 3; duration.times = 2; break;
        }
    }
}

// Bit 0 of the header byte chooses between the short form and the longer record. The skips in the
// long form must stay exact, as they alone bring the reader to the next field.
void ZnGP3Reader::readChord (ZnTabByteReader& in, int stringCount, ZnTabBeat& beat)
{
    ZnTabChord chord (stringCount);
    const int header = in.readU8();
    if ((header & 0x01) == 0)
    {
        readOldChordForm (in, chord, stringCount);
    }
    else
    {
        in.skip (25);
        chord.name = in.readFixedText (35);
        chord.firstFret = in.readI32();
        readChordFrets (in, chord, stringCount, 6);
        in.skip (36);
    }
    keepChord (chord, beat);
}

void ZnGP3Reader::readOldChordForm (ZnTabByteReader& in, ZnTabChord& chord, int stringCount)
{
    chord.name = in.readTextBlock();
    chord.firstFret = in.readI32();
    // A first fret of 0 means that no fret list follows, so the frets stay as the chord was built
    // with.
    if (chord.firstFret != 0)
        readChordFrets (in, chord, stringCount, 6);
}

// Reads fretCount values whatever the string count, because the file stores them all. With 4
// strings and 6 values, the last two are read and dropped; strings beyond fretCount keep their
// initial value.
void ZnGP3Reader::readChordFrets (ZnTabByteReader& in, ZnTabChord& chord, int stringCount, int fretCount)
{
    for (int i = 0; i < fretCount; ++i)
    {
        const int fret = in.readI32();
        if (i < stringCount)
            chord.frets[(size_t) i] = fret;
    }
}

// One fret of 0 or more is enough to keep the chord, so an open string counts. The chord is moved
// from when kept, and callers must not use it afterwards.
void ZnGP3Reader::keepChord (ZnTabChord& chord, ZnTabBeat& beat)
{
    if (std::any_of (chord.frets.begin(), chord.frets.end(), [] (int f) { return f >= 0; }))
        beat.effect.chord = std::move (chord);
}

// Harmonics go to noteEffect and not to the beat, as they belong to notes that are still to be
// read. The rest goes to beat.effect.
void ZnGP3Reader::readBeatEffects (ZnTabByteReader& in, ZnTabBeat& beat, ZnTabNoteEffect& noteEffect)
{
    auto& effect = beat.effect;
    const int flags = in.readU8();
    effect.fadeIn = (flags & 0x10) != 0;
    if (flags & 0x02)
        effect.vibrato = true;
    if (flags & 0x20)
    {
        const int type = in.readS8();
        if (type == 0)
        {
            readTremoloBar (in, effect);
        }
        else
        {
            effect.tapping = type == 1;
            effect.slapping = type == 2;
            effect.popping = type == 3;
            // The same four bytes that readTremoloBar reads as the depth follow the other types
            // too, and have to be passed over.
            in.skip (4);
        }
    }
    if (flags & 0x40)
    {
        const int down = in.readS8();
        const int up = in.readS8();
        setStroke (effect, up, down);
    }
    if (flags & 0x04)
    {
        noteEffect.harmonic = true;
        noteEffect.harmonicType = 0;
    }
    // Tested after 0x04, so with both bits set this type wins.
    if (flags & 0x08)
    {
        noteEffect.harmonic = true;
        noteEffect.harmonicType = 1;
        noteEffect.harmonicData = 12;
    }
}

void ZnGP3Reader::readTremoloBar (ZnTabByteReader& in, ZnTabBeatEffect& effect)
{
    // Guitar Pro 3 stores the depth alone (the type byte read by the caller
    // was the 0 that chose the tremolo bar).
    const int depth = in.readI32();
    effect.tremoloBarValue = depth;
    // Positions use the 0 to 1200 scale of readBendPoints, with the depth reached halfway. A depth
    // of 100 gives 4 at position 600; the integer division drops any remainder.
    effect.tremoloBarPoints = { { 0, 0, false }, { 600, depth / 25, false }, { 1200, 0, false } };
    effect.hasTremoloBar = true;
}

// An upstroke wins when both are above 0, and with neither the stroke is left as it was. For
// fourString the direction is cleared at the end, while strokeValue keeps what was set.
void ZnGP3Reader::setStroke (ZnTabBeatEffect& effect, int up, int down)
{
    if (up > 0)
    {
        effect.strokeDirection = 1;
        effect.strokeValue = toStrokeValue (up);
    }
    else if (down > 0)
    {
        effect.strokeDirection = 2;
        effect.strokeValue = toStrokeValue (down);
    }
    if (fourString)
        effect.strokeDirection = 0;
}

// Each step from 3 to 6 halves the value, from 32 down to 4. Everything else, 1 and 2 included,
// gives 64.
int ZnGP3Reader::toStrokeValue (int value)
{
    switch (value)
    {
        case 3: return 32;
        case 4: return 16;
        case 5: return 8;
        case 6: return 4;
        default: return 64;
    }
}

void ZnGP3Reader::readMixTableChange (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change)
{
    readMixTableSteps (in, measure, change, false, false);
}

// All values come first, then the tempo, and only then the durations. A negative value means no
// change and has no duration byte, so the tests on the values also keep the reader in step with
// the file.
void ZnGP3Reader::readMixTableSteps (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change,
                                     bool gp5Layout, bool hideTempoByte)
{
    change.instrument.value = in.readS8();
    if (gp5Layout)
        in.skip (16);
    const auto items = mixTableItems (change);
    for (auto* item : items)
        item->value = in.readS8();
    if (gp5Layout)
        change.tempoName = in.readTextBlock();
    // A negative tempo changes nothing; a new one past the song's range is
    // clamped to it as the song's own tempo is.
    change.tempo.value = std::min (in.readI32(), ZnTabSong::maxTempo);
    for (auto* item : items)
        if (item->value >= 0)
            item->duration = in.readS8();
    if (change.tempo.value >= 0)
    {
        change.tempo.duration = in.readS8();
        // The new tempo is written to the header of the measure being read, besides being kept in
        // the change.
        measure.header.tempo = change.tempo.value;
        // The byte is read only when hideTempoByte is true; the short circuit keeps other layouts
        // from consuming one that is not theirs.
        change.hideTempo = hideTempoByte && in.readS8() > 0;
    }
}

// The order is the file's: readMixTableSteps reads values and durations along it, and
// ZnGP4Reader::readAllTracks matches its flag bits to it. The pointers lead into change and are
// valid only as long as it lives.
std::array<ZnTabMixTableItem*, 6> ZnGP3Reader::mixTableItems (ZnTabMixTableChange& change)
{
    return { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo };
}

// Dynamic 1 gives 15, 6 gives 95 and 8 gives 127. Zero or less would fall to -1 or below and is
// raised to 1.
int ZnGP3Reader::velocityFromDynamic (int dynamic)
{
    return std::clamp (dynamic * 16 - 1, 1, 127);
}

void ZnGP3Reader::readNote (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track,
                            ZnTabNoteEffect& effect)
{
    const int flags = readNoteSteps (in, note, string, track, effect, false);
    if (flags & 0x08)
        readNoteEffects (in, effect);
}

// Reads the part of a note that the layouts share and returns the flag byte, from which the caller
// decides whether an effect block follows.
int ZnGP3Reader::readNoteSteps (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track,
                                ZnTabNoteEffect& effect, bool gp5Layout)
{
    const int flags = in.readU8();
    note.string = string.number;
    effect.ghostNote = (flags & 0x04) != 0;
    effect.accentuated = (flags & 0x40) != 0;
    effect.heavyAccentuated = gp5Layout && (flags & 0x02) != 0;
    if (flags & 0x20)
    {
        // The type comes well before the fret but under the same flag. It has to be known by then,
        // since readFret takes a tied note's fret from the earlier note.
        const int type = in.readS8();
        note.tied = type == 2;
        effect.deadNote = type == 3;
    }
    if (! gp5Layout && (flags & 0x01) != 0)
    {
        note.durationCode = in.readS8();
        note.tupletCode = in.readS8();
    }
    if (flags & 0x10)
        note.velocity = velocityFromDynamic (in.readS8());
    if (flags & 0x20)
        readFret (in, note, string, track);
    if (flags & 0x80)
    {
        effect.leftFinger = in.readS8();
        effect.rightFinger = in.readS8();
        effect.fingering = true;
    }
    return flags;
}

void ZnGP3Reader::readFret (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track)
{
    // The byte is consumed for tied notes as well, though the value found by getTiedNoteValue
    // replaces it. If no earlier note is found, that value is -1, which passes the range check and
    // is stored as fret 0.
    int fret = in.readS8();
    if (note.tied)
        fret = getTiedNoteValue (string.number, track, note.tieMeasure, note.tieBeat, note.tieNote);
    if (fret < -1 || fret > maxFret)
        znTabLoadFailed();
    // A tied note takes over let ring, and hammer or else a slide of type 0 or 1, from its origin.
    // An effect block read afterwards sets some of these again from its own flags.
    if (note.tieMeasure >= 0)
    {
        const auto& notes = track.measures[(size_t) note.tieMeasure].beats[(size_t) note.tieBeat].voices[0].notes;
        if (note.tieNote < (int) notes.size())
        {
            const auto& origin = notes[(size_t) note.tieNote].effect;
            if (origin.letRing)
                note.effect.letRing = true;
            if (origin.hammer)
            {
                note.effect.hammer = true;
            }
            else if (origin.slide && (origin.slideType == 0 || origin.slideType == 1))
            {
                note.effect.slide = true;
                note.effect.slideType = origin.slideType;
            }
        }
    }
    note.fret = fret >= 0 ? fret : 0;
}

void ZnGP3Reader::readNoteEffects (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    const int flags = in.readU8();
    effect.slide = (flags & 0x04) != 0;
    if (effect.slide)
        effect.slideType = 0;
    effect.hammer = (flags & 0x02) != 0;
    effect.letRing = (flags & 0x08) != 0;
    if (flags & 0x01)
        readBend (in, effect);
    if (flags & 0x10)
        readGrace (in, effect);
}

void ZnGP3Reader::readBend (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    effect.bend = true;
    effect.bendType = in.readS8();
    effect.bendValue = in.readI32();
    readBendPoints (in, effect.bendPoints);
}

int ZnGP3Reader::readBendPoints (ZnTabByteReader& in, std::vector<ZnTabBendPoint>& points)
{
    // Each point takes 9 bytes: two 32-bit numbers and one byte.
    const int count = in.checkCount (in.readI32(), maxPoints, 9);
    for (int i = 0; i < count; ++i)
    {
        ZnTabBendPoint point;
        // Position 30 becomes 600 and 60 becomes 1200. The product is formed in 64 bits, as a
        // large file value times 20 would overflow int.
        point.position = (int) ((int64_t) in.readI32() * 20);
        point.value = in.readI32() / 25;
        point.vibrato = in.readS8() > 0;
        points.push_back (point);
    }
    return count;
}

void ZnGP3Reader::readGrace (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    effect.grace = true;
    const int fret = in.readU8();
    effect.graceFret = fret;
    effect.graceVelocity = velocityFromDynamic (in.readU8());
    const int transition = in.readU8();
    effect.graceTransition = transition < 4 ? transition : 0;
    effect.graceDuration = in.readU8();
    // Fret 255 marks a dead grace note; graceFret still holds the 255, so test graceDead first.
    effect.graceDead = fret == 255;
}

int ZnGP3Reader::readColor (ZnTabByteReader& in)
{
    return in.readColour();
}

// Records where the latest note on a string lies, for getTiedNoteValue. The measure must be an
// element of track.measures, as its index is computed from its address.
void ZnGP3Reader::rememberNote (ZnTabTrack& track, ZnTabMeasure& measure, int beatIndex, int stringNumber)
{
    const int trackIndex = track.number - 1;
    const auto measureIndex = &measure - track.measures.data();
    if (trackIndex < 0 || stringNumber < 1 || stringNumber > 7 || measureIndex < 0
        || measureIndex >= (std::ptrdiff_t) track.measures.size())
        return;
    if ((size_t) trackIndex >= lastNoteBeat.size())
    {
        // Strings count from 1 to 7, so slot 0 stays unused. The -1 pair sorts below every real
        // position and means no note yet.
        std::array<std::pair<int, int>, 8> none;
        none.fill ({ -1, -1 });
        lastNoteBeat.resize ((size_t) trackIndex + 1, none);
    }
    auto& latest = lastNoteBeat[(size_t) trackIndex][(size_t) stringNumber];
    // Pairs compare by measure, then beat: {3, 5} stays when a note at {3, 2} is read later.
    latest = std::max (latest, std::make_pair ((int) measureIndex, beatIndex));
}

int ZnGP3Reader::getTiedNoteValue (int stringNumber, ZnTabTrack& track, int& measureIndex, int& beatIndex,
                                   int& noteIndex)
{
    // Equivalent to searching backwards from the track's last beat: the
    // latest beat holding a note on the string is remembered as notes are read.
    measureIndex = beatIndex = noteIndex = -1;
    const int trackIndex = track.number - 1;
    if (trackIndex < 0 || (size_t) trackIndex >= lastNoteBeat.size() || stringNumber < 1 || stringNumber > 7)
        return -1;
    const auto [m, b] = lastNoteBeat[(size_t) trackIndex][(size_t) stringNumber];
    // Both indices are checked against the present lists before use.
    if (m < 0 || m >= (int) track.measures.size() || b < 0 || b >= (int) track.measures[(size_t) m].beats.size())
        return -1;
    auto& beat = track.measures[(size_t) m].beats[(size_t) b];
    for (auto& voice : beat.voices)
    {
        for (int k = (int) voice.notes.size() - 1; k >= 0; --k)
        {
            auto& note = voice.notes[(size_t) k];
            if (note.string == stringNumber)
            {
                measureIndex = m;
                beatIndex = b;
                noteIndex = k;
                // Marks the earlier note as the start of a tie. Its fret was itself resolved when
                // it was read, so a chain of ties carries the first fret along.
                note.tieOrigin = true;
                return note.fret;
            }
        }
    }
    return -1;
}

// Folds one note into the beat's summary. Flags are only ever set here, so one note with an effect
// marks the whole beat, and for details such as harmonicType or slideType the last note that has
// the effect decides.
void ZnGP3Reader::sumBeatEffect (ZnTabNote& note, ZnTabBeat* beat)
{
    if (beat == nullptr)
        return;
    const auto& e = note.effect;
    if (e.tremoloPicking)
    {
        beat->hasTremoloPicking = true;
        beat->tremoloPickingDuration = e.tremoloPickingDuration;
    }
    if (e.palmMute)
        beat->hasPalmMute = true;
    if (e.harmonic)
    {
        beat->hasHarmonic = true;
        beat->harmonicType = e.harmonicType;
    }
    if (e.staccato)
        beat->hasStaccato = true;
    if (note.tied)
        beat->hasTie = 1;
    if (e.vibrato)
        beat->hasVibrato = true;
    if (e.slide)
    {
        beat->hasSlide = true;
        beat->slideType = e.slideType;
    }
    if (e.hammer)
        beat->hasHammer = true;
    if (e.bend)
        beat->hasBend = true;
    if (e.ghostNote)
        beat->hasGhostNote = true;
    if (e.deadNote)
    {
        beat->hasDeadNote = true;
        beat->deadNoteVelocity = note.velocity;
    }
    if (e.trill)
        beat->hasTrill = true;
    if (e.accentuated || e.heavyAccentuated)
        beat->hasAccent = true;
}

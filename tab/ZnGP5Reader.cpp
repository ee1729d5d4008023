/*
 * Walks the bytes strictly forward, so every step must consume exactly its own bytes or all later
 * fields are misread. readSong fixes the order: texts and page setup, tempo and key, the channel
 * table, then tracks and measures through an inherited step. isLayout500 decides wherever the two
 * layouts differ in byte counts. Beats, notes and mix tables reuse inherited step methods, steered
 * by boolean arguments, and add the trailing bytes here. Harmonics given by pitch are first stored
 * as a number of 100 or more and later reduced by fixHarmonic.
 */
#include "tab/ZnGP5Reader.h"

ZnGP5Reader::ZnGP5Reader (const juce::String& versionText, bool fourStringFlag)
    : ZnGP4Reader (versionText, fourStringFlag)
{
}

ZnGP5Reader::~ZnGP5Reader() = default;

bool ZnGP5Reader::isLayout500() const
{
    return version == "FICHIER GUITAR PRO v5.00";
}

void ZnGP5Reader::readSong (ZnTabByteReader& in, ZnTabSong& song)
{
    readInfo (in, song);
    readLyrics (in, song);
    readPageSetup (in, song);
    song.tempoName = in.readTextBlock();
    // Has to be known before the measures are read, because readMeasureHeader copies song.tempo
    // into each header.
    song.tempo = ZnTabSong::tempoFromFile (in.readI32());
    // This byte exists only in the later layout; reading it for v5.00 would shift the key and
    // everything after it.
    if (! isLayout500())
        song.hideTempo = in.readS8() > 0;
    song.key = in.readS8();
    song.octave = in.readI32();
    std::vector<ZnTabMidiChannel> channels;
    readMidiChannels (in, channels);
    in.skip (42);
    readTracksAndMeasures (in, song, channels);
}

void ZnGP5Reader::readInfo (ZnTabByteReader& in, ZnTabSong& song)
{
    readInfoSteps (in, song, true);
}

void ZnGP5Reader::readPageSetup (ZnTabByteReader& in, ZnTabSong& song)
{
    if (! isLayout500())
        in.skip (19);
    song.pageWidth = in.readI32();
    song.pageHeight = in.readI32();
    song.marginLeft = in.readI32();
    song.marginRight = in.readI32();
    song.marginTop = in.readI32();
    song.marginBottom = in.readI32();
    song.scoreSize = (float) in.readI32() / 100.0f;
    // Nine flag bits come from two bytes: low gives bits 0 to 7 and the lowest bit of high becomes
    // bit 8. With low 0x05 and high 0x03 the result is 0x105, the other bits of high being
    // dropped.
    const int low = in.readU8();
    const int high = in.readU8();
    song.headerFooterFlags = low | ((high & 0x01) << 8);
    song.titleTemplate = in.readTextBlock();
    song.subtitleTemplate = in.readTextBlock();
    song.artistTemplate = in.readTextBlock();
    song.albumTemplate = in.readTextBlock();
    song.wordsTemplate = in.readTextBlock();
    song.musicTemplate = in.readTextBlock();
    song.wordsAndMusicTemplate = in.readTextBlock();
    song.copyrightTemplate = in.readTextBlock();
    song.copyrightTemplate += "\n" + in.readTextBlock();
    song.pageNumberTemplate = in.readTextBlock();
}

ZnTabMeasureHeader ZnGP5Reader::readMeasureHeader (ZnTabByteReader& in, int index, ZnTabTimeSignature& timeSignature,
                                                   ZnTabSong& song)
{
    // Every header but the first is preceded by one separator byte.
    if (index > 0)
        in.skip (1);
    // The flag bits say which optional fields follow. The tests below stand in the order of the
    // fields in the file, not of the bits, and must stay so.
    const int flags = in.readU8();
    ZnTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    header.tempo = song.tempo;
    readTimeSignature (in, flags, timeSignature);
    header.timeSignature = timeSignature;
    header.repeatOpen = (flags & 0x04) != 0;
    // Stored as one less than the file's number: a byte of 2 becomes 1.
    if (flags & 0x08)
        header.repeatClose = in.readS8() - 1;
    if (flags & 0x20)
        readMarker (in, header);
    if (flags & 0x10)
        header.repeatAlternative = in.readU8();
    readKeySignature (in, flags, header, song);
    header.doubleBar = (flags & 0x80) != 0;
    if (flags & 0x01)
        in.skip (4);
    // Headers with bit 0x10 have already used a byte for the alternative ending; the others carry
    // one byte of padding here instead.
    if ((flags & 0x10) == 0)
        in.skip (1);
    const int feel = in.readU8();
    // Values other than 1 and 2 count as no triplet feel.
    header.tripletFeel = (feel == 1 || feel == 2) ? feel : 0;
    return header;
}

void ZnGP5Reader::readTracks (ZnTabByteReader& in, ZnTabSong& song, int count,
                              const std::vector<ZnTabMidiChannel>& channels)
{
    const bool layout500 = isLayout500();
    for (int t = 0; t < count; ++t)
    {
        // Real files put the padding byte before the flag byte.
        if (t == 0 || layout500)
            in.skip (1);
        ZnTabTrack track;
        readTrackFields (in, track, t + 1, channels);
        // What follows the track fields is stepped over. The later layout has five more bytes and
        // two text blocks, which must be read to find their end.
        in.skip (layout500 ? 44 : 49);
        if (! layout500)
        {
            in.readTextBlock();
            in.readTextBlock();
        }
        song.tracks.push_back (std::move (track));
    }
    in.skip (layout500 ? 2 : 1);
}

void ZnGP5Reader::readMeasure (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabTrack& track, int& x)
{
    for (int voice = 0; voice < 2; ++voice)
        readVoiceBeats (in, measure, track, voice, x);
    // Beaming waits until the beats of both voices are in the measure.
    beamMeasure (measure);
    // The line-break byte; real files omit it after the very last measure,
    // and any read after a missing one fails on its own.
    if (! in.isExhausted())
        in.skip (1);
}

int ZnGP5Reader::readBeat (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice)
{
    const int index = readBeatSteps (in, start, measure, track, voice, false, true);
    return measure.beats[(size_t) index].voices[0].duration.getLength();
}

void ZnGP5Reader::readChord (ZnTabByteReader& in, int stringCount, ZnTabBeat& beat)
{
    ZnTabChord chord (stringCount);
    in.skip (1);    // the header byte, unused: always the new form here
    readNewChordForm (in, chord, stringCount);
    keepChord (chord, beat);
}

void ZnGP5Reader::readMixTableChange (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change)
{
    const bool layout500 = isLayout500();
    readMixTableSteps (in, measure, change, true, ! layout500);
    readAllTracks (in, change);
    in.skip (1);
    if (! layout500)
    {
        in.readTextBlock();
        in.readTextBlock();
    }
}

void ZnGP5Reader::readNote (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track,
                            ZnTabNoteEffect& effect)
{
    // The flag byte is handed back because two of its bits still decide what follows: 0x01 the
    // 8-byte field, 0x08 the note effects.
    const int flags = readNoteSteps (in, note, string, track, effect, true);
    // Real files hold an 8-byte duration percentage here.
    if (flags & 0x01)
        in.skip (8);
    in.skip (1);
    if (flags & 0x08)
    {
        readNoteEffects (in, effect);
        fixHarmonic (note);
    }
}

void ZnGP5Reader::fixHarmonic (ZnTabNote& note) const
{
    auto& e = note.effect;
    if (! e.harmonic || e.harmonicData < 100)
        return;
    // The data is note plus 100 times octave, so 200 and up means octave two or higher and settles
    // on 5 without looking at the string.
    if (e.harmonicData >= 200)
    {
        e.harmonicData = 5;
        return;
    }
    // For 100 to 199 the string decides between 7 and 12. Data 111 on fret 5 gives d = 107; on
    // string 2 without the four-string flag k is 1, sevenAt[1] is 7 and 107 % 100 matches, so the
    // result is 7. The range test on k comes first because it guards the table index.
    const int d = e.harmonicData - note.fret + 1;
    const int k = fourString ? note.string + 1 : note.string - 1;
    static constexpr int sevenAt[] = { 0, 7, 3, 10, 5, 0 };
    e.harmonicData = (k >= 0 && k <= 5 && d % 100 == sevenAt[k]) ? 7 : 12;
}

void ZnGP5Reader::readGrace (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    effect.grace = true;
    effect.graceFret = in.readU8();
    effect.graceVelocity = velocityFromDynamic (in.readU8());
    const int transition = in.readS8();
    effect.graceDuration = in.readU8();
    // Only the lowest bit marks a dead grace note.
    effect.graceDead = (in.readS8() & 0x01) != 0;
    // File values 0 and 3 both map to 3, and anything unknown, negatives included, to 0.
    switch (transition)
    {
        case 0: effect.graceTransition = 3; break;
        case 1: effect.graceTransition = 1; break;
        case 2: effect.graceTransition = 2; break;
        case 3: effect.graceTransition = 3; break;
        default: effect.graceTransition = 0; break;
    }
}

void ZnGP5Reader::readArtificialHarmonic (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    effect.harmonic = true;
    effect.harmonicData = 0;
    switch (in.readS8())
    {
        case 2:
        {
            effect.harmonicType = 1;
            // Three separate statements keep the reads in file order, which a single expression
            // would not guarantee. Note 4, accidental 1 and octave 1 give 105.
            const int note = in.readS8();
            const int accidental = in.readS8();
            const int octave = in.readS8();
            effect.harmonicData = note + accidental + 100 * octave;
            break;
        }
        // The extra byte is not used but must be consumed to keep the stream in step.
        case 3: effect.harmonicType = 2; in.skip (1); break;
        case 4: effect.harmonicType = 3; break;
        case 5: effect.harmonicType = 4; break;
        default: effect.harmonicType = 0; break;
    }
}

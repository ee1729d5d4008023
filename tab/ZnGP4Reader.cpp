/*
 * Reads Guitar Pro 4 songs on top of ZnGP3Reader. readSong takes the song's head in file order,
 * ending with the MIDI channels that the tracks are then read with. Beats go through the shared
 * steps of the base class, while chords, beat effects, mix tables and note effects have their own
 * forms here. Those effect blocks start with two flag bytes, and their optional fields must be
 * read in exactly the order shown, since nothing in the data marks where one ends. The version
 * text settles the few points where files differ.
 */
#include "tab/ZnGP4Reader.h"

ZnGP4Reader::ZnGP4Reader (const juce::String& versionText, bool fourStringFlag)
    : ZnGP3Reader (versionText, fourStringFlag)
{
}

ZnGP4Reader::~ZnGP4Reader() = default;

// Decides the order of the two stroke bytes in readBeatEffects. The text must match exactly.
bool ZnGP4Reader::isVersion5() const
{
    return version == "FICHIER GUITAR PRO v5.00" || version == "FICHIER GUITAR PRO v5.10"
           || version == "FICHIER GUITAR PRO v5";
}

// Needed for slide code 4 in readNoteEffects, whose meaning depends on the version. A text in
// neither list makes both tests false.
bool ZnGP4Reader::isVersion4() const
{
    return version == "FICHIER GUITAR PRO v4" || version == "FICHIER GUITAR PRO v4.00"
           || version == "FICHIER GUITAR PRO v4.06" || version == "FICHIER GUITAR PRO L4.06"
           || version == "FICHIER GUITAR PRO v4.0" || version == "FICHIER GUITAR PRO v4.00A";
}

void ZnGP4Reader::readSong (ZnTabByteReader& in, ZnTabSong& song)
{
    readInfo (in, song);
    song.tripletFeel = in.readS8() > 0 ? 1 : 0;
    readLyrics (in, song);
    song.tempo = ZnTabSong::tempoFromFile (in.readI32());
    song.key = in.readI32();
    song.octave = in.readS8();
    std::vector<ZnTabMidiChannel> channels;
    readMidiChannels (in, channels);
    readTracksAndMeasures (in, song, channels);
}

void ZnGP4Reader::readLyrics (ZnTabByteReader& in, ZnTabSong& song)
{
    song.lyricsTrack = in.readI32();
    // Five lines are read whatever they hold, as the file gives no count.
    for (int i = 0; i < 5; ++i)
    {
        ZnTabLyricLine line;
        line.startMeasure = in.readI32();
        line.text = in.readTextBlock();
        song.lyrics.push_back (std::move (line));
    }
}

// Returns the length in ticks of the voice just read. The beat's note effect stays at its
// defaults, since readBeatEffects below leaves that parameter unused.
int ZnGP4Reader::readBeat (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice)
{
    const int index = readBeatSteps (in, start, measure, track, voice, false, false);
    return measure.beats[(size_t) index].voices[(size_t) voice].duration.getLength();
}

void ZnGP4Reader::readSevenFrets (ZnTabByteReader& in, ZnTabChord& chord, int stringCount)
{
    readChordFrets (in, chord, stringCount, 7);
}

// Same header test as in Guitar Pro 3, but the long form has other field sizes and seven frets.
// The old form is shared and still reads six.
void ZnGP4Reader::readChord (ZnTabByteReader& in, int stringCount, ZnTabBeat& beat)
{
    ZnTabChord chord (stringCount);
    const int header = in.readU8();
    if (header & 0x01)
        readNewChordForm (in, chord, stringCount);
    else
        readOldChordForm (in, chord, stringCount);
    keepChord (chord, beat);
}

void ZnGP4Reader::readNewChordForm (ZnTabByteReader& in, ZnTabChord& chord, int stringCount)
{
    in.skip (16);
    chord.name = in.readFixedText (22);
    in.skip (4);
    chord.firstFret = in.readI32();
    readSevenFrets (in, chord, stringCount);
    in.skip (32);
}

void ZnGP4Reader::readBeatEffects (ZnTabByteReader& in, ZnTabBeat& beat, ZnTabNoteEffect&)
{
    auto& effect = beat.effect;
    const int f1 = in.readU8();
    // Both flag bytes precede any of the fields, which then alternate between them: f1, f2, f1,
    // f2. Grouping the tests by byte would break the reading order.
    const int f2 = in.readU8();
    effect.fadeIn = (f1 & 0x10) != 0;
    if (f1 & 0x02)
        effect.vibrato = true;
    if (f1 & 0x20)
    {
        const int type = in.readS8();
        effect.tapping = type == 1;
        effect.slapping = type == 2;
        effect.popping = type == 3;
    }
    if (f2 & 0x04)
        readTremoloBar (in, effect);
    if (f1 & 0x40)
    {
        const int first = in.readS8();
        const int second = in.readS8();
        // Version 5 texts store the upstroke first, the others the downstroke.
        const int up = isVersion5() ? first : second;
        const int down = isVersion5() ? second : first;
        setStroke (effect, up, down);
    }
    effect.rasgueado = (f2 & 0x01) != 0;
    if (f2 & 0x02)
    {
        effect.pickStroke = in.readS8();
        effect.hasPickStroke = true;
    }
}

// Here the bar comes as a list of points. Type and value are consumed even when the list is empty,
// but the effect is then left unset.
void ZnGP4Reader::readTremoloBar (ZnTabByteReader& in, ZnTabBeatEffect& effect)
{
    const int type = in.readS8();
    const int value = in.readI32();
    std::vector<ZnTabBendPoint> points;
    const int count = readBendPoints (in, points);
    if (count >= 1)
    {
        effect.hasTremoloBar = true;
        effect.tremoloBarType = type;
        effect.tremoloBarValue = value;
        effect.tremoloBarPoints = std::move (points);
    }
}

void ZnGP4Reader::readAllTracks (ZnTabByteReader& in, ZnTabMixTableChange& change)
{
    const int flags = in.readU8();
    const auto items = mixTableItems (change);
    // Bit i belongs to item i of mixTableItems: flags of 0x05 mark volume and chorus. The tempo
    // has no bit and applies to all tracks.
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->allTracks = (flags & (1 << i)) != 0;
    change.tempo.allTracks = true;
}

void ZnGP4Reader::readMixTableChange (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change)
{
    ZnGP3Reader::readMixTableChange (in, measure, change);
    // The flag byte stands after the whole Guitar Pro 3 table, durations included.
    readAllTracks (in, change);
}

void ZnGP4Reader::readNoteEffects (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    const int f1 = in.readU8();
    const int f2 = in.readU8();
    if (f1 & 0x01)
        readBend (in, effect);
    if (f1 & 0x10)
        readGrace (in, effect);
    if (f2 & 0x04)
        readTremoloPicking (in, effect);
    if (f2 & 0x08)
    {
        effect.slide = true;
        // Two numberings meet here: small signed codes and single bits. Thus -1 and 16 both give
        // type 4, and -2 and 32 both give 5.
        switch (in.readS8())
        {
            case -2: effect.slideType = 5; break;
            case -1: effect.slideType = 4; break;
            case 1: effect.slideType = 0; break;
            case 2: effect.slideType = 1; break;
            case 3: effect.slideType = 2; break;
            case 4: effect.slideType = isVersion4() ? 3 : 2; break;
            case 8: effect.slideType = 3; break;
            case 16: effect.slideType = 4; break;
            case 32: effect.slideType = 5; break;
            default: effect.slideType = 6; break;
        }
    }
    if (f2 & 0x10)
        readArtificialHarmonic (in, effect);
    if (f2 & 0x20)
        readTrill (in, effect);
    // These two overwrite what readFret copied from a tied note's origin, whereas a copied slide
    // stays unless f2 announces a new one.
    effect.letRing = (f1 & 0x08) != 0;
    effect.hammer = (f1 & 0x02) != 0;
    if (f2 & 0x40)
        effect.vibrato = true;
    effect.palmMute = (f2 & 0x02) != 0;
    effect.staccato = (f2 & 0x01) != 0;
}

void ZnGP4Reader::readTremoloPicking (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    effect.tremoloPicking = true;
    switch (in.readU8())
    {
        case 2: effect.tremoloPickingDuration.value = 16; break;
        case 3: effect.tremoloPickingDuration.value = 32; break;
        default: effect.tremoloPickingDuration.value = 8; break;
    }
}

void ZnGP4Reader::readArtificialHarmonic (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    effect.harmonic = true;
    // A tapped harmonic (3) carries no further byte in Guitar Pro 4 files.
    switch (in.readS8())
    {
        case 3: effect.harmonicType = 2; break;
        case 4: effect.harmonicType = 3; break;
        case 5: effect.harmonicType = 4; break;
        // For 15, 17 and 22 the data is the code less 10: 5, 7 and 12. The other codes leave
        // harmonicData alone.
        case 15: effect.harmonicType = 1; effect.harmonicData = 5; break;
        case 17: effect.harmonicType = 1; effect.harmonicData = 7; break;
        case 22: effect.harmonicType = 1; effect.harmonicData = 12; break;
        default: effect.harmonicType = 0; break;
    }
}

void ZnGP4Reader::readTrill (ZnTabByteReader& in, ZnTabNoteEffect& effect)
{
    // The fret comes before the duration code, where 2 gives a 32nd, 3 a 64th and anything else a
    // 16th.
    effect.trillFret = in.readS8();
    switch (in.readS8())
    {
        case 2: effect.trillDuration.value = 32; break;
        case 3: effect.trillDuration.value = 64; break;
        default: effect.trillDuration.value = 16; break;
    }
    effect.trill = true;
}

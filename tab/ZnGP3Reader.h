#pragma once

#include "tab/ZnTabBudget.h"
#include "tab/ZnTabByteReader.h"
#include "tab/ZnTabSong.h"

#include <array>
#include <utility>
#include <vector>

/** Reads a Guitar Pro 3 file into a ZnTabSong, and is the base of the
    Guitar Pro 4 and 5 readers, which override single steps. Every step reads
    from a bounded in-memory reader positioned by the caller (readSong starts
    right after the 31 header bytes). Malformed data throws the text
    "load tab failed"; the caller destroys the half-built song.

    One reader per load, used on the loading thread for one readSong, then
    deleted. Never used on the audio thread. */
class ZnGP3Reader
{
public:
    /** version: the header text that selected the reader; fourString: drop
        stroke directions (the player's four-string flag). */
    ZnGP3Reader (const juce::String& version, bool fourString);
    virtual ~ZnGP3Reader();

    virtual void readSong (ZnTabByteReader& in, ZnTabSong& song);
    virtual void readInfo (ZnTabByteReader& in, ZnTabSong& song);
    virtual void readMidiChannels (ZnTabByteReader& in, std::vector<ZnTabMidiChannel>& channels);
    virtual void readMeasureHeaders (ZnTabByteReader& in, ZnTabSong& song, int count);
    virtual ZnTabMeasureHeader readMeasureHeader (ZnTabByteReader& in, int index, ZnTabTimeSignature& timeSignature,
                                                  ZnTabSong& song);
    virtual void readMarker (ZnTabByteReader& in, ZnTabMeasureHeader& header);
    virtual void readTracks (ZnTabByteReader& in, ZnTabSong& song, int count,
                             const std::vector<ZnTabMidiChannel>& channels);
    virtual void readChannel (ZnTabByteReader& in, ZnTabMidiChannel& channel,
                              const std::vector<ZnTabMidiChannel>& channels);
    virtual void readMeasures (ZnTabByteReader& in, ZnTabSong& song);
    /** x: the track's layout position, advanced past the measure's beats. */
    virtual void readMeasure (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabTrack& track, int& x);
    /** Returns the beat's length in ticks (Guitar Pro 3: of the voice read). */
    virtual int readBeat (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice);
    /** The beat starting at start, appended when there is none. */
    virtual ZnTabBeat& getBeat (ZnTabMeasure& measure, int start);
    virtual void readDuration (ZnTabByteReader& in, int flags, ZnTabDuration& duration);
    virtual void readChord (ZnTabByteReader& in, int stringCount, ZnTabBeat& beat);
    virtual void readBeatEffects (ZnTabByteReader& in, ZnTabBeat& beat, ZnTabNoteEffect& noteEffect);
    virtual void readTremoloBar (ZnTabByteReader& in, ZnTabBeatEffect& effect);
    virtual int toStrokeValue (int value);
    virtual void readMixTableChange (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change);
    virtual void readNote (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track,
                           ZnTabNoteEffect& effect);
    virtual void readNoteEffects (ZnTabByteReader& in, ZnTabNoteEffect& effect);
    virtual void readBend (ZnTabByteReader& in, ZnTabNoteEffect& effect);
    virtual void readGrace (ZnTabByteReader& in, ZnTabNoteEffect& effect);
    virtual int readColor (ZnTabByteReader& in);
    /** Alternate-ending mask for the header numbered number from the count
        byte n: the first min(n, 8) endings not used since the last repeat. */
    virtual int parseRepeatAlternative (ZnTabByteReader& in, ZnTabSong& song, int number, int count);

    /** Fret of the latest earlier note on stringNumber in the track (fills
        the indices and marks that note as a tie origin), or -1 with indices
        -1 when there is none. */
    int getTiedNoteValue (int stringNumber, ZnTabTrack& track, int& measureIndex, int& beatIndex, int& noteIndex);

    /** Beaming: fills beams, tuplets, beam flags and triplet-feel parts of a
        finished measure from its first voice. Uses no reader state. */
    static void beamMeasure (ZnTabMeasure& measure);
    static void beamByQuantize (ZnTabMeasure& measure, int grid);
    static void beamBeats (ZnTabMeasure& measure, int from, int to);

    /** Raises the beat's summary fields for every effect the note carries and
        copies the values that go with them; never clears. Null beat: nothing. */
    static void sumBeatEffect (ZnTabNote& note, ZnTabBeat* beat);

    /** Layout width of a beat in view units. */
    static int beatWidth (const ZnTabBeat& beat);

    /** Sane caps on counts read from a file. */
    static constexpr int maxBeatsPerVoice = 500;
    static constexpr int maxMeasures = 10000;
    static constexpr int maxTracks = 256;
    static constexpr int maxPoints = 1000;
    static constexpr int maxNoticeLines = 10000;
    static constexpr int maxFret = ZnTabNote::maxFret;
    /** Song-wide caps on what the model holds (each measure or beat costs a
        few hundred bytes while a file spends only a few bytes on it). */
    static constexpr int64_t maxMeasureSlots = 500000;    // measures × tracks
    static constexpr int64_t maxBeatsPerSong = 500000;

    const juce::String& getVersion() const noexcept { return version; }

protected:
    /** The steps of readBeat shared by every version. passBeatHarmonic: copy
        the beat effects' harmonic into each note (Guitar Pro 3 only);
        gp5Layout: status byte sets the voice's empty flag and two trailing
        flag bytes follow the notes. Returns the beat's index in the measure. */
    int readBeatSteps (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice,
                       bool passBeatHarmonic, bool gp5Layout);

    /** The steps of readNote shared by every version, from the flag byte to
        the fingering; returns the flag byte. gp5Layout: flag 0x02 is a heavy
        accent and flag 0x01 carries no duration bytes here. */
    int readNoteSteps (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track,
                       ZnTabNoteEffect& effect, bool gp5Layout);

    /** Sets the stroke from the up and down speed bytes: up wins when above
        0, then down; the direction is dropped under the four-string flag. */
    void setStroke (ZnTabBeatEffect& effect, int up, int down);

    /** Reads the old chord form after its header byte: name, first fret and,
        when that is not 0, six frets. chord: made for stringCount strings. */
    static void readOldChordForm (ZnTabByteReader& in, ZnTabChord& chord, int stringCount);
    /** Reads fretCount ints, kept as frets for the strings the track has. */
    static void readChordFrets (ZnTabByteReader& in, ZnTabChord& chord, int stringCount, int fretCount);
    /** Keeps the chord on the beat when at least one fret is played. */
    static void keepChord (ZnTabChord& chord, ZnTabBeat& beat);

    /** Reads a bend or tremolo-bar point list (count, then position, value
        and vibrato per point), appending to points; returns the count. */
    static int readBendPoints (ZnTabByteReader& in, std::vector<ZnTabBendPoint>& points);

    /** Reads the fret byte of a note and applies the tie and range rules. */
    void readFret (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track);

    /** Checks a time signature just read; a numerator or denominator of 0 or
        less has no length and is refused. */
    static void checkTimeSignature (const ZnTabTimeSignature& timeSignature);

    /** Reads the numerator (flag 0x01) and denominator (flag 0x02) bytes of
        a measure header into the running time signature, then checks it. */
    static void readTimeSignature (ZnTabByteReader& in, int flags, ZnTabTimeSignature& timeSignature);

    /** Reads the key signature bytes (flag 0x40) of a measure header; without
        them a header after the first keeps the previous header's key. */
    static void readKeySignature (ZnTabByteReader& in, int flags, ZnTabMeasureHeader& header, const ZnTabSong& song);

    /** The steps of readMixTableChange shared by every version, up to the
        tempo's transition and hide-tempo byte. gp5Layout: 16 unused bytes after the instrument
        and a tempo name before the tempo; hideTempoByte: a hide-tempo byte
        follows the tempo's transition (else the tempo is shown). */
    void readMixTableSteps (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change,
                            bool gp5Layout, bool hideTempoByte);

    /** The six controller items of a mix table in file order: volume,
        balance, chorus, reverb, phaser, tremolo. */
    static std::array<ZnTabMixTableItem*, 6> mixTableItems (ZnTabMixTableChange& change);

    /** Velocity of a dynamic byte (d × 16 - 1), kept in 1..127. */
    static int velocityFromDynamic (int dynamic);

    /** The info texts and notice lines shared by every version. musicText:
        the music credit has its own text (Guitar Pro 5), else it is the
        words credit. */
    void readInfoSteps (ZnTabByteReader& in, ZnTabSong& song, bool musicText);

    /** The end of readSong shared by every version: the measure and track
        counts, then the measure headers, tracks and measures. */
    void readTracksAndMeasures (ZnTabByteReader& in, ZnTabSong& song, const std::vector<ZnTabMidiChannel>& channels);

    /** The fields of one track every version reads alike, from the flag byte
        to the colour; number: the track's 1-based number. */
    void readTrackFields (ZnTabByteReader& in, ZnTabTrack& track, int number,
                          const std::vector<ZnTabMidiChannel>& channels);

    /** Reads one voice of a measure: its beat count, then its beats from the
        measure's start. x: advanced past the beats of voice 0 only. */
    void readVoiceBeats (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabTrack& track, int voice, int& x);

    /** Checks the measure and track counts against what is left, and sets
        the song's memory budget from the file's size. */
    void checkSongCounts (ZnTabByteReader& in, int measureCount, int trackCount);

    /** Counts beats about to be read against the song-wide cap and the budget. */
    void countBeats (int count);

    juce::String version;
    bool fourString = false;
    int lastBeatIndex = 0;         // index of the beat the last readBeat filled

private:
    void rememberNote (ZnTabTrack& track, ZnTabMeasure& measure, int beatIndex, int stringNumber);

    int64_t beatsRead = 0;
    ZnTabBudget budget;
    // Running state of parseRepeatAlternative: headers walked and endings used.
    size_t alternativeWalked = 0;
    int alternativeUsed = 0;
    // Per track, per string number 1..7: (measure, beat) of the latest beat
    // holding a note on that string, or (-1, -1).
    std::vector<std::array<std::pair<int, int>, 8>> lastNoteBeat;
};

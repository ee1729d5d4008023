#pragma once

#include "tab/ZnGP3Reader.h"

/** Reads Guitar Pro 4 files: the Guitar Pro 3 steps with lyrics, two chord
    forms, two-byte beat and note effects (tremolo bar points, slides with
    types, artificial harmonics, trills, tremolo picking) and the all-tracks
    byte of mix tables. Base of the Guitar Pro 5 reader, so the steps that
    differ for Guitar Pro 5 branch on the version text. Same contract as
    ZnGP3Reader: bounded reads, "load tab failed" on malformed data. */
class ZnGP4Reader : public ZnGP3Reader
{
public:
    ZnGP4Reader (const juce::String& version, bool fourString);
    ~ZnGP4Reader() override;

    void readSong (ZnTabByteReader& in, ZnTabSong& song) override;
    int readBeat (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice) override;
    void readChord (ZnTabByteReader& in, int stringCount, ZnTabBeat& beat) override;
    void readBeatEffects (ZnTabByteReader& in, ZnTabBeat& beat, ZnTabNoteEffect& noteEffect) override;
    void readTremoloBar (ZnTabByteReader& in, ZnTabBeatEffect& effect) override;
    void readMixTableChange (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change) override;
    void readNoteEffects (ZnTabByteReader& in, ZnTabNoteEffect& effect) override;

    virtual void readLyrics (ZnTabByteReader& in, ZnTabSong& song);
    virtual void readTremoloPicking (ZnTabByteReader& in, ZnTabNoteEffect& effect);
    virtual void readArtificialHarmonic (ZnTabByteReader& in, ZnTabNoteEffect& effect);
    virtual void readTrill (ZnTabByteReader& in, ZnTabNoteEffect& effect);

protected:
    /** True for the Guitar Pro 5 version texts (stroke bytes up first). */
    bool isVersion5() const;
    /** True for the Guitar Pro 4 version texts (slide byte 4 is type 3). */
    bool isVersion4() const;
    /** Reads the new chord form's frets: 7 ints, kept for the strings the
        track has. */
    static void readSevenFrets (ZnTabByteReader& in, ZnTabChord& chord, int stringCount);
    /** Reads the new chord form after its header byte: padding, name, first
        fret, seven frets, padding. */
    static void readNewChordForm (ZnTabByteReader& in, ZnTabChord& chord, int stringCount);
    /** Reads the all-tracks byte of a mix table. */
    static void readAllTracks (ZnTabByteReader& in, ZnTabMixTableChange& change);
};

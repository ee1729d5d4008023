#pragma once

#include "tab/ZnGP4Reader.h"

/** Reads Guitar Pro 5 files in the v5.00 layout (version text exactly
    "FICHIER GUITAR PRO v5.00") and the v5.10 layout (any other version text
    it is given): page setup, measure headers with their own triplet feel,
    two voices per measure, heavy accents, grace flags and artificial
    harmonics given by pitch. Same contract as ZnGP3Reader: bounded reads,
    "load tab failed" on malformed data. */
class ZnGP5Reader : public ZnGP4Reader
{
public:
    ZnGP5Reader (const juce::String& version, bool fourString);
    ~ZnGP5Reader() override;

    void readSong (ZnTabByteReader& in, ZnTabSong& song) override;
    void readInfo (ZnTabByteReader& in, ZnTabSong& song) override;
    ZnTabMeasureHeader readMeasureHeader (ZnTabByteReader& in, int index, ZnTabTimeSignature& timeSignature,
                                          ZnTabSong& song) override;
    void readTracks (ZnTabByteReader& in, ZnTabSong& song, int count,
                     const std::vector<ZnTabMidiChannel>& channels) override;
    void readMeasure (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabTrack& track, int& x) override;
    /** Returns the length of the beat's first voice, also when reading the
        second voice. */
    int readBeat (ZnTabByteReader& in, int start, ZnTabMeasure& measure, ZnTabTrack& track, int voice) override;
    void readChord (ZnTabByteReader& in, int stringCount, ZnTabBeat& beat) override;
    void readMixTableChange (ZnTabByteReader& in, ZnTabMeasure& measure, ZnTabMixTableChange& change) override;
    void readNote (ZnTabByteReader& in, ZnTabNote& note, const ZnTabString& string, ZnTabTrack& track,
                   ZnTabNoteEffect& effect) override;
    void readGrace (ZnTabByteReader& in, ZnTabNoteEffect& effect) override;
    void readArtificialHarmonic (ZnTabByteReader& in, ZnTabNoteEffect& effect) override;

    virtual void readPageSetup (ZnTabByteReader& in, ZnTabSong& song);

private:
    /** True for the v5.00 layout. */
    bool isLayout500() const;
    /** Turns a harmonic given by pitch (data 100 or more) into 5, 7 or 12. */
    void fixHarmonic (ZnTabNote& note) const;
};

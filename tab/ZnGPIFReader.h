#pragma once

#include "tab/ZnTabBudget.h"
#include "tab/ZnTabSong.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

/** Reads a score document ("score.gpif", the XML score of ".gpx" containers
    and ".gp" archives) held in memory into a ZnTabSong. The two dialects
    share every step and differ only in where a track's tuning comes from,
    how bars are dealt to tracks and how trill frets are converted.

    The document's collections refer to each other by id: every collection is
    read first, then the ids are resolved (first id wins; an id that matches
    nothing leaves a placeholder), each reference getting its own copy. What
    the copies would materialise is counted before anything is copied.

    A beat holds at most one note per string, as the binary readers' string
    mask gives: of notes a beat lists on one string (one note id listed again,
    or two notes on the same string) the first is kept and the others are
    dropped, and a note on a string its track lacks is dropped at layout.

    Every bar takes its measure, in every track. A bar without beats of its
    own (no voice, id -1, or a voice without beats: simile marks, slash
    notation) gets one rest beat as long as its measure, so that the bars
    after it keep their time (two-staff ".gpx" tracks, never played or laid
    out, keep such measures empty).

    Any refusal (malformed or hostile document, missing required element,
    caps exceeded) throws the text "load tab failed"; the song is then
    half-built and must be discarded. One reader per document, used on the
    loading thread; never on the audio thread. */
class ZnGPIFReader
{
public:
    enum class Dialect { gpx, gp7 };

    /** fourString: the player's four-string flag (drops stroke directions). */
    ZnGPIFReader (Dialect dialect, bool fourString);

    /** Parses the document text into song, a freshly constructed song. */
    void readSong (const juce::String& documentText, ZnTabSong& song);

    /** Same, from the raw bytes of the document (UTF-8 or UTF-16 with a
        byte-order mark). */
    void readSong (const void* data, size_t size, ZnTabSong& song);

    /** Caps on what one document may hold or make. The largest real score
        documents take a few hundred kilobytes (the fixtures' up to 37 KB);
        the framework's tree of a document of tiny elements takes some 20
        times its bytes. */
    static constexpr int64_t maxDocumentBytes = 8 * 1024 * 1024;
    static constexpr int maxTracks = 256;
    static constexpr int maxMasterBars = 10000;
    static constexpr int64_t maxMeasures = 500000;     // over all tracks
    static constexpr int64_t maxBeats = 500000;        // parsed, referenced and copied
    static constexpr int64_t maxNotes = 1000000;       // notes and bend points, likewise
    static constexpr int maxTimeNumerator = 255;
    static constexpr int maxTimeDenominator = 256;
    /** The beats one voice lists, grace beats included: one bar. The binary
        readers refuse more than this (ZnGP3Reader::maxBeatsPerVoice); 255/1
        in 128th notes would need 4080, but a written bar seldom passes a few
        dozen beats, and what a bar holds is walked while the host's cursor
        rests in it. */
    static constexpr int maxBeatsPerVoice = 500;
    /** A tuplet's notes ("num") and the notes in whose time they play ("den")
        lie in 1 .. maxTupletNotes each. The tuplets score editors offer go to
        13 in the time of 8, and written music seldom passes a few dozen notes
        in one bracket. Within the range a beat lasts at most 64 dotted wholes
        (368,640 ticks), less than the longest measure (255/1); a rhythm the
        range lets through that still comes to less than a tick (a 64th, 61
        in the time of 1) is refused on its own. */
    static constexpr int maxTupletNotes = 64;

    /** The most bytes a compressed container of containerBytes may unpack
        to: deflate and the ".gpx" compression shrink a real score some 5 to
        15 times, and a few kilobytes of back-references can claim megabytes.
        At least minUnpackedBytes, at most cap. */
    static size_t maxUnpackedBytes (size_t containerBytes, size_t cap);
    static constexpr size_t maxCompressionRatio = 64;
    static constexpr size_t minUnpackedBytes = 1024 * 1024;

    /** Reading conventions of the document, public for the tests. */
    /** C atoi: leading white space, a sign, the digits; saturates at the int range. */
    static int toInt (const juce::String& text);
    /** Split at space, line feed, carriage return and tab; adjacent separators
        give empty tokens (0); an empty text gives none. */
    static std::vector<int> toTokens (const juce::String& text);

private:
    struct Voice
    {
        int id = -1;
        std::vector<int> beatIds;
    };
    struct BeatEntry
    {
        ZnTabBeat beat;
        std::vector<int> noteIds;
    };
    struct WhammyValues
    {
        int originOffset = 0, originValue = 0, middleOffset1 = 600, middleOffset2 = 600, middleValue = 0,
            destinationOffset = 1200, destinationValue = 0;
    };

    // Reading conventions.
    static const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* tag);
    static const juce::XmlElement& requireChild (const juce::XmlElement& parent, const char* tag);
    static juce::String textOf (const juce::XmlElement& element);
    static int intOf (const juce::XmlElement& element) { return toInt (textOf (element)); }
    static int floatValue (const juce::XmlElement& property);

    // Steps, in document order.
    void readRhythms (const juce::XmlElement& rhythms);
    void readScore (const juce::XmlElement& score, ZnTabSong& song);
    void readMasterTrack (const juce::XmlElement& masterTrack, ZnTabSong& song);
    void readTracks (const juce::XmlElement& tracks, ZnTabSong& song);
    void readTrackProperties (const juce::XmlElement& properties, ZnTabTrack& track);
    void readMasterBars (const juce::XmlElement& masterBars, ZnTabSong& song);
    void readBars (const juce::XmlElement& bars, ZnTabSong& song);
    void readVoices (const juce::XmlElement& voices);
    void readBeats (const juce::XmlElement& beats);
    void readBeatProperties (const juce::XmlElement& properties, ZnTabBeat& beat);
    void readNotes (const juce::XmlElement& notes);
    void readNoteProperties (const juce::XmlElement& properties, ZnTabNote& note, bool& hasMidi);
    static void buildPoints (const WhammyValues& values, std::vector<ZnTabBendPoint>& points);

    // Resolution and layout.
    void dealMasterBarBars (ZnTabSong& song);
    void resolveBeats();
    void countMaterialised (const ZnTabSong& song);
    const std::vector<ZnTabBeat>& resolvedVoice (size_t voiceIndex);
    void layOutTracks (ZnTabSong& song);
    void layOutTrack (ZnTabTrack& track, const ZnTabSong& song);

    void spendBeats (int64_t count);
    void spendNotes (int64_t count);
    void spendMeasures (int64_t count);

    Dialect dialect;
    bool fourString;

    std::vector<ZnTabDuration> rhythms;
    std::unordered_map<int, size_t> rhythmIndex;
    std::vector<Voice> voices;
    std::unordered_map<int, size_t> voiceIndex;
    std::vector<BeatEntry> beats;
    std::unordered_map<int, size_t> beatIndex;
    std::vector<ZnTabNote> notes;
    std::unordered_map<int, size_t> noteIndex;

    // Voices copied into measures, resolved once per voice on first use.
    std::vector<std::vector<ZnTabBeat>> resolvedVoices;
    std::vector<bool> voiceResolved;

    // Bars dealt in document order (".gpx"): next track and staff.
    size_t barTrack = 0;
    bool firstStaff = true;
    // ".gp": per track its staff count; per master bar its bar ids; per bar id its first voice id.
    std::vector<int> staffCounts;
    std::vector<std::vector<int>> masterBarBars;
    std::unordered_map<int, int> barVoice;

    ZnTabBudget budget;
    int64_t beatsSpent = 0;
    int64_t notesSpent = 0;
    int64_t measuresSpent = 0;
};

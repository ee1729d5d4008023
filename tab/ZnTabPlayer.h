#pragma once

#include "engine/ZnClock.h"
#include "engine/ZnClockCommandTarget.h"
#include "foundation/ZnBoundedQueue.h"
#include "foundation/ZnBassTables.h"
#include "riffbox/ZnFileExporter.h"
#include "tab/ZnTabBendModule.h"
#include "tab/ZnTabEngineLink.h"
#include "tab/ZnTabNoteModule.h"
#include "tab/ZnTabSong.h"
#include "tab/ZnTabTremoloPickingModule.h"
#include "tab/ZnTabTrillModule.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZnParameterList;
class ZnRiffbox;
namespace juce { class MidiMessageSequence; }

/** The tab player: plays the selected four-string track of a loaded Guitar
    Pro song beat by beat on the instrument, as a clock of the instrument's
    clock list, in time with the host; follows the host transport; exports
    the track as a standard MIDI file and converts measures to a riff.

    Clock fields: interval is the tempo ratio (1 with "T-Sync Toggle" on,
    else host tempo / song tempo), the increment is the parameter list's
    quarter notes per engine frame, stepCount the elapsed tab time in tab
    quarter notes and stepOffset the swing offset of the next beat.

    Threads. The song, the track and the play position belong to the holder
    of the instrument's clock gate (ZnClockGate): the audio thread in its
    block, or another thread while no block runs. tick, onHit, turnOn,
    turnOff, the transport messages and the host following run on the
    holder. setPlay, setSync, selectTrack, jumpToBeat and restorePosition
    may be called from any thread: the holder acts at once, any other thread
    hands the change over to the next block. load builds the whole new song
    aside and hands it over in a box holding a shared reference; the holder
    only swaps references, and the box comes back with the replaced song's
    reference through a return queue, dropped by a loading thread (at the
    next load, or with the player), never by the audio thread. The loading
    side also keeps, per installed song, one record per track (the song's
    reference, the track and its index); the holder publishes the record of
    the selected track in one atomic pointer, so readers on other threads
    (shareShown, getSong, getTrack) take the song and its track together
    and keep them under a reference of their own. A record leaves only on a
    loading thread, once it is no longer published and no reader is inside
    (a lock-free count), so reading never blocks. isPlaying, getCursor and
    the published position are atomics. The MIDI export and
    the riff conversion read the song on the message thread. Nothing on the
    audio thread allocates: modules come from fixed pools and note copies
    reuse reserved storage. */
class ZnTabPlayer : public ZnClock, public ZnFileExporter, private ZnClockCommandTarget
{
public:
    static constexpr int numStrings = 4;
    static constexpr int highestFret = 22;
    static_assert (ZnTabSong::maxCapo == highestFret, "the readers' capo ends at the neck's last fret");
    static constexpr int keySwitchVelocity = 80;
    static constexpr int maxHeldNotes = 8;          // let-ring copies per string
    static constexpr int noteModulePool = 64;
    static constexpr int trillModulePool = 16;
    static constexpr int tremoloModulePool = 16;
    static constexpr int bendModulePool = 16;
    static constexpr int maxModules = noteModulePool + trillModulePool + tremoloModulePool + bendModulePool;
    /** The largest tab file opened: a ".gp" archive may carry other entries
        beside its score, of which only the score is unpacked. The binary and
        ".gpx" readers take far less (ZnGPVersion::maxFileBytes,
        ZnGPXReader::maxFileBytes). */
    static constexpr int64_t maxFileBytes = 64 * 1024 * 1024;
    static constexpr int guiFlagBeatChanged = 10;
    static constexpr double modulesLead = 1.0e-9;   // quarter notes, far below one frame
    /** The closest two beats are struck, in seconds: a 64th note at the
        highest tempo (ZnTabSong::maxTempo), the riff player's finest step
        too. No bass line attacks faster (some 266 notes a second), and the
        ear hears attacks this close as one. A beat that begins sooner
        after the beat struck before it, within the same measure, is not
        struck: its time passes and that beat's notes ring on through it. */
    static constexpr double minStrikeSeconds = 60.0 / ZnTabSong::maxTempo / 16.0;
    static constexpr auto& openStringNotes = ZnBassTables::openStringNotes;   // by string index

    // Parameter ids read or written by the player.
    enum ParamId
    {
        pPitchBend = 19, pVibrato = 20, pSync = 40, pLoop = 41, pVelProp = 42, pVelHum = 43, pSwing = 44,
        pDuration = 45, pTuner0 = 308, pPlayMode = 314, pAutoLegato = 315, pBendRange = 316, pRiffPlay = 336,
        pTabPlay = 337, pPlayback = 338, pTrack = 339
    };

    /** link and parameters must outlive the player; riffbox (for the riff
        conversion) may be null. Message thread. */
    ZnTabPlayer (ZnTabEngineLink& link, ZnParameterList& parameters, ZnRiffbox* riffbox);
    ~ZnTabPlayer() override;

    //==========================================================================
    // Clock (holder of the clock gate)

    /** Ticks the modules, then the player's own clock. */
    bool tick() override;
    /** A stop is asked for, or a module or the player's own clock may act. */
    bool mayActAtNextTick() const noexcept override;
    /** Passes p to every module, then ZnClock::setPpqStart. */
    void setPpqStart (double p) override;
    /** Starts play from the position (or from the beat that was sounding when
        play stopped); sets "Play Mode", "Auto Legato", "Bend Range" and the
        string tuners for the track. Nothing when already on. */
    void turnOn (double newInterval, double newMultiplier, const double* inc, double newStart,
                 bool fireAtStart, bool deleteWhenDone, bool followsHost) override;
    /** Stops play: ends every sounding tab note (note-offs reach MIDI out),
        releases all voices, clears the modules and restores the settings
        that play changed. Nothing when off. */
    void turnOff() override;
    /** Plays the current beat and advances; true at the end of the song. */
    bool onHit() override;

    /** Moves the play position; restarts the clock at once when it is on.
        False (nothing changed) for a position outside the track. Any thread:
        from a thread that does not hold the clock gate the jump is handed
        over and the answer checks the published track. */
    bool jumpToBeat (int measure, int beat);

    //==========================================================================
    // Beat playing (audio thread)

    /** Velocity through the dynamic table, "T-Vel Prop" and "T-Vel Hum";
        draws one shared random value; 1..127. */
    int humanizeVel (int velocity) noexcept;
    /** Plays one note of the current beat (also the tremolo picking). */
    void simpleNoteOn (const ZnTabNote& note);
    /** Ends what the previous beat left sounding. */
    void beatOff();

    /** Sends an engine message on the control road (control module, MIDI
        out, voices) and keeps the record of sounding tab notes. */
    void sendCtrl (int type, int string, int fret, int velocity, int articulation = -1);
    /** Sends a MIDI note-on (0x90) or note-off (0x80) on the key-switch road. */
    void sendMidi (uint8_t status, int note, int velocity);

    //==========================================================================
    // Parameter dispatch (any thread; see the class comment)

    /** "T-Play Toggle": on starts from the current block's host position
        (only when off and a song is loaded; riff play stops first), off
        stops. Returns the player's on flag, which the parameter takes;
        handed over from another thread, the flag it will have, and the
        holder sets the parameter again should play turn out otherwise. */
    bool setPlay (bool on);
    /** "T-Sync Toggle": re-times the clock; the next beat comes one tab
        quarter (plus swing) times the new ratio after the change. */
    void setSync (bool on);
    /** "T-Track Index": selects track n when it is playable; returns the
        selected track index, which the parameter takes (handed over: as
        setPlay). */
    int selectTrack (int n);
    /** The tempo ratio: 1 with sync, else host tempo / the tempo the song
        plays at (ZnTabSong::playedTempo: 120 when there is no song or its
        tempo is not positive, at most ZnTabSong::maxTempo whatever made the
        song). */
    double tempoRatio (bool sync) const noexcept;

    //==========================================================================
    // Transport (audio thread in its block, outside the clock walk)

    /** Acts on a tab transport message (codes 18..26) drained from the
        controller's queue; other codes and messages without a song do nothing. */
    void processTransportMessage (const ZnCtrlMsg& message);

    /** The tab's share of the audio callback's transport step, called before
        the parameter list's host playing flag and host position are updated:
        a backward jump while following stops the tab; a host stop stops it
        and, without following, rewinds it. Returns true when the host has
        just stopped (the caller then stops riff play and resets the instrument). */
    bool followHostTransport (bool hostPlaysNow, double position);

    /** Host position following, once per block after the transport step:
        with "T-Playback Toggle" on, tab play off and a song loaded, finds the
        first measure or beat boundary within 0.005 measure of the position
        or crossed during the block (blockQuarterNotes long), jumps there and,
        while the host plays, starts play so that the first beat fires on the
        boundary's frame. */
    void detectPlayback (int numerator, int denominator, double position, double blockQuarterNotes);

    //==========================================================================
    // Loading (message thread or state-restore thread; never audio)

    /** Reads a Guitar Pro 3/4/5, ".gpx" or ".gp" file (whole, through one
        descriptor, refused past maxFileBytes however it grows while read)
        and installs it when it has a playable track: true then. A failed
        load changes nothing; so does a hand-over that finds the clock gate's
        queue full (false). */
    bool load (const juce::String& path);
    /** The same from file bytes already in memory; extension selects ".gpx"
        and ".gp" (case-sensitive), anything else is a binary file. */
    bool loadFromMemory (const void* data, size_t size, const juce::String& fileName);

    /** Installs a song already read, its track `playable` selected (the
        caller checked that it is playable): the end of a successful load.
        fileName gives an untitled song its title. Each beat keeps the first
        note it lists on each string of its track (keepOneNotePerString).
        False when the hand-over queue was full (nothing changed). Never the
        audio thread. */
    bool install (std::unique_ptr<ZnTabSong> newSong, int playable, const juce::String& fileName);

    /** In every voice of every beat, keeps the first note on each string
        of the beat's track and drops the notes that repeat a string or lie
        on a string the track lacks: the readers make no others, and a beat
        then costs the player what it sounds, whatever a built song lists. */
    static void keepOneNotePerString (ZnTabSong& song);

    /** Reads the bytes into a new song and returns the index of its first
        playable track, or -1 (song then undefined). Throws nothing. */
    static int readSong (const void* data, size_t size, const juce::String& extension, ZnTabSong& song);
    /** The first playable four-string track of song, or -1. */
    static int findPlayableTrack (const ZnTabSong& song);
    static bool isPlayable (const ZnTabTrack& track) noexcept;

    //==========================================================================
    // MIDI export and riff conversion (message thread)

    inline static const juce::String exportFolderName { "Temp Mid Tab" };
    static constexpr int exportTicksPerQuarter = 480;

    /** Writes the selected track as a standard MIDI file into "Temp Mid Tab"
        of the maker folder; the path, or empty when there is nothing to
        export or the write failed. */
    juce::String generateFile() override;
    juce::String generateFileIn (const juce::File& makerFolder);
    /** The export events (times in 480-per-quarter ticks); false when there
        is no song, no measure or no event. Draws shared random values. */
    bool buildExportTrack (juce::MidiMessageSequence& track);
    /** The sanitised export file name of a song title (leading character
        dropped): never a path, never empty apart from ".mid". */
    static juce::String exportFileName (const juce::String& title);

    /** Replaces the notes of the riff player's edited riff with the track
        from the current measure onwards (at most 64 measures) and records
        one history entry. Nothing but emptying the riff when the current
        measure is outside the track. */
    void convertMeasuresToRiff();

    //==========================================================================
    // Read-only helpers

    /** Beat length in tab quarter notes (first voice, dots, tuplet, triplet feel). */
    static double beatLength (const ZnTabBeat& beat) noexcept;
    /** Tab ticks of the first voice without the triplet feel; 0 when invalid. */
    static int beatTicks (const ZnTabBeat& beat) noexcept;
    static int dynamicVelocity (int velocity) noexcept;
    /** The beat after (measure, beat) in track order, or null. */
    const ZnTabBeat* nextBeatInTrack (int measure, int beat) const noexcept;

    /** What the holder last published: the installed song under a
        reference of the reader's own, the selected track in it and its
        index, from one install (null song and track without one). */
    struct Shown
    {
        std::shared_ptr<const ZnTabSong> song;
        const ZnTabTrack* track = nullptr;   // in song
        int trackIndex = -1;
    };
    /** One published record, taken whole. Never the audio thread (the last
        reference a reader drops frees the song). Never blocks. */
    Shown shareShown() const;
    /** The installed song and its selected track, each under a reference
        that keeps the song alive (both from one shareShown). Not the audio
        thread; the holder uses song and track. */
    std::shared_ptr<const ZnTabSong> getSong() const { return shareShown().song; }
    std::shared_ptr<const ZnTabTrack> getTrack() const;
    /** The selected track index and the play position (measure and beat of
        the next beat), as the holder last published them. Any thread. */
    int getTrackIndex() const noexcept { return publishedTrackIndex.load (std::memory_order_relaxed); }
    int getPlayMeasure() const noexcept { return publishedMeasure.load (std::memory_order_relaxed); }
    int getPlayBeat() const noexcept { return publishedBeat.load (std::memory_order_relaxed); }
    /** True while tab play is on (any thread). */
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    /** Replaced songs waiting to be freed by a loading thread (any thread). */
    size_t getRetiredSongCount() const noexcept { return retiredSongs.size(); }
    /** Frees the replaced songs the holder gave back. Never the audio thread. */
    void freeRetiredSongs();
    int getModuleCount() const noexcept { return moduleCount; }
    int getDroppedModules() const noexcept { return droppedModules.load(); }

    //==========================================================================
    // The tab page's readers (message thread)

    /** The beat the page highlights, published with flag 10 in one atomic
        word: while positioned (after a jump, a start or a rewind, before
        that beat sounds) the current beat, else the beat sounding now.
        measure and beat are -1 when there is none. Any thread. */
    struct Cursor { int measure = -1; int beat = -1; bool positioned = false; };
    Cursor getCursor() const noexcept;

    /** The installed song under a reference of the caller's own, which keeps
        it valid through any later load (shareShown's song). The player never
        drops the last reference of a song on the audio thread. Not the
        audio thread. Null without a song. */
    std::shared_ptr<const ZnTabSong> shareSong() const { return shareShown().song; }
    /** Counts installed songs: a reader retakes its reference when this
        changed. Any thread. */
    uint32_t getSongGeneration() const noexcept;

    /** What a reload keeps of the position: the track, the measure (the
        current one while positioned, else the last one played) and the
        repeat and alternate-ending counters, as the holder published them.
        Any thread. */
    struct ReloadMark { int track = 0; int measure = -1; int repeatCount = -1; int alternateCount = -1; };
    ReloadMark getReloadMark() const noexcept;
    /** After a reload: puts the position on beat 0 of mark's measure with its
        counters when that measure exists in the selected track and has
        beats, else on the first measure with beats. Handed to the holder of
        the clock gate and applied at a block start; false when the hand-over
        queue was full. Message thread, while the tab is stopped. */
    bool restorePosition (const ReloadMark& mark);

    //==========================================================================
    // State (the clock gate's holder; see the class comment)

    /** The holder's reference to the installed song. The holder only swaps
        it with an install's box, so it never drops a song's last reference. */
    std::shared_ptr<ZnTabSong> song;
    int trackIndex = 0;
    const ZnTabTrack* track = nullptr;
    int measureIndex = -1;
    int beatIndex = -1;
    int lastMeasureIndex = -1;
    int lastBeatIndex = -1;
    const ZnTabBeat* currentBeat = nullptr;
    const ZnTabBeat* lastBeat = nullptr;
    bool positioned = false;
    int repeatCount = -1;
    int alternateCount = -1;
    std::array<ZnTabNoteEffect, numStrings> lastNoteEffects;
    std::array<std::array<ZnTabNote, maxHeldNotes>, numStrings> heldNotes;
    std::array<int, numStrings> heldCount {};
    const bool fourString = true;
    int exportNoteBase = 103;

    /** Export settings, owned by the parameter list (the owner links them):
        per-string 0-based channels in channel mode (numStrings entries,
        index 0 = string 4, the lowest), else string-force key switches on
        channel 1. Null: key-switch mode. */
    const bool* exportByChannel = nullptr;
    const std::atomic<int32_t>* exportChannels = nullptr;

private:
    friend class ZnTabNoteModule;
    friend class ZnTabTrillModule;
    friend class ZnTabTremoloPickingModule;
    friend class ZnTabBendModule;

    /** The notes a beat sounds, in the order it lists them: the first on
        each of the strings 1..numStrings. A beat holds one note per string;
        a later note on a string it already sounds, and a note on a string
        the bass lacks, are not played. Found in one pass that stops once
        every string has its note, whatever the beat lists. */
    struct SoundingNotes
    {
        std::array<const ZnTabNote*, numStrings> notes {};
        int count = 0;
        const ZnTabNote* const* begin() const noexcept { return notes.data(); }
        const ZnTabNote* const* end() const noexcept { return notes.data() + count; }
    };
    static SoundingNotes soundingNotes (const ZnTabBeat& beat) noexcept;
    /** True when one of the notes continues the previous note on its string. */
    static bool hasTiedNote (const SoundingNotes& notes) noexcept;

    // Beat playing. playBeat runs the steps below in order; each sends or
    // starts what one step of a beat does, allocates nothing and takes no lock.
    void playBeat (const ZnTabBeat& beat);
    /** Centres "Pitch Bend" and turns "Vibrato" off (an untied, unpositioned beat). */
    void resetBeatControls();
    /** A rest: clears the slide and hammer memory and ends the held notes. */
    void endNotesAtRest();
    /** Ends held notes of the beat's strings unless they lead into it legato;
        holds the beat's let-ring notes. */
    void releaseHeldNotes (const SoundingNotes& notes);
    /** The articulation key switches of an untied beat. */
    void sendBeatKeySwitches (const ZnTabBeat& beat);
    /** Tremolo bar, beat vibrato and the downward slide out; length in tab
        quarter notes. */
    void startBeatEffects (const ZnTabBeat& beat, double length);
    /** Bend, vibrato and upward slide out of one note on a valid string. */
    void startNoteEffects (const ZnTabNote& note, const ZnTabBeat& beat, double length);
    /** The effect sound of a slapped or popped dead-note beat. */
    void sendDeadNoteSound (const ZnTabBeat& beat);
    /** The legato key switches, shortening and attack of each untied note. */
    void playBeatNotes (const ZnTabBeat& beat, const SoundingNotes& notes, double length);
    /** The trill and tremolo-picking modules of a note without slide out. */
    void startRepeatModules (const ZnTabNote& note);
    /** The onset of one note: slide in from above, grace note, or the note;
        slideType 6 for none. */
    void attackNote (const ZnTabNote& note, int slideType);
    /** A note-off for string index s at capo + fret, when that lies on the neck. */
    void sendNoteOff (int s, int fret);
    void releaseHeldAtMeasureStart();
    void clearHeld (int s) noexcept { heldCount[(size_t) s] = 0; }
    void holdNote (int s, const ZnTabNote& note) noexcept;
    void sendKeySwitch (int note, bool withOff);
    void sendEffectSound (int note, int velocity);
    int harmonicPitch (const ZnTabNote& note) const noexcept;
    bool playsByPitch (const ZnTabNote& note) const noexcept;
    void releaseAllSounding();
    int capo() const noexcept { return track != nullptr ? track->capo : 0; }
    /** Where a note of this fret sounds on the neck: capo + fret, summed
        without overflow, or -1 (nothing is sent) for a negative fret or a
        sum outside 0..highestFret. Whatever made the song, every fret the
        player sends goes through here. */
    static constexpr int neckFret (int capo, int fret) noexcept
    {
        const int64_t sum = (int64_t) capo + fret;
        return fret >= 0 && sum >= 0 && sum <= highestFret ? (int) sum : -1;
    }
    int neckFret (int fret) const noexcept { return neckFret (capo(), fret); }
    float param (int id) const;
    void setParam (int id, float value) { link.setParameterFromAudio (id, value); }

    // Modules.
    template <typename Module, size_t N>
    Module* acquire (std::array<Module, N>& pool, const ZnTabNote& note, double step);
    void releaseModule (ZnTabModule* module) noexcept;
    void removeModuleAt (int index) noexcept;
    void clearModules() noexcept;
    void addNoteModule (const ZnTabNote& note, double step, bool on);
    void addBendModule (const ZnTabNote& note, const ZnTabBeat& beat, bool tremoloBar);
    static ZnTabNote defaultNote();
    double stretchFactor (const ZnTabBeat& beat) const noexcept;
    /** The host time of the beat being played (its clock due time). */
    double beatOrigin() const noexcept;

    // Position.
    void advance();
    /** After advancing past a beat of length `played` tab quarters: passes
        over the beats of the measure that begin within minStrikeSeconds of
        its start, adding their lengths to the elapsed tab time. */
    void passBeatsWithinStrike (double played);
    void placeOn (int measure, int beat);
    void raiseBeatChanged();
    double swingOffset();
    bool hasBeats (int measure) const noexcept;
    int firstMeasureWithBeats() const noexcept;

    // MIDI export. buildExportTrack runs exportBeat on each beat in track
    // order, then exportEnd; each step writes one part of a beat's events.
    struct ExportPass;   // the running state of one export
    struct ExportBeat;   // what the steps read of the beat being written
    void exportBeat (ExportPass& pass, const ExportBeat& beat, bool endsMeasure);
    /** A rest: ends the held notes; pedal up after a stroke or at the start. */
    static void exportRest (ExportPass& pass);
    /** Sustain pedal down for a stroke, up where a stroke or tie ended. */
    static void exportPedal (ExportPass& pass, const ExportBeat& beat);
    /** The slap or pop effect note of a dead-note beat. */
    static void exportDeadNoteSound (ExportPass& pass, const ExportBeat& beat);
    /** The articulation key switch of an untied beat, when it changes or waits. */
    static void exportKeySwitch (ExportPass& pass, const ExportBeat& beat);
    /** The slide-out key switch at half the beat. */
    static void exportSlideOut (ExportPass& pass, const ExportBeat& beat);
    /** The tremolo-bar pitch-bend curve, linear between its points. */
    static void exportTremoloBar (ExportPass& pass, const ExportBeat& beat);
    /** Modulation for a beat vibrato. */
    static void exportBeatVibrato (ExportPass& pass, const ExportBeat& beat);
    /** The note-ons in string order (reversed for a down stroke). */
    void exportNotes (ExportPass& pass, const ExportBeat& beat);
    /** One note-on (with its string key switch in key-switch mode), its
        vibrato and bend; i is its place in the stroke of count notes. */
    void exportNote (ExportPass& pass, const ExportBeat& beat, const ZnTabNote& note, int i, int count);
    /** The beat's end in ticks, with swing; draws one shared random value. */
    static double exportBeatEnd (ExportPass& pass, const ExportBeat& beat);
    /** The note-offs at end (ticks); let-ring notes are held instead. */
    void exportNoteOffs (ExportPass& pass, const ExportBeat& beat, double end);
    /** Ends the held notes and a stroke's pedal at the last beat of a measure. */
    static void exportMeasureEnd (ExportPass& pass, const ExportBeat& beat, double end);
    /** Ends every note still open after the last beat. */
    static void exportEnd (ExportPass& pass);
    /** The 1-based MIDI channel of a string (always 1 in key-switch mode). */
    int exportChannel (const ExportPass& pass, int string) const;
    /** The exported pitch of a note: fret, tuning and capo (limited to 0..127),
        or a natural harmonic's pitch. */
    int exportPitch (const ExportPass& pass, const ExportBeat& beat, const ZnTabNote& note) const;
    /** True for a note the export leaves out, as the player sends nothing
        for it: a natural harmonic outside the playable pitches 52..79, any
        other note whose capo + fret lies off the neck (neckFret). */
    bool skipsNote (const ExportPass& pass, const ExportBeat& beat, const ZnTabNote& note) const;

    // What other threads hand over to the holder of the clock gate.
    enum CommandCode { installCode = 1, selectTrackCode, setSyncCode, setPlayCode, jumpCode, restoreCode };
    using SongBox = std::shared_ptr<ZnTabSong>;
    /** An installed song's published records, one per track; made and freed
        by loading threads, read by the holder and the readers. */
    struct Installed
    {
        std::vector<Shown> byTrack;
        /** Per track, the beat boundaries the host following matches: the
            boundaries after beats 0 .. n-2 of measure m, as fractions of the
            tab measure summed in beat order, lie at
            ends[firstOfMeasure[m] .. firstOfMeasure[m + 1]). Found once on
            the loading thread, so that a block looks the host position up
            instead of walking the bar under it. */
        struct Boundaries
        {
            std::vector<size_t> firstOfMeasure;
            std::vector<double> ends;
        };
        std::vector<Boundaries> boundaries;
    };
    static Installed::Boundaries findBoundaries (const ZnTabSong& song, const ZnTabTrack& track);
    /** The holder's boundaries of the selected track, or null when the song
        did not come through install. */
    const Installed::Boundaries* selectedBoundaries() const noexcept;
    /** What an install hands to the holder and gets back: the holder swaps
        both with its own, so the box returns the replaced song's. */
    struct InstallBox
    {
        SongBox song;
        const Installed* installed = nullptr;
    };
    /** Counts a reader in while it reads the published record: a record is
        freed only while nobody is counted. Any thread, lock-free. */
    class ReadScope
    {
    public:
        explicit ReadScope (const ZnTabPlayer& p) noexcept;
        ~ReadScope();
        const Shown* shown() const noexcept { return record; }
    private:
        const ZnTabPlayer& player;
        const Shown* record;
        JUCE_DECLARE_NON_COPYABLE (ReadScope)
    };
    void applyClockCommand (const ZnClockCommand& command) override;
    bool handOver (int code, int a, int b = 0, void* object = nullptr, int c = 0);
    void installNow (InstallBox* incoming, int playable);
    void restoreNow (int measure, int repeats, int alternates);
    bool setPlayNow (bool on);
    void setSyncNow (bool on);
    int selectTrackNow (int n);
    bool jumpNow (int measure, int beat);
    /** Whether (measure, beat) lies in track (any thread; track may be null). */
    static bool holdsBeat (const ZnTabTrack* track, int measure, int beat) noexcept;
    void publishTrack() noexcept;
    /** Publishes the cursor and the reload mark (the holder). */
    void publishPosition() noexcept;
    /** Drops the references that came back from the holder and frees the
        records no reader can still see; retireLock held. */
    void freeRetiredLocked();

    ZnTabEngineLink& link;
    ZnParameterList& parameters;
    ZnRiffbox* riffbox;

    std::array<ZnTabNoteModule, noteModulePool> notePool;
    std::array<ZnTabTrillModule, trillModulePool> trillPool;
    std::array<ZnTabTremoloPickingModule, tremoloModulePool> tremoloPool;
    std::array<ZnTabBendModule, bendModulePool> bendPool;
    std::array<ZnTabModule*, maxModules> modules {};
    int moduleCount = 0;
    std::atomic<int> droppedModules { 0 };

    // Tab notes that sound now, so that a stop ends every one of them.
    std::array<std::bitset<highestFret + 1>, numStrings> soundingFrets;
    std::bitset<128> soundingPitches;

    // A song swap while playing: the audio thread stops play at its next tick.
    std::atomic<bool> stopRequested { false };

    // What readers on other threads see (written by the holder).
    std::atomic<const Shown*> published { nullptr };   // in installed's byTrack
    mutable std::atomic<int> readersInside { 0 };
    std::atomic<int> publishedTrackIndex { 0 };
    std::atomic<int> publishedMeasure { -1 };
    std::atomic<int> publishedBeat { -1 };
    std::atomic<bool> playing { false };
    std::atomic<uint64_t> publishedCursor { 0 };     // see getCursor's packing in ZnTabPlayerShare.cpp
    std::atomic<uint32_t> songGeneration { 0 };
    // The reload mark, a sequence lock: odd while the holder writes.
    std::atomic<uint32_t> markSequence { 0 };
    std::atomic<int> markTrack { 0 }, markMeasure { -1 }, markRepeats { -1 }, markAlternates { -1 };

    // The boxes of installs the holder applied, each with the reference of
    // the song it replaced, for a loading thread to drop. At most one per
    // queued install, so it never fills.
    ZnBoundedQueue<InstallBox*, ZnClockGate::queueCapacity + 2> retiredSongs;
    // The holder's records (those of song).
    const Installed* installed = nullptr;
    // The records of every song handed over and not yet given back, and of
    // songs given back that a reader may still be reading; guarded by
    // retireLock.
    std::vector<std::unique_ptr<Installed>> installedSongs;
    std::vector<std::unique_ptr<Installed>> unpublishedSongs;
    // The loaders' lock: loading threads among themselves; never the holder
    // and never a reader.
    mutable std::mutex retireLock;
    // A start found inside a block by detectPlayback: the clock starts there.
    double pendingStart = -1.0;
    bool hasPendingStart = false;

    JUCE_DECLARE_NON_COPYABLE (ZnTabPlayer)
};

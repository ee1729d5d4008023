#pragma once

#include "engine/ZnClock.h"
#include "engine/ZnClockCommandTarget.h"
#include "riffbox/ZnFileExporter.h"
#include "riffbox/ZnRiff.h"
#include "riffbox/ZnRiffBendClock.h"
#include "riffbox/ZnRiffDelayClock.h"
#include "riffbox/ZnRiffEngineLink.h"
#include "riffbox/ZnRiffFifo.h"
#include "riffbox/ZnRiffVibratoClock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace juce { class MidiMessageSequence; }

/** The riff sequencer: a clock of the instrument that plays the playing riff
    (the newest snapshot of the edited riff) step by step on the audio thread,
    through the same road as played notes. It also carries the step timing,
    the snapshot queue, the undo history and the note-editing primitives.

    Threads: onHit, turnOn, turnOff, checkAndUpdateRiff and the delayed
    clocks run on the holder of the instrument's clock gate (the audio
    thread in its block, or another thread while no block runs); other
    threads hand play starts and re-timing over as commands (startCommand,
    retimeCommand) that the holder applies. The edited riff, the history and the editing operations
    belong to the message thread. The settings written by the parameter
    dispatch are atomics. Abstract: the instrument's subclass supplies key
    switches and FX sound notes. The MIDI export, the MIDI import and the
    dice belong to the message thread too. */
class ZnRiffbox : public ZnClock, public ZnFileExporter, public ZnClockCommandTarget
{
public:
    static constexpr int numStrings = 4;
    static constexpr int highestFret = 22;
    static constexpr int keySwitchVelocity = 80;
    // Key switches the player sends (and the export writes) before notes.
    static constexpr int sustainKeySwitch = 24;
    static constexpr int slideOutKeySwitch = 27;
    static constexpr int legatoSlideKeySwitch = 28;
    static constexpr int hammerOnKeySwitch = 29;
    static constexpr int delayPoolSize = 256;
    static constexpr int autoLegatoParamId = 315;   // "Auto Legato"
    static constexpr int guiFlagRiffStep = 6;
    static constexpr int guiFlagRiffChanged = 7;
    static constexpr int firstStepDelayFrames = 10;

    /** link must outlive the riffbox; openStringNotes points at the control
        module's 4 open-string MIDI notes (lowest string first). */
    ZnRiffbox (ZnRiffEngineLink& link, const int* openStringNotes);
    ~ZnRiffbox() override;

    //==============================================================================
    // Playback (holder of the clock gate)

    /** Arms the riff clock; starts at the play start step, ten frames after
        this call; turns "Auto Legato" off (the riff supplies its own). */
    void turnOn (double newInterval, double newMultiplier, const double* newIncrement, double newStart,
                 bool fireAtStart, bool newAutoDelete, bool newFollowHost) override;
    /** Stops play: ends vibrato, releases every voice fast, sends key switch
        24 and raises GUI flag 6. Only acts while on. */
    void turnOff() override;
    /** Plays one step; always false, so the instrument keeps the clock. */
    bool onHit() override;

    /** Takes the newest pending snapshot as the playing riff and releases the
        older ones; nothing when none waits. The control module calls it at
        the start of every engine chunk. Returns true when it changed. */
    virtual bool checkAndUpdateRiff() noexcept;

    /** True while the riff clock is on (any thread). */
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    /** The step played last (0..total steps - 1), published before GUI flag
        6 is raised; -1 before the first step. Any thread. */
    int getPlayedStep() const noexcept { return playedStep.load (std::memory_order_acquire); }

    //==============================================================================
    // Instrument hooks

    /** MIDI note of an open string (lane 0 the lowest), tuners included. */
    int getOpenStringNote (int lane) const noexcept;

    /** Key-switch note of a riff articulation, or -1 for none. */
    virtual int getArticulationKeyswitch (int articulation, bool first, bool keep) = 0;
    /** MIDI note of an FX sound 0..12. */
    virtual int getFxNote (int sound) = 0;
    /** MIDI note of a natural harmonic at fret on string list (0 lowest). */
    virtual int getHarmonicNote (int list, int fret, int velocity);
    /** FX sound of a newly added FX note. */
    virtual int getDefaultFxArticulation() const = 0;
    /** Short name of a riff articulation ("NH" marks natural harmonics);
        empty when the instrument has none. */
    virtual juce::String getArticulationAcronym (int articulation) const;

    //==============================================================================
    // Timing (the editing thread; the clock part through the clock gate)

    /** Stores the signature, recomputes steps per measure, total steps (from
        the edited riff's measures, limited to 1..64), ticks per step and
        multiplier, and rewinds the clock (position and start 0, count 1). */
    void setTimeSignature (int index);
    /** Stores the quantize index and recomputes ticks per step and multiplier. */
    void setQuantize (int index);
    /** Takes time signature and quantize from the edited riff, rewinds, and
        sets the step length factor (the "R-Sync Toggle" dispatch): applies
        retimeCommand at once. Only while the caller holds the clock gate
        or nothing renders. */
    void retime (bool sync, double hostTempo);
    /** The re-timing of retime as a command for the holder of the clock
        gate, with the edited riff's timing read now (editing thread). */
    ZnClockCommand retimeCommand (bool sync, double hostTempo) const noexcept;
    /** A command for the holder: arms play (turnOn) with the step length
        factor from the host position, reading `increment` (quarter notes
        per engine frame) while it plays. The caller hands the clock to the
        list next, through the same gate. */
    ZnClockCommand startCommand (double factor, const double* increment, double hostPosition) noexcept;
    /** Applies a command made by retimeCommand or startCommand. */
    void applyClockCommand (const ZnClockCommand& command) override;
    /** 1 with sync, else host tempo / riff tempo (riff tempo limited to a
        positive range; 120 without an edited riff). */
    double stepLengthFactor (bool sync, double hostTempo) const noexcept;

    int getTimeSignature() const noexcept { return timeSignature.load(); }
    int getQuantize() const noexcept { return quantize.load(); }
    int getTicksPerStep() const noexcept { return ticksPerStep.load(); }
    int getStepsPerMeasure() const noexcept { return stepsPerMeasure.load(); }
    int getTotalSteps() const noexcept { return totalSteps.load(); }

    //==============================================================================
    // Edited riff, snapshots and history (message thread)

    /** Links the edited riff (the parameter list's current riff) and takes
        its timing. Call holding the riff's owner (ZnRiffReplacement::lock()). */
    void setEditedRiff (ZnRiff* riff) noexcept
    {
        if (editedRiff != riff)   // linked once; a later swap keeps the pointer
            editedRiff = riff;
        publishRiffTiming();
    }
    /** Copies the edited riff's measures, time signature, quantize and tempo
        to where the re-timing and the start of play read them on any thread
        (an audio thread among them). Call holding the riff's owner. */
    void publishRiffTiming() const noexcept;
    ZnRiff* getEditedRiff() const noexcept { return editedRiff; }

    /** Posts a copy of the edited riff to the audio thread; false when the
        queue was full (the riff is then marked for repostIfRefused). */
    bool notifyRiffChanged();
    /** Posts the edited riff again when the last post was refused; true when
        it was posted now. The editor calls it at every GUI poll. */
    bool repostIfRefused();
    /** Re-stamps lane indices, marks the riff saved, restarts the history
        with one entry and, with post, posts it. */
    void riffInital (bool post);
    /** Records an edit: marks the riff unsaved, stores a copy after the
        history index (dropping any redo entries) and posts it. */
    void riffModified();
    /** Step back / forward in the history, assign the entry to the edited
        riff and post it; false (nothing changed) at either end. */
    bool undo();
    bool redo();

    int getHistoryIndex() const noexcept { return historyIndex; }
    int getHistorySize() const noexcept { return (int) history.size(); }
    const ZnRiff& getHistoryEntry (int index) const { return history[(size_t) index]; }
    const ZnRiffFifo& getFifo() const noexcept { return fifo; }

    //==============================================================================
    // Note editing (message thread)

    /** Inserts a one-step note at step into lane (0..3 string, 4 FX, 5 strum)
        after every note beginning at or before step; returns it, or nullptr
        for another lane. Valid until the note is removed or the riff is
        assigned. Does not record history. */
    ZnRiffNote* addNote (int step, int lane, int fret, int velocity);
    /** Removes the first note of lane covering step. While playing, its sound
        is ended through the controller's queue. A strum note with withStrings
        also removes the string notes covering step. */
    void removeNote (int step, int lane, bool withStrings);

    /** Copy of the first note of list (0..3 strings, 4 FX, 5 strum) covering
        step in riff, with true; else a default note with false. */
    static std::pair<bool, ZnRiffNote> findNote (const ZnRiff& riff, int step, int list);

    //==============================================================================
    // MIDI export (message thread)

    static constexpr int exportTicksPerQuarter = 480;
    static constexpr int exportBaseNote = 103;
    static constexpr int exportKeySwitchVelocity = 30;
    inline static const juce::String exportFolderName { "Temp Mid Riff" };

    /** Writes the edited riff as a standard MIDI file (format 1, one track,
        480 ticks per quarter note) into "Temp Mid Riff" in the maker folder,
        through a temporary file in that folder, and returns its path; empty
        when the riff has no step or no note, or when writing failed. */
    juce::String generateFile() override;
    /** The same into the "Temp Mid Riff" folder of another maker folder. */
    juce::String generateFileIn (const juce::File& makerFolder);
    /** The export events of the edited riff (times in riff ticks); false
        and an empty track when there is nothing to export. Advances the
        shared random generator. */
    bool buildExportTrack (juce::MidiMessageSequence& track);
    /** Appends one string note's events (string-force key switch, note-on,
        note-off) to track; times in riff ticks. */
    void exportNoteMidi (juce::MidiMessageSequence& track, ZnRiffNote& note, int string, double keySwitchTime,
                         double noteOnTime, double spread, double offOffset, bool strum);

    std::atomic<int> midiExportMode { 1 };         // 0 per-string channels, 1 string-force key switches
    std::atomic<bool> exportStringNotes { true };  // "riffDoesExportStrF"
    std::atomic<bool> exportHumanise { true };     // "riffDoesExportHum"
    /** The per-string MIDI channel table (0-based, 4 entries) used in channel
        mode; it must outlive the riffbox. Without one every string uses
        channel 1. */
    void setStringChannelTable (const std::atomic<int>* table) noexcept { stringChannels = table; }

    //==============================================================================
    // MIDI import (message thread)

    static constexpr int64_t maxImportFileBytes = 2 * 1024 * 1024;

    /** Reads a standard MIDI file into the edited riff at startMeasure
        (0..63): the busiest track's notes on the current step grid, string
        and fret from playingPosition, FX sound notes to the FX list, the
        riff grown by whole measures up to 64. The new riff is built aside:
        on any failure (unreadable, too large, malformed, division 0 or SMPTE
        time) the edited riff is untouched and false is returned. Adds no
        history entry and posts nothing: callers follow with riffInital. */
    bool convertMidiToRiff (const juce::String& path, int startMeasure, bool strumLane, int playingPosition,
                            bool unused = false);
    /** The same from the bytes of a file. */
    bool convertMidiDataToRiff (const void* data, size_t size, int startMeasure, int playingPosition);

    //==============================================================================
    // Dice (message thread unless stated)

    static constexpr int numDiceStyles = 5;   // "Default", "Blues", "Funk", "Metal", "Pop"
    static constexpr int numDiceOffsets = 25; // -5 .. +19 semitones from the tonic
    static constexpr int diceRandomNumber = 17;
    static constexpr int userScaleId = 121;
    static constexpr int initialScalePreset = 48;
    static const int diceStepWeights_[numDiceStyles][11][32];
    static const int diceNoteWeights_[numDiceStyles][numDiceOffsets];
    static const int diceCountWeights_[16];
    static const int diceFirstLengthWeights_[4];

    /** Replaces the edited riff's notes by one random measure repeated over
        every measure, records one history entry and restarts play when the
        riff plays. */
    void dice();
    /** Moves the dice scale to key k (0..11), rotating its flags; nothing
        when k is the current key. Any thread, lock-free. */
    void setDiceScaleKey (int k);
    /** The scale preset combo: item ids 1..120 copy preset id - 1 in the
        current key; any other id only sets the scale id to id - 1. */
    void chooseScalePreset (int itemId);
    /** The scale view: sets or clears one pitch class, keeps the key's flag
        set and marks the scale as the user's. */
    void editDiceScaleFlag (int pitchClass, bool on);
    /** The scale recording: flags (bit k = pitch class k), key and the user
        scale id in one store. Audio thread, real-time safe. */
    void recordDiceScale (uint16_t flags, int key) noexcept;

    uint16_t getDiceScaleFlags() const noexcept { return uint16_t (diceScaleState.load() & 0xfffu); }
    int getDiceKey() const noexcept { return int ((diceScaleState.load() >> 12) & 0xfu); }
    int getDiceScaleId() const noexcept { return int ((diceScaleState.load() >> 16) & 0xffu); }
    /** The preset name of the scale id, "User" otherwise. */
    juce::String getDiceScaleName() const;

    /** Copies the note of list covering step to the same list at offset +
        its begin (every attribute), limited to the riff's steps. */
    void copyNoteOnString (int step, int list, int offset);
    /** Cuts the notes of list that cross the borders of measure m: with
        clearBorders they keep their parts outside m, else inside m. */
    void cutInterMeasureNote (int m, int list, bool clearBorders);

    std::atomic<int> diceNumber { 6 };            // 1..16 notes per 16 steps, 17 "Random"
    std::atomic<int> diceStyle { 0 };             // "R-Dice Style" 0..4
    std::atomic<int> diceVelocityVariation { 30 };// 5 x "R-Dice Vel Var"

    //==============================================================================
    // Settings written by the parameter dispatch (any thread)

    std::atomic<int> swing { 0 };                 // "R-Swing" 0..100
    std::atomic<int> velocityHumanisation { 0 };  // "R-Vel Hum" 0..50
    std::atomic<int> velocityProportion { 100 };  // percent, 10 x "R-Vel Prop" + 10
    std::atomic<int> insertVelocity { 70 };       // "R-Insert Vel"
    std::atomic<bool> metronomeOn { false };      // "R-Metronome"
    std::atomic<int> metronomeSound { 0 };        // "R-Metronome Snd", row of metronome sounds
    std::atomic<int> metronomeVelocity { 100 };   // "R-Metronome Vel"
    std::atomic<int> playStartStep { 0 };         // set by the note map

    //==============================================================================
    // Dice panel record capture: the riff editor sets the two flags (message
    // thread); while both are on, the control module records the pitch
    // classes of the sounding notes and the key (recordDiceScale, audio
    // thread) and raises the controller's dice-key flag for the editor.

    std::atomic<bool> dicePanelOpen { false };    // the riff editor shows the dice panel
    std::atomic<bool> diceRecord { true };        // mirror of "R-Dice Record"

    /** Delayed messages that found no free slot (stays 0 in normal play). */
    int getDroppedDelays() const noexcept { return droppedDelays.load(); }

protected:
    /** The FX sound of a metronome sound row. */
    virtual int getMetronomeFxSound (int row) const = 0;

    /** Sends a MIDI note-on/off through the control module (audio thread). */
    void sendMidi (uint8_t status, int note, int velocity);
    void sendKeySwitch (int note);

    ZnRiffEngineLink& link;
    const int* openStrings;

private:
    void playFxNotes (const ZnRiffSnapshot& riff, int pos, int prev, int total);
    void playStringNoteOns (const ZnRiffSnapshot& riff, int pos, std::array<int, numStrings>& startedFret);
    void playStringNoteOffs (const ZnRiffSnapshot& riff, int pos, int prev, int total,
                             const std::array<int, numStrings>& startedFret);
    int humanisedVelocity (int velocity) noexcept;
    ZnRiffDelayClock* acquireDelay() noexcept;
    void armDelay (ZnRiffDelayClock* clock, double delayInterval, bool fireAtStart, bool follow);
    void recomputeTicks();
    void setTiming (int index, int measures);
    enum CommandCode { retimeCode = 1, startCode };
    ZnRiffNote* insertNote (ZnRiff& riff, int step, int lane, int fret, int velocity);
    /** A one-step note of lane (0..3 string, 4 FX, 5 strum) at step, as
        insertNote adds it. */
    ZnRiffNote newNote (int step, int lane, int fret, int velocity) const;
    int diceVelocity() const;

    // MIDI import steps, in the order convertMidiDataToRiff runs them.
    struct MidiImport;   // grid, strings and fretting of one import
    /** The step grid of the current timing (startMeasure's first step) and
        the scale from the track's ticks (division per quarter) to riff ticks. */
    void setImportGrid (MidiImport& grid, const juce::MidiMessageSequence& track, int division,
                        int startMeasure) const;
    /** The instrument's open-string and FX sound notes. */
    void setImportStrings (MidiImport& grid);
    /** The reference note, the base fret from playingPosition and the string
        order the notes are fretted with. */
    static void setImportFretting (MidiImport& grid, const juce::MidiMessageSequence& track, int playingPosition);
    /** Places every note-on of track (offTimes from the note pairing) on the
        grid in riff, growing it by whole measures. */
    void importNotes (ZnRiff& riff, const MidiImport& grid, const juce::MidiMessageSequence& track,
                      const std::vector<double>& offTimes);
    /** Places note n from step begin to last on its string (or the FX list),
        shortening a note it lands on; nothing for a note outside the
        reference note..highest fret. Note-ons come in time order: begin
        never comes before the begin of a note placed earlier. */
    void placeImportedNote (ZnRiff& riff, const MidiImport& grid, int n, int velocity, int begin, int last);

    // Dice steps, in the order dice runs them.
    struct DiceMeasure;  // the first measure being diced
    /** The tonic and its fret for key, and where the drawable range starts. */
    void setDiceTonic (DiceMeasure& measure, int key) const;
    /** The pitch weights of the drawable range and whether the scale meets it. */
    static void setDicePitchRange (DiceMeasure& measure, const int* noteWeights);
    /** Places the tonic on step 0, then count - 1 drawn notes of the scale on
        free steps; a note that cannot be drawn is skipped. */
    void placeDiceNotes (DiceMeasure& measure, int count);
    /** A drawn pitch entry in the scale, or -1 after too many failed draws. */
    static int drawDicePitchEntry (const DiceMeasure& measure);
    /** A drawn free step, or -1 after too many failed draws. */
    static int drawDiceStep (const DiceMeasure& measure);
    /** Drawn lengths reaching at most the next taken step or the measure's end. */
    static void setDiceLengths (DiceMeasure& measure);
    /** Every further measure of the edited riff repeats the first. */
    void repeatFirstMeasure (int perMeasure);
    bool writeExportFile (const juce::MidiMessageSequence& track, const juce::File& target) const;

    std::atomic<int> timeSignature { 0 };
    std::atomic<int> quantize { 0 };
    std::atomic<int> ticksPerStep { 0 };
    std::atomic<int> totalSteps { 0 };
    std::atomic<int> stepsPerMeasure { 0 };
    std::atomic<bool> playing { false };
    std::atomic<int> playedStep { -1 };

    ZnRiffFifo fifo;
    std::shared_ptr<const ZnRiffSnapshot> playingRiff;   // audio thread only
    ZnRiff* editedRiff = nullptr;
    /** The edited riff's timing as last published: any thread reads it. */
    struct RiffTiming
    {
        std::atomic<bool> linked { false };
        std::atomic<int> measures { 1 }, timeSignature { 2 }, quantize { 2 }, tempo { 120 };
    };
    mutable RiffTiming riffTiming;
    /** Publishes the riff's timing when its owner is free at once (or held
        by the caller); otherwise the timing last published stands. Any
        thread, never waits. */
    void refreshRiffTiming() const noexcept;
    std::vector<ZnRiff> history;
    int historyIndex = 0;
    bool snapshotRefused = false;   // message thread

    std::array<bool, numStrings> legatoFlags {};
    bool strumActive = false;

    ZnRiffVibratoClock vibratoClock;
    std::optional<ZnRiffBendClock> bendClock;
    std::array<ZnRiffDelayClock, delayPoolSize> delayPool;
    std::atomic<int> droppedDelays { 0 };

    // The dice scale in one word, so that every reader sees flags, key and
    // id of one moment: bits 0..11 flags (pitch class, 0 = C), 12..15 key,
    // 16..23 scale id.
    std::atomic<uint32_t> diceScaleState { 0 };
    const std::atomic<int>* stringChannels = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ZnRiffbox)
};

#pragma once

#include "engine/ZnClock.h"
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

/** The riff sequencer: a clock of the instrument that plays the playing riff
    (the newest snapshot of the edited riff) step by step on the audio thread,
    through the same road as played notes. It also carries the step timing,
    the snapshot queue, the undo history and the note-editing primitives.

    Threads: onHit, turnOn, turnOff, checkAndUpdateRiff and the delayed
    clocks run on the audio thread (or a thread holding the instrument's
    clock lock). The edited riff, the history and the editing operations
    belong to the message thread. The settings written by the parameter
    dispatch are atomics. Abstract: the instrument's subclass supplies key
    switches and FX sound notes. */
class ZnRiffbox : public ZnClock
{
public:
    static constexpr int numStrings = 4;
    static constexpr int highestFret = 22;
    static constexpr int keySwitchVelocity = 80;
    static constexpr int delayPoolSize = 256;
    static constexpr int autoLegatoParamId = 315;   // "Auto Legato"
    static constexpr int guiFlagRiffStep = 6;
    static constexpr int firstStepDelayFrames = 10;

    /** link must outlive the riffbox; openStringNotes points at the control
        module's 4 open-string MIDI notes (lowest string first). */
    ZnRiffbox (ZnRiffEngineLink& link, const int* openStringNotes);
    ~ZnRiffbox() override;

    //==============================================================================
    // Playback (audio thread, clock lock held)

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

    //==============================================================================
    // Timing (message thread; while the clock may run, under the clock lock)

    /** Stores the signature, recomputes steps per measure, total steps (from
        the edited riff's measures, limited to 1..64), ticks per step and
        multiplier, and rewinds the clock (position and start 0, count 1). */
    void setTimeSignature (int index);
    /** Stores the quantize index and recomputes ticks per step and multiplier. */
    void setQuantize (int index);
    /** Takes time signature and quantize from the edited riff, rewinds, and
        sets the step length factor (the "R-Sync Toggle" dispatch). */
    void retime (bool sync, double hostTempo);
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

    /** Links the edited riff (the parameter list's current riff). */
    void setEditedRiff (ZnRiff* riff) noexcept { editedRiff = riff; }
    ZnRiff* getEditedRiff() const noexcept { return editedRiff; }

    /** Posts a copy of the edited riff to the audio thread; false when the
        queue was full. */
    bool notifyRiffChanged();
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
    // thread); while both are on, the control module writes the pitch classes
    // of the sounding notes, the key and the scale (audio thread) and raises
    // the controller's dice-key flag for the editor to read them.

    std::atomic<bool> dicePanelOpen { false };    // the riff editor shows the dice panel
    std::atomic<bool> diceRecord { false };       // mirror of "R-Dice Record"
    std::atomic<bool> pitchClassMarks[12] {};     // C = 0
    std::atomic<int32_t> diceKey { 0 };           // pitch class 0..11
    std::atomic<int32_t> diceScale { 0 };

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
    void playFxNotes (const ZnRiff& riff, int pos, int prev, int total);
    void playStringNoteOns (const ZnRiff& riff, int pos, std::array<int, numStrings>& startedFret);
    void playStringNoteOffs (const ZnRiff& riff, int pos, int prev, int total,
                             const std::array<int, numStrings>& startedFret);
    int humanisedVelocity (int velocity) noexcept;
    ZnRiffDelayClock* acquireDelay() noexcept;
    void armDelay (ZnRiffDelayClock* clock, double delayInterval, bool fireAtStart, bool follow);
    bool isDueOff (const ZnRiffNote& note, int pos, int prev, int total) const noexcept;
    void recomputeTicks();

    std::atomic<int> timeSignature { 0 };
    std::atomic<int> quantize { 0 };
    std::atomic<int> ticksPerStep { 0 };
    std::atomic<int> totalSteps { 0 };
    std::atomic<int> stepsPerMeasure { 0 };
    std::atomic<bool> playing { false };

    ZnRiffFifo fifo;
    std::shared_ptr<const ZnRiff> playingRiff;   // audio thread only
    ZnRiff* editedRiff = nullptr;
    std::vector<ZnRiff> history;
    int historyIndex = 0;

    std::array<bool, numStrings> legatoFlags {};
    bool strumActive = false;

    ZnRiffVibratoClock vibratoClock;
    std::optional<ZnRiffBendClock> bendClock;
    std::array<ZnRiffDelayClock, delayPoolSize> delayPool;
    std::atomic<int> droppedDelays { 0 };

    JUCE_DECLARE_NON_COPYABLE (ZnRiffbox)
};

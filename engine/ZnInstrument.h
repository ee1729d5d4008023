#pragma once

#include "engine/ZnAudioModule.h"
#include "engine/ZnClockCommandTarget.h"
#include "engine/ZnClockGate.h"
#include "foundation/ZnCtrlMsg.h"
#include "foundation/ZnMidiEvent.h"

#include <array>
#include <span>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

class ZnClock;
class ZnConfigurator;
class ZnControlModule;
class ZnDSHelper;
class ZnFxModuleV1;
class ZnPluginExtAPI;
class ZnSample;
class ZnSamplePool;

/** The root of the sample engine, one per processor: the voice pool, the
    clock list, the MIDI events of the current host block, the MIDI-out
    buffer, six stereo bus buffers, the gains by velocity and the output
    level followers.

    processAudio renders at the engine rate in chunks of at most 512 frames;
    per frame it hands due events to the control module and ticks the
    clocks; the voices are rendered and summed into buses in spans between
    the frames where an event is due or clocks run (each voice's frames of a
    span in one run, the same samples as frame by frame), then the
    configurator's bus frame hooks run frame by frame; per chunk it runs the
    bus and output hooks. Audio thread unless a
    line says otherwise; the render path allocates nothing and never waits.

    The clock list (and the players that live in it) belongs to the holder
    of clockGate: the audio thread from beginBlock to endBlock, another
    thread only while no block runs. addClock, removeClock and reset act at
    once for the holder; from any other thread they are handed over and run
    at the start of the next block. The event list, the clock list and the
    MIDI-out buffer have room reserved at construction; what does not fit is
    dropped and counted. */
class ZnInstrument : private ZnClockCommandTarget
{
public:
    static constexpr int maxComplements = 5;
    static constexpr int maxChunkFrames = 512;
    static constexpr int reservedEvents = 1000;
    static constexpr int reservedClocks = 512;
    /** The room of midiOut: what the VST3 wrapper reserves for the host's
        MIDI buffer (2048 bytes, about 220 short events), so copying a full
        midiOut into it never grows it. */
    static constexpr int reservedMidiOutBytes = 2048;

    /** Level follower of one output channel; `level` is read by meters. */
    struct LevelFollower
    {
        float attack = 0.0f;
        float release = 0.0f;
        std::atomic<float> level { 0.0f };
    };

    /** Builds the engine root and its voices. numComs is clamped to 0..5.
        pool may be null (no sample is ever found); midiOutChannels (four
        entries, 0-based channel per string) may be null. Message thread. */
    explicit ZnInstrument (int outputChannels = 2, bool diskStreaming = false, int bufSize = 8192,
                           ZnSamplePool* pool = nullptr, ZnPluginExtAPI* api = nullptr,
                           const std::atomic<int32_t>* midiOutChannels = nullptr, int numComs = 0);

    /** Stops every voice, frees the auto-delete clocks still listed (other
        clocks are only dropped). */
    virtual ~ZnInstrument();

    /** Appends an armed clock at the end of the clock list; a clock that
        finds the list full is dropped (counted, never ticked). Any thread:
        see the class comment for when it takes effect. */
    virtual void addClock (ZnClock* clock);

    /** Takes the first entry of the clock out of the list, turning it off
        (an auto-delete clock is deleted). A clock not in the list is left
        alone. Any thread, as addClock. */
    virtual void removeClock (ZnClock* clock);

    /** Writes a note-on or note-off to midiOut (znMidiOutMessage) at the
        host position of the current frame: midiOutBase + the frame within
        this render call in host frames (divided by eventOffsetScale), at
        most midiOutLast. An event that does not fit the reserved room is
        dropped and counted. */
    virtual void convertMessageToMidi (const ZnCtrlMsg& message);

    /** Starts, releases or marks voices for the message (voice pool). */
    virtual void configVoices (ZnCtrlMsg& message);

    /** The voice pool; the streaming thread walks it under the registry lock. */
    virtual ZnAudioModule* voicePool() noexcept { return &audioModule; }

    /** Delivers a shaped message: MIDI out first, then the voices. */
    void deliver (ZnCtrlMsg& message)
    {
        convertMessageToMidi (message);
        configVoices (message);
    }

    /** Renders numFrames frames of 1 or 2 channels at the engine rate,
        consuming due events; every event offset drops by numFrames. Other
        channel counts or frame counts below 1 do nothing. Opens a block of
        its own when the caller has none open; renders silence when the gate
        is taken by another thread at that moment. */
    void processAudio (float* const* channels, int numChannels, int numFrames) noexcept;

    /** Audio thread, at the start of a host block, before anything of the
        block touches the clock list or a player: takes the clock gate and
        runs the changes other threads handed over. Nests (each true must be
        matched by endBlock). False when another thread holds the gate for a
        moment: the caller then defers the block's work (counted). */
    bool beginBlock() noexcept;
    /** Audio thread, at the end of the block opened by beginBlock. */
    void endBlock() noexcept;
    /** True on the thread that renders a block now (between beginBlock and
        endBlock): what the render reads (the voices) is its own there. Any
        thread. */
    bool rendersBlock() const noexcept { return clockGate.isHeld() && blockDepth > 0; }

    /** Appends an event of the current host block; dropped (counted) when
        the reserved room is full. Audio thread. */
    void addMidiEvent (const ZnMidiEvent& event);

    /** Ends every clock (auto-delete ones deleted) and releases every
        voice. Any thread, as addClock. */
    void reset();

    /** The gate the clock list and the players belong to. */
    ZnClockGate clockGate;

    /** The main database's name ("unnamed" until one is chosen), a copy.
        Any thread but the audio thread. It never waits for a database
        switch or a restore in progress: the name is published under a lock
        of its own, held only while the name is copied. */
    std::string getDbName() const;

    /** Publishes the main database's name. Holding the instrument's owner
        (the processor's database switch, which holds the pool's owner too
        while no block renders); tools and tests before other threads run. */
    void setDbName (const std::string& name);

    /** What was dropped because its reserved room was full, and the blocks
        deferred because another thread held the gate. Any thread. */
    int getDroppedClocks() const noexcept { return droppedClocks.load (std::memory_order_relaxed); }
    int getDroppedEvents() const noexcept { return droppedEvents.load (std::memory_order_relaxed); }
    int getDroppedMidiOut() const noexcept { return droppedMidiOut.load (std::memory_order_relaxed); }
    int getDeferredBlocks() const noexcept { return deferredBlocks.load (std::memory_order_relaxed); }

    /** Sets the engine rate and the level followers' coefficients. Message
        thread, while audio is not running. */
    void setSamplerate (float rate);

    /** True while the host renders offline: streaming voices then wait for
        their refills (bounded) instead of counting an underrun. */
    bool isHostNonRealtime() const noexcept;

    /** The module that shapes messages; set once by the module. */
    ZnControlModule* controlModule = nullptr;

    /** Number of velocity-layer boundaries. */
    static constexpr int numLayerThresholds = 3;

    /** Velocity-layer boundary `index` (0-based, loudest first): a velocity
        above it plays a louder layer than one at or below it; which
        boundaries count depends on the note's layer count (see
        ZnSamplePool::findSample). 0 for an index outside
        0..numLayerThresholds-1, and for every boundary until the parameter
        list puts its defaults in (a lookup then plays the loudest layer).
        Any thread. */
    int32_t getLayerThreshold (int index) const noexcept;

    /** Sets boundary `index` to a velocity (not checked against 0..127).
        Returns false and changes nothing for an index outside
        0..numLayerThresholds-1. Message or host thread (parameter list,
        state restore, settings); a voice started meanwhile sees each
        boundary either old or new. */
    bool setLayerThreshold (int index, int32_t velocity) noexcept;

    /** All boundaries, copied for one lookup. Audio thread; no allocation. */
    std::array<int32_t, numLayerThresholds> getLayerThresholds() const noexcept;

    /** The boundaries themselves, for an editor that changes them in place
        (the list never grows or shrinks). Message thread writes, any reader. */
    std::span<std::atomic<int32_t>, numLayerThresholds> layerThresholdEntries() noexcept { return layerThresholds; }

    /** Serialises the end of construction (and a standalone build's
        parameter changes) across instances. */
    static juce::CriticalSection instrumentCreateFinishCS_;

    /** Told, on the audio thread, where the render silenced a sample that
        was not a finite number (see keepFinite in ZnInstrumentRender.cpp);
        none by default, where the silence is all that happens. The fuzz
        targets set one that fails the run. */
    using NonFiniteHandler = void (*) (const char* where) noexcept;
    static inline std::atomic<NonFiniteHandler> nonFiniteHandler { nullptr };

    //==========================================================================
    // Settings and state. Written off the audio thread only while audio
    // processing is suspended, except the atomics.

    int32_t outputChannels = 2;
    bool diskStreaming = true;
    int32_t bufSize = 8192;
    int32_t maxVoices = 64;
    std::atomic<int32_t> activeVoiceCount { 0 };
    std::atomic<float> voiceMemory { 0.0f };
    float engineRate = 44100.0f;
    std::atomic<ZnSample*> lastMainSample { nullptr };
    int32_t numComs = 0;
    std::atomic<float> pitchBendRatio { 1.0f };
    std::atomic<int32_t> masterTune { 440 };
    std::array<std::atomic<float>, 128> velocityGain;
    std::vector<ZnMidiEvent> midiEvents;   // reservedEvents; audio thread
    /** The events of a deferred block wait at the start of the next one. Audio thread. */
    bool eventsCarried = false;
    std::atomic<int32_t> roundRobinMode { 0 };
    ZnConfigurator* configurator = nullptr;
    ZnPluginExtAPI* extApi = nullptr;
    /** The streaming registry serving this instrument's voices: the
        process-wide one unless a test gives its own before the voices are
        rebuilt. */
    ZnDSHelper* dsHelper = nullptr;
    /** Forces offline behaviour without a processor (tools, tests). */
    std::atomic<bool> renderingOffline { false };
    /** The voice pool's owner: a rebuild of the voices, a change of the
        database names they play, and a walk over the voices outside a block
        hold it, so that none of them overlaps another. Waited for off the
        audio thread only (a block runs inside the render gate, which a
        rebuild closes first); the audio thread only tries it, for a Hold
        Pedal change's walk over the voices. A holder may close the gate
        but never waits for the effects rack or the edited riff's owners
        (taken after this one) to do so. */
    std::recursive_mutex poolLock;
    ZnAudioModule audioModule;
    ZnFxModuleV1* fxModule = nullptr;
    LevelFollower leftLevel, rightLevel;
    /** Four 0-based channels, one per string; the settings change them while
        audio runs, so each entry is read once per message. */
    const std::atomic<int32_t>* midiOutChannels = nullptr;
    std::array<std::array<std::array<float, maxChunkFrames>, 2>, 6> busBuffers {};
    std::vector<ZnClock*> clocks;
    juce::MidiBuffer midiOut;   // reservedMidiOutBytes; the processor copies it out, never swaps it
    int32_t currentFrame = 0;   // frame within the chunk being rendered
    int32_t chunkStart = 0;     // first frame of that chunk within the render call
    float eventOffsetScale = 1.0f;
    // Where the MIDI out of a render call lands in the host's block; set by
    // the rate converter for each call it makes, none otherwise.
    int32_t midiOutBase = 0;
    int32_t midiOutLast = std::numeric_limits<int32_t>::max();

private:
    enum ClockCode { addCode = 1, removeCode, resetCode };
    void applyClockCommand (const ZnClockCommand& command) override;
    void appendClock (ZnClock* clock) noexcept;
    void takeOutClock (ZnClock* clock);
    void endAllClocks();

    void processBlock (float* const* channels, int numChannels, int numFrames) noexcept;
    void rebaseSampleCounter (int numFrames) noexcept;
    void tickClocks() noexcept;
    /** Renders the voices for frames from..to - 1 of the chunk, sums them
        into the buses and runs the bus frame hooks; nothing that changes a
        voice happens within that span. */
    void renderVoices (int from, int to, float* const* out, int numChannels, int coms) noexcept;
    /** One frame, voices interleaved: the per-frame path. */
    void renderVoiceFrame (int u, float* const* out, int numChannels, int coms) noexcept;
    /** The span voice by voice, each voice's frames in one run. */
    void renderVoiceSpan (int from, int to, int coms) noexcept;
    /** Writes frame u's bus sums to the buses, then finishes that frame. */
    void writeBusFrame (int u, float* const* out, int numChannels, int coms) noexcept;
    /** Frames from..to - 1 of the buses, summed: with one bus, copied to
        the outputs; with complements, through the bus hooks in place. */
    void finishBuses (int from, int to, float* const* out, int numChannels, int coms) noexcept;
    /** Turns a listed clock off and deletes it when it is auto-delete. */
    static void endClock (ZnClock* clock);

    /** Fixed size and never resized: the audio thread reads it for every
        voice start while other threads write single entries. */
    std::array<std::atomic<int32_t>, numLayerThresholds> layerThresholds {};

    /** Held only while dbName is copied or assigned; nothing else is
        taken under it. */
    mutable std::mutex dbNameLock;
    std::string dbName = "unnamed";

    int blockDepth = 0;   // holder only
    std::atomic<int> droppedClocks { 0 };
    std::atomic<int> droppedEvents { 0 };
    std::atomic<int> droppedMidiOut { 0 };
    std::atomic<int> deferredBlocks { 0 };

    std::array<std::array<float, 2>, maxComplements + 1> sums {};
    std::array<float, maxChunkFrames> voiceLeft {}, voiceRight {};   // one voice's frames
    /** Planned envelope levels of a group of voices (ZnVoice::planEnvelopes). */
    std::array<float, (size_t) ZnVoice::envelopePlanLanes * ZnVoice::maxBlockFrames> envelopePlanLevels {};
    std::array<float*, 2> busPointers[maxComplements + 1] {};
};

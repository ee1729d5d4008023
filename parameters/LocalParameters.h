#pragma once

#include "dsp/ZnFxModuleHost.h"
#include "parameters/LocalParameterTable.h"
#include "parameters/XRDDeferredChanges.h"
#include "parameters/XRDDispatchTargets.h"
#include "parameters/XRDStateOwners.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnBassTables.h"
#include "foundation/ZnParameterListV1.h"
#include "parameters/XRDCtrlModuleParams.h"
#include "presets/ZnPreset.h"
#include "presets/ZnPresetManager.h"
#include "riffbox/ZnRiff.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class VQLocalPluginController;
class XRDCtrlModuleLink;
class XRDRiffbox;
class ZnTabPlayer;
class ZnFxModuleV1;
class ZnAppInfo;
class ZnInstrument;
class ZnModControl;
class ZnPluginExtAPI;

/** The product's parameter list: the 354 parameters of the parameter table
    as plain members, and the instance's store of settings read at start,
    per-instance editor and player state, the edited riff, the preset
    libraries and the name-to-id map.

    Built and destroyed on the thread that builds the processor. Members are
    public; the fields that the audio thread reads are atomics, the texts and
    preset libraries are used off the audio thread only.

    It is also what the articulation control module reads and writes
    (XRDCtrlModuleParams): the articulation fields live in that base, the
    controller map, learn target and beat timing in ZnParameterList; and the
    list the effects rack plugs into (ZnFxModuleHost).

    It binds the on-screen controls: it gives ZnParam the factory of
    per-parameter registries (ParamControls) and ZnParameterList its
    range-bound registry (MultiParamControl). */
class XRDParameterList : public ZnParameterList, public XRDCtrlModuleParams, public ZnFxModuleHost
{
public:
    using ZnParameterList::numParameters;
    using ZnParameterList::numControllerSlots;

    /** Reads one key of the settings section "info" of this product: the
        stored text, or a text that matches no accepted value when the key or
        the file is missing. */
    using SettingsReader = std::function<juce::String (const juce::String& key)>;

    /** Builds the list and reads its settings from the settings store. The
        neighbours are not owned; instrument must outlive the list. */
    XRDParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument, VQLocalPluginController* controller);

    /** Builds the list with the settings given by readSetting and the
        folders and databases of info (tests, tools). */
    XRDParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument, VQLocalPluginController* controller,
                      const SettingsReader& readSetting, const ZnAppInfo& info);

    ~XRDParameterList() override;

    /** Runs the dispatch for id with value: under the standalone build's
        instrument lock, directly in the plug-in. Any thread. */
    void setParameter (int id, float value) override;

    /** The current value in the parameter's own units: "M-Width" as a
        percentage, a switch 1 when on and 0 or -1 (per id) when off, 0 for
        "Num Host Params" and ids outside 0..353. Any thread; constant time. */
    float getParameter (int id) override;

    /** The same value through the control module's view. */
    float getParameter (int id) const override;

    // XRDCtrlModuleParams
    float convertFromNormValue (int id, float normalised) const override;
    void resetCapo() override;
    std::atomic<int>& controllerSlot (int slot) noexcept override { return controllerMap_[(size_t) slot]; }
    std::atomic<int>& learnTargetSlot() noexcept override { return learnTarget_; }
    double clockBeatsPerMs() const noexcept override { return beatsPerMs_.load (std::memory_order_relaxed); }
    const double* clockBeatsPerSample() const noexcept override { return &qnIncrement_; }
    double clockStartPosition() const noexcept override
    {
        return hostPlaying_.load (std::memory_order_relaxed) ? hostPosition_.load (std::memory_order_relaxed) : 0.0;
    }

    // ZnFxModuleHost
    ZnFxModuleV1*& fxModuleSlot() noexcept override { return fxModule_; }

    /** Sets every parameter to its default through setParameter, in id
        order; gives the riff player the edited riff's timing; re-initialises
        the effects rack; then adds one host parameter per host-visible id
        0..330, ascending, to processor (which owns them). Once, before the
        host asks for parameters, on the thread that builds the processor. */
    void initParams (juce::AudioProcessor& processor) override;

    /** Re-initialises the effects rack at the engine rate, while no drain
        of the effects work left for later runs (it waits for one in
        progress). The rack must have been built. Any thread but an audio
        thread in real time. */
    void initParamsThatNeedSR() override;

    void beginParameterChangeGesture (int id) override;
    void endParameterChangeGesture (int id) override;

    /** Stores value in parameter id and acts on it. Ids outside 0..353 and
        the ids whose value is fixed ("R-Theme", "Num Host Params") are
        ignored; "M-Width" keeps value / 100 while reporting the percentage.
        Any thread; the host parameters' value callbacks call it directly. */
    void doSetParameter (int id, float value);

    /** The complete plug-in state as a new element (root "XRD_STATE").
        Message thread. */
    std::unique_ptr<juce::XmlElement> saveState();

    /** Applies a plug-in state: what is valid is applied, the rest clamped
        or skipped; ends with one database switch through changeDatabase_.
        A root other than "XRD_STATE" is refused: false, nothing changed.
        At most one score is loaded: the one named by the last "Tab-Path".
        Message thread or the host's state thread, never the audio thread. */
    bool loadState (const juce::XmlElement& state);

    /** The state element inside a block that a host stored: the framework's
        container (magic 0x21324356, little-endian length, UTF-8 text) around
        the text, which is parsed without DTDs or entities. Null when the
        block is short, its magic or length is wrong, the text is longer than
        maxStateBytes or does not parse
        or its root is not exactly "XRD_STATE"; a block that is refused
        (not an empty one) leaves one line on standard error saying why.
        Any thread but the audio thread. */
    static std::unique_ptr<juce::XmlElement> stateFromBlock (const void* data, int sizeInBytes);

    /** The state element of a state file, read with znReadUntrustedFile up
        to maxStateBytes, decoded as the framework reads a text file and
        parsed as stateFromBlock parses. Null when the file is missing or
        unreadable, or when it is refused (longer than maxStateBytes, text
        that does not parse, a root other than exactly "XRD_STATE"). Any
        thread but the audio thread. */
    static std::unique_ptr<juce::XmlElement> stateFromFile (const juce::File& file);

    /** The longest state text read from a host's block or a state file: a
        state is what a global preset holds, under the same bound. */
    static constexpr juce::int64 maxStateBytes = ZnPreset::maxGlobalPresetBytes;

    /** Switches the sample database (name, removePrevious); set by the
        processor, empty in tests and tools that have none. */
    std::function<void (const juce::String& name, bool removePrevious)> changeDatabase_;

    /** The tab player's share of the dispatch: ids 40..45 and 337..339, after
        the value was stored. Any thread. */
    void doSetTabParameter (int id, float value);

    /** Writes riff to its file (folder + "/" + name without "*" + ".briff")
        through a temporary file in that folder. Only once written is the
        riff marked saved; on failure it stays unsaved, any old file is
        intact, and false is returned. Message thread. */
    bool saveRiff (ZnRiff& riff);

    /** Reads the riff file that given names (its folder and name) into a
        copy of given. On success the copy, with folder, name and saved mark,
        becomes the edited riff; the riff player is re-initialised and
        re-timed, riff play is queued on again when it was playing, GUI flag
        7 is raised, and true is returned. On failure (missing, unsafe,
        too large, not a riff) nothing changes and false is returned.
        Message thread. */
    bool loadRiff (const ZnRiff& given);

    /** The id of the parameter whose lower-cased name is lowerCaseName, or -1.
        Names are not lower-cased here. Off the audio thread. */
    int findParameterId (const juce::String& lowerCaseName) const;

    /** What a switch reads while off: 0 or -1 per id. */
    static int offValueOf (int id) noexcept;

    /** Reads the settings that the list keeps (section "info"). Called once
        by the constructor. */
    void readSettings (const SettingsReader& readSetting);

    // The parameters, by kind, in id order within each kind.
    std::array<ZnParamFloat, LocalParameterTable::numFloat> floatParams_;
    std::array<ZnParamFloatLog, LocalParameterTable::numFloatLog> logParams_;
    std::array<ZnParamInt, LocalParameterTable::numInt> intParams_;
    std::array<ZnParamBool, LocalParameterTable::numBool> boolParams_;

    /** Output gains of the pan law, outside the table (no id, no name). */
    ZnParamFloat leftPanGain_;
    ZnParamFloat rightPanGain_;

    ZnParamFloat& floatParam (int id) const noexcept;   // Float or Log
    ZnParamInt& intParam (int id) const noexcept;
    ZnParamBool& boolParam (int id) const noexcept;

    // Settings read at start.
    std::atomic<int> midiExportMode_ { 1 };
    bool exportByChannel_ = false;
    bool exportHumanise_ = true;
    bool exportStringForce_ = true;
    int riffNoteDisplayType_ = 1;
    bool dividerLine_ = true;
    bool autoScroll_ = true;
    bool dialogsOnTop_ = true;
    std::atomic<bool> midiOut_ { false };
    bool animationDisabled_ = false;
    bool tooltipsDisabled_ = false;
    int keyboardSkin_ = 2;

    // Preset libraries.
    std::unique_ptr<ZnPresetManager> globalPresets_;
    std::vector<std::unique_ptr<ZnPresetManager>> tuningPresets_;
    std::array<std::unique_ptr<ZnPresetManager>, 4> fxPresets_;   // compressor, equaliser, delay, reverb
    std::unique_ptr<ZnPresetManager> riffPresets_;

    // Per-instance state.
    /** Saved by a riff start and put back by its stop, on whichever thread
        toggles riff play (an audio thread among them). */
    std::atomic<float> rememberedPlayMode_ { 0.0f };
    std::atomic<float> rememberedAutoLegato_ { 0.0f };
    std::atomic<int> capoLogic_ { 1 };
    bool requestedMicMute_ = false;
    bool requestedDiMute_ = false;
    std::atomic<bool> capoForce_ { false };
    bool sampleEditsSaved_ = true;
    juce::String currentPage_;

    /** The state's exclusions (XRDStateOwners: the order every thread keeps)
        and the paths the state carries. */
    XRDStateOwners owners_;
    /** The document's exclusion: a save, a restore or an editor's preset or
        riff load holds it for the whole unit. Any thread but the audio thread. */
    std::recursive_mutex& documentLock() noexcept { return owners_.document(); }
    /** The tuning file, tab file and riff folder the state carries. Reading
        never waits; setting waits for a save or restore in progress. Any
        thread but the audio thread. */
    juce::String tuningPath() const { return owners_.get (XRDStateOwners::Path::tuning); }
    juce::String tabPath() const { return owners_.get (XRDStateOwners::Path::tab); }
    juce::String riffFolder() const { return owners_.get (XRDStateOwners::Path::riffFolder); }
    void setTuningPath (const juce::String& path) { owners_.set (XRDStateOwners::Path::tuning, path); }
    void setTabPath (const juce::String& path) { owners_.set (XRDStateOwners::Path::tab, path); }
    void setRiffFolder (const juce::String& folder) { owners_.set (XRDStateOwners::Path::riffFolder, folder); }
    /** The edited riff: swapped, loaded, edited and saved holding the riff's
        owner (ZnRiffReplacement::lock()); see XRDStateOwners for the order. */
    ZnRiff editedRiff_;
    ZnFxModuleV1* fxModule_ = nullptr;
    std::unordered_map<std::string, int> nameToId_;
    VQLocalPluginController* controller_;
    /** The processor and the engine root (not owned; either may be null in
        tests and tools). */
    ZnPluginExtAPI* api_;
    ZnInstrument* instrument_;
    /** Drives the voices' modulators from the modulation parameters; built
        with the list. */
    std::unique_ptr<ZnModControl> modControl_;
    XRDCtrlModuleLink* ctrlModule_ = nullptr;
    XRDRiffbox* riffPlayer_ = nullptr;
    ZnTabPlayer* tabPlayer_ = nullptr;

    //==========================================================================
    // Dispatch (parameters/XRDParameterListDispatch*.cpp).

    /** Prepared (the first prepareToPlay has run) and no state is loading:
        only then do changes queue control messages, couple solo and mute,
        start or stop players and reset the round robin. Any thread. */
    bool isLive() const noexcept;

    /** Brings every sounding voice's release to the Hold Pedal value
        stored last, when a store since the last whole walk over the voices
        has not reached them. On the thread rendering a block it walks at
        once; any other thread walks only while it may take the clock gate
        (no block runs or comes) and the pool's owner, and never waits:
        otherwise the next block walks before it renders (the processor
        calls this at each block's start). Any thread, the audio thread too;
        no allocation, no waiting. */
    void applyHoldPedalToVoices() noexcept;

    /** Moves the playing position to candidate (kept at or above the capo and
        at most 18, or 13 with capo logic 0), lays out the control module's
        playing window and raises GUI update flag 16. Any thread; also used
        by the state restore for "Position". */
    void updatePlayingPosition (int candidate);

    /** Carries out the changes that an audio thread left for the message
        thread (effects rebuilds, voice pool rebuild). Message thread. */
    int drainDeferredChanges() { return deferredChanges_.drain(); }

    /** Calls work as the effects rack's owner (XRDStateOwners): no drain of
        the effects work left for later and no other rack work runs meanwhile
        (it waits for them), so a host thread that re-rates or restores the
        rack never overlaps the message thread's redesigns, preset loads or
        band edits. It nests. work must neither wait for the message thread
        nor close the render gate. Any thread but an audio thread in real
        time. */
    template <typename Work>
    void runEffectsWorkExclusive (Work&& work) { deferredChanges_.runExclusive (std::forward<Work> (work)); }

    /** One restore of the ids first..last (a state, a preset), from its
        construction to finish (or its end): every costly piece of work the
        dispatch would do at once on the restoring thread (a redesign, a gain
        table, delay lines, the voice pool) is left in the deferred slots, one
        per id with the last value, and no drain runs elsewhere meanwhile;
        the main equaliser and the reverb, when the range holds their ids,
        are held (they only store their settings). finish carries out the
        waiting work once, then rebuilds the main equaliser's bands and
        re-prepares the reverb's current response once: the values the
        restore leaves are those of setting each in turn, each preparation
        done at most once. Scopes nest on one thread; only the outermost acts.
        Opened holding the document's exclusion, never inside
        runEffectsWorkExclusive (finish may suspend audio). */
    class RestoreScope
    {
    public:
        RestoreScope (XRDParameterList& list, int first, int last);
        ~RestoreScope() { finish(); }
        void finish();

    private:
        XRDParameterList& list_;
        bool holdsEqualiser_ = false, holdsReverb_ = false, finished_ = false;
        JUCE_DECLARE_NON_COPYABLE (RestoreScope)
    };

    /** The host renders offline (true) or in real time from now on. While
        offline, the effects work an audio thread left waits for
        drainDeferredChangesForBlock instead of the message thread's timer,
        so that it is heard from the block that brought it. Any thread. */
    void setRenderingOffline (bool offline) noexcept { deferredChanges_.setRenderingOffline (offline); }

    /** Offline rendering thread, before its block renders, and a host's
        preparation, before it re-rates the rack: carries out the effects
        work left so far (the voice pool's rebuild stays the message
        thread's). May wait for the timer's drain. */
    int drainDeferredChangesForBlock() { return deferredChanges_.drainForBlock(); }

    /** On a known audio thread (audioThreads_): marks parameter id for the
        message thread, which tells the host's listeners its value (the
        framework's listener lock is never taken there); true. Elsewhere
        false: the caller tells them at once, on the host's own thread, as
        the framework expects of a host thread that is not its message
        thread. The value itself is stored at once either way. Any thread;
        lock-free. */
    bool deferHostNotification (int id) noexcept override;

    /** Tells the host's listeners of every parameter marked since the last
        drain, in ascending id, each once with its host value now. Message
        thread: the list's timer every few milliseconds, or a test. Returns
        how many were told. */
    int drainHostNotifications() { return hostNotifications_.drain(); }

    /** Stops both timers (the deferred work's and the host notifications'),
        waiting for a drain in progress on the message thread: no drain runs
        once it returns. Any thread; the owner calls it before the objects
        the work reaches (the effects rack, the instrument) go away. */
    void stopTimers()
    {
        deferredChanges_.stopTimer();
        hostNotifications_.stopTimer();
    }

    /** The controller's queue and GUI flags; set by the processor, null
        until then (messages and flags are dropped). */
    XRDDispatchTargets* dispatchTargets_ = nullptr;

    /** The threads rendering this instance's blocks (the processor enters
        its thread at the start of every block). Work that may allocate,
        lock or wait runs at once only where it says so (the message
        thread) and on the thread restoring a state; elsewhere it is left to
        the message thread. On the known audio threads host notifications
        are deferred too. */
    XRDAudioThreads audioThreads_;

    /** The thread inside loadState while loading_ is set: its own changes
        may do their work at once, whatever thread it is (the restore's
        scope gathers it for the restore's end). */
    std::atomic<juce::Thread::ThreadID> loadingThread_ { nullptr };

    /** Open-string MIDI notes, string 4 first: ZnBassTables::openStringNotes
        plus the string tuners. Written by the tuner cases, read by the
        playing-window layout. */
    std::array<std::atomic<int>, 4> openStringNotes_ { ZnBassTables::openStringNotes[0], ZnBassTables::openStringNotes[1],
                                                       ZnBassTables::openStringNotes[2], ZnBassTables::openStringNotes[3] };

    /** Set when riff play starts from off and saves "Play Mode" and "Auto
        Legato"; cleared when riff play off puts them back. */
    std::atomic<bool> riffSnapshotTaken_ { false };

private:
    void dispatchInstrument (int id, float value);
    void dispatchRiff (int id, float value);
    void dispatchSettings (int id, float value);
    void dispatchEffects (int id, float value);
    void applyDeferred (int id, float value);
    void applyEffects (int id, float value);
    /** Rebuilds the pool with the "Max Voices" count stored last. */
    void rebuildVoicePool();
    void setSoundMode (int mode);
    void coupleMutesToSolos();
    void coupleSolosToMutes();
    void setRiffPlay (bool on);
    void queueMessage (int type, int articulation, int note, int velocity, bool engineDirect);
    void raiseGuiFlag (int index);
    /** Store step on a parameter changed in consequence, then (mark) its refresh mark. */
    void setConsequent (int id, float value, bool mark);
    /** Whether work that allocates, locks or waits may run at once on the
        calling thread: the message thread (unless it renders this
        instance's blocks), or the thread restoring a state (a host's call
        that may wait). Any thread; lock-free. */
    bool mayWorkAtOnce() const noexcept;

    /** Hold Pedal stores, counted, and the count the last whole walk over
        the voices saw before it began (written by the walker). */
    std::atomic<uint32_t> pedalStores_ { 0 };
    std::atomic<uint32_t> pedalWalked_ { 0 };
    /** One walk over the sounding voices (the render's thread, or a thread
        holding the clock gate and the pool's owner). */
    void walkHoldPedal() noexcept;

    /** The voice pool's rebuild suspends audio: it stays the message
        thread's even while the host renders offline. */
    XRDDeferredChanges deferredChanges_ { [this] (int id, float value) { applyDeferred (id, value); },
                                          [] (int id) { return id == Max_Voices; } };
    /** Host notifications left by an audio thread; the recorded value is
        the normalised one reported, but the drain sends the host value as it
        is then, so that a later change by the host or on the message thread
        is never overwritten by an older one. */
    XRDDeferredChanges hostNotifications_ { [this] (int id, float) { notifyHostOf (id); } };
    void notifyHostOf (int id);

private:
    /** Whether the processor behind api_ runs as a standalone application;
        found on first use, it never changes. */
    bool isStandalone() noexcept;

    void defineParameters();
    void makePresetManagers (const ZnAppInfo& info);
    void setUpInstanceState (const ZnAppInfo& info);
    void bindParameters();

    std::atomic<int> standalone_ { -1 };   // -1 not known yet, 0 plug-in, 1 standalone

public:
    /** The root tag of the plug-in state. */
    static constexpr const char* stateRootTag = "XRD_STATE";
    /** The highest id that can be a host parameter or a controller target. */
    static constexpr int lastHostParameterId = 330;

    /** Whether root is a plug-in state's root ("XRD_STATE", exactly). */
    static bool isStateRoot (const juce::XmlElement& root);

    /** A parameter value as the state writes it: at most six significant
        digits ("1234.57", "1e+06", "-18"), "." as decimal point. */
    static juce::String valueText (float value);

    /** Loads the tab file at path into the tab player; true when loaded. Set
        by the processor; a state's "Tab-Path" is taken only when it answers
        true, so without it the tab path stays. Off the audio thread. */
    std::function<bool (const juce::String& path)> loadTabFile_;

    /** The current articulation (83..90) and the playing position, shared
        with the control module. Any thread. */
    std::atomic<int>& articulationState() noexcept { return currentArticulation; }
    std::atomic<int>& positionState() noexcept { return playingPosition; }

private:
    /** The riff player's timing from the edited riff (initParams). */
    void prepareRiffTiming();
    /** Creates and adds the host parameters, ids 0..330 that are host
        visible, in ascending id. Message thread, once. */
    void publishHostParameters (juce::AudioProcessor& processor);
    /** Shows a value that differs from the default on a new adapter without
        reporting it as an edit. */
    void showCurrentValueToHost (ZnParam& param, juce::RangedAudioParameter& adapter);
    /** A "Parameter" value for id: non-finite gives nothing; Float, Log and
        Int values are clamped to the table's range, switches are not. */
    std::optional<float> stateValueFor (int id, const juce::String& text) const;
    /** Limits a state's "Position" by the capo and the top position, then
        stores it. */
    void applyStatePosition (int position);

    JUCE_DECLARE_NON_COPYABLE (XRDParameterList)
};

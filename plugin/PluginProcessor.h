#pragma once

#include "dsp/ZnFxModuleV1.h"
#include "plugin/QELConfigurator.h"
#include "engine/SRCWrapper.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSamplePool.h"
#include "parameters/LocalParameters.h"
#include "plugin/LocalCtrlModule.h"
#include "plugin/VQLocalPluginController.h"
#include "plugin/ZnMidiKeyboardState.h"
#include "plugin/ZnRenderGate.h"
#include "plugin/ZnBypassFade.h"
#include "engine/ZnPluginExtAPI.h"
#include "parameters/ZnAutomationWindowGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** The VST3 processor the host builds, prepares and calls for every block.

    Owns every per-instance part (keyboard state, engine root, controller,
    parameter list, configurator, control module, effects rack) and the
    loading thread that fills the process-wide sample library. Construction,
    destruction, database switches, state files and setInstDir run on the
    message thread; processBlock on the host's audio thread; the loading
    thread runs run(). Stereo "Input" (off by default) and stereo "Output"
    (on by default, so that every host hears it), MIDI in and out. */
class Qel2AudioProcessor : public juce::AudioProcessor,
                           public juce::Thread,
                           public ZnPluginExtAPI,
                           public juce::ChangeBroadcaster
{
public:
    Qel2AudioProcessor();
    ~Qel2AudioProcessor() override;

    //==========================================================================
    // Framework callbacks.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** The host stops rendering: the clock gate's other threads may act at once. */
    void releaseResources() override
    {
        instrument.clockGate.noteStopped();
        bypassFade.restart();
    }
    /** The host ends what was left sounding (the VST3 wrapper calls it from
        setProcessing (false), on the host's UI thread or its processing
        thread; no block follows until processing starts again). Any thread,
        no lock, no wait: the next block, before it renders, stops every
        voice at once (a fade would only play at the start of the next run),
        takes every note out of the control module's lists with no noise or
        delayed message to follow, and clears the effects rack's memories
        (ZnFxModuleV1::reset). A preparation does the same. The sample
        library's round-robin places are left as they are. */
    void reset() override;
    /** The host renders offline (true) or in real time from now on. Any
        thread; the VST3 wrapper calls it before every block too. */
    void setNonRealtime (bool offline) noexcept override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    /** One block of the instrument; leaving the host's bypass it fades in. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** A block while the host's bypass is on: the input passes; entering the
        bypass, the instrument's sound fades out over a few milliseconds. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** The editor from TorvellEditorFactory; none while nothing registered one. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override { return "Torvell"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    /** One program, named "Default": hosts and validators refuse an
        unnamed one. Presets are the preset browser's, not programs. */
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    const juce::String getInputChannelName (int index) const override { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override { return juce::String (index + 1); }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return false; }

    /** Host state chunk: the plug-in state XML in the framework's binary
        container ("VC2!", length, text, zero byte). */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores a chunk; an empty, truncated or unparsable chunk, or one
        whose root is not "XRD_STATE", changes nothing. Waits for a running
        load first; blocks render silence while the state is applied. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==========================================================================
    // ZnPluginExtAPI
    void setParameterFromGUI (int id, float value, ZnAutomationControl* sender) override;
    void setParameterFromAudio (int id, float value) override;
    bool isHostNonRealtime() const override { return isNonRealtime(); }
    /** The on-screen keyboard's display state: message thread only. */
    juce::MidiKeyboardState* getKeyboardState() override { return &keyboardState; }
    bool setInstDir (juce::String folder) override;
    void saveStateToFile (juce::String path) override;
    bool loadStateFromFile (juce::String path) override;
    /** Keeps blocks out (the render gate) from true to false: callers
        rebuild voices in between. Suspensions nest: blocks stay out until
        every true has had its false. Any thread but the audio thread. */
    void suspendAudioIO (bool suspend) override;
    void updateBpm (double bpm, int denominator) override;

    //==========================================================================
    // Database switching (message thread).

    /** Switches to database `name`. Names outside the supported list keep
        the current database, or choose the default one while none is set.
        Returns at once once the loading thread started; does nothing more
        when the database set is already loaded by this instance. */
    void changeDB (std::string name, bool removePrevious);

    /** Stops the voices and gives back every database this instance's
        loads added; blocks render silence meanwhile. */
    void unloadInst();

    /** Blocks until no load runs (2 ms polls). Not on the audio thread. */
    void waitForLoad() const;

    /** Ends the load in progress before the instrument turns to database
        name: a load of another database, or of any database when
        otherFolder is set (the instrument folder changes), is cancelled and
        rolls back at its next cancel point; a load of name itself runs to
        its end. Returns once no load runs. Not on the audio thread. */
    void endLoadBefore (const std::string& name, bool otherFolder = false);

    /** The database a restore or a switch asking for name turns to: name
        when it is supported, else the current one when that is, else the
        default. */
    std::string databaseAskedFor (const std::string& name) const;

    /** Loading thread body: loads the common, current and complement
        databases, then the tuning files; sets loadStatus and loadResult. */
    void run() override;

    /** "BufSize" as read at construction (working range applied). */
    int getBufSize() const noexcept { return bufSize; }

    /** The names this instance's loads hold in the library. Any thread but
        the audio thread, holding instrumentLock while no load runs. */
    const std::vector<std::string>& getHeldDatabases() const noexcept { return heldNames; }

    /** Blocks rendered as silence because a swap, rebuild or restore held
        the render gate. Any thread. */
    int64_t getSilencedBlocks() const noexcept { return renderGate.silencedBlocks(); }
    /** Offline blocks that found the render gate closed and waited for it
        to open. Any thread. */
    int64_t getWaitedBlocks() const noexcept { return renderGate.waitedBlocks(); }

    /** A copy of loadStatus taken under its lock: the loading thread may
        replace it meanwhile. Any thread but the audio thread. */
    juce::String getLoadStatus() const;

    /** Number of the loading thread's name ("QEL Loading Thread N"). */
    static int loadingThreadNumber (const juce::String& threadName);

    //==========================================================================
    // Members, in construction order.
    /** The last load's status text; written by the loading thread under
        loadStatusLock (read it through getLoadStatus). */
    juce::String loadStatus;
    mutable std::mutex loadStatusLock;
    ZnMidiKeyboardState keyboardState;
    int bufSize = 0;
    ZnSamplePool* samplePool = nullptr;
    ZnInstrument instrument;
    VQLocalPluginController controller;
    XRDParameterList parameterList;
    /** Declared after the parameter list, which it guards. */
    ZnAutomationWindowGuard automationWindowGuard { &parameterList };
    QELConfigurator configurator;
    XRDLocalCtrlModule ctrlModule;
    ZnFxModuleV1 fxModule;
    std::atomic<int> loadResult { -1 };
    std::unique_ptr<SRCWrapper> srcWrapper;

private:
    static BusesProperties makeBuses();
    void loadDefaultState();
    bool applyState (const juce::XmlElement& state);
    bool databaseSetLoaded (const std::string& name) const;
    std::vector<std::string> databaseSet (const std::string& name, bool withCommon, int complements) const;
    int32_t addHeld (const juce::String& folder, const std::string& name);
    void stopVoices();
    /** Offline rendering thread, inside the render gate, after beginBlock
        found the clock list held by another thread: waits for it outside the
        gate, at most ZnRenderGate::offlineWaitLimit per hold. True once the
        block has begun; false when the wait ran out, or when the gate,
        entered again, stayed closed (entry.isOpen() then says so). */
    bool waitToBeginBlock (ZnRenderGate::Entry& entry) noexcept;
    /** Audio thread, in a block, before it renders: what reset asked for,
        apart from the rack (which its own block start serves). */
    void endWhatSounded();
    /** The host's block through the engine (processBlock without the bypass's fade). */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    /** The fade between the rendered blocks and the host's bypass (audio thread). */
    ZnBypassFade bypassFade;

    /** Kept closed while voices are stopped or rebuilt, databases swapped or
        a state restored; processBlock renders silence meanwhile. Every start
        of the loading thread carries one closure, which run() gives back. */
    ZnRenderGate renderGate;
    /** Each suspendAudioIO(true) not yet resumed holds one closure of the
        gate: suspensions from several threads nest. */
    std::atomic<int> apiSuspensions { 0 };
    /** Raised by reset and by a preparation, served by the next block that
        begins (endWhatSounded). */
    std::atomic<bool> endRequested { false };
    /** Set when an offline block waited the whole limit for the clock list;
        cleared by the next block that begins. Rendering thread. */
    std::atomic<bool> clockWaitOutlasted { false };

    /** The instrument's owner (XRDStateOwners): the database names, the
        complement count and heldNames change only under it, after any load
        has ended. Taken after the document's exclusion, before the pool's. */
    std::recursive_mutex instrumentLock;

    /** Raised by the destructor, and by a switch that replaces the load in
        progress: the load stops at its next cancel point. */
    std::atomic<bool> cancelLoad { false };
    /** Set by the destructor before it raises cancelLoad, so that a switch
        lowering the flag after its own cancel raises it again. */
    std::atomic<bool> closing { false };
    /** The last load added every database of its set. */
    bool lastLoadSucceeded = false;
    /** Names whose addDB this instance counted (loading thread while a load
        runs, message thread otherwise). */
    std::vector<std::string> heldNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Qel2AudioProcessor)
};

#include "plugin/PluginProcessor.h"

#include "engine/ZnDSHelper.h"
#include "foundation/ZnTrace.h"
#include "foundation/ZnUtility.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnLocalisedStrings.h"
#include "plugin/ZnSettingValues.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "plugin/TorvellEditorFactory.h"
#include "plugin/ZnDetachableEditor.h"
#include "presets/ZnPresetManager.h"

namespace
{
/** Construction step: the process-wide language, chosen by the first
    processor only; then "BufSize". */
int chooseLanguageThenReadBufSize()
{
    ZnLocalisedStrings::chooseLanguage ("English");
    return ZnSettingValues::bufSize();
}

juce::String loadingThreadName()
{
    return juce::String (LocalAppInfo::getInstance().getAppName()) + " Loading Thread "
         + juce::String (ZnUtility::instanceCount.load() + 1);
}
} // namespace

Qel2AudioProcessor::BusesProperties Qel2AudioProcessor::makeBuses()
{
    // Hosts rely on the main output being active, so "Output" starts on.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

Qel2AudioProcessor::Qel2AudioProcessor()
    : juce::AudioProcessor (makeBuses()),
      juce::Thread (loadingThreadName()),
      bufSize (chooseLanguageThenReadBufSize()),
      samplePool (&ZnSamplePool::getInstance()),
      instrument (LocalAppInfo::getInstance().getInstNumChnls(), true, bufSize, samplePool, this, nullptr,
                  ZnSettingValues::numComs()),
      controller (this),
      parameterList (this, &instrument, &controller),
      configurator (&instrument, &parameterList),
      ctrlModule (this, &instrument, &parameterList, &controller, true),
      // The reverb's engine waits for the engine rate of prepareToPlay.
      fxModule (&instrument, &parameterList, ZnReverbV1::EngineStart::onRelease)
{
    instrument.midiOutChannels = parameterList.midiOutChannels;
    instrument.configurator = &configurator;
    instrument.fxModule = &fxModule;
    // The rack registered itself as the list's fxModule_ on construction,
    // before initParams below; the configurator runs it on the output.
    configurator.setEffects (&fxModule);
    parameterList.ctrlModule_ = &ctrlModule;
    // The render loop applies the list's pending modulation changes (wheel,
    // rate, depths) through the control module at the start of every chunk.
    // The list is built before the module and destroyed after it, and the
    // module clears the pointer when it goes.
    ctrlModule.modControl = parameterList.modControl_.get();

    // The control module's riff and tab players, known to the list before
    // initParams times the riff and before the default state loads a tab.
    auto& players = ctrlModule.buildPlayers (parameterList);
    parameterList.riffPlayer_ = &players.riffPlayer;
    parameterList.tabPlayer_ = &players.tabPlayer;
    players.tabPlayer.exportByChannel = &parameterList.exportByChannel_;
    players.tabPlayer.exportChannels = parameterList.midiOutChannels;
    // The riff export follows the MIDI settings read at start (the settings
    // pages change them later): the mode, the per-string channel table that
    // channel mode writes, and whether string-force key switches and
    // humanisation go into the file.
    players.riffPlayer.setStringChannelTable (parameterList.midiOutChannels);
    players.riffPlayer.midiExportMode.store (parameterList.midiExportMode_.load());
    players.riffPlayer.exportStringNotes.store (parameterList.exportStringForce_);
    players.riffPlayer.exportHumanise.store (parameterList.exportHumanise_);
    // A tab that a state restore or a global preset loads is announced to
    // the tab page by flag 11 (any thread; the flag is an atomic).
    parameterList.loadTabFile_ = [this] (const juce::String& path)
    {
        const bool loaded = ctrlModule.getPlayers() != nullptr && ctrlModule.getPlayers()->tabPlayer.load (path);
        if (loaded)
            controller.raiseGuiFlag (ZnPluginController::tabLoaded);
        return loaded;
    };
    parameterList.dispatchTargets_ = &controller;
    parameterList.changeDatabase_ = [this] (const juce::String& name, bool removePrevious)
    { changeDB (name.toStdString(), removePrevious); };

    controller.instrument = &instrument;
    controller.extApi = this;
    controller.parameterList = &parameterList;
    controller.fxModule = &fxModule;
    controller.tabPlayer = &players.tabPlayer;
    controller.audioThreads = &parameterList.audioThreads_;
    controller.startTimer (100);

    TORVELL_TRACE_LOG ("processor const");
    ZnUtility::initPowerOf2();
    ZnSamplePool::purgeAtStart_.store (ZnSettingValues::purgeAtStart());

    parameterList.initParams (*this);
    // The output pan gains follow "M-Pan"; start them from its value in case
    // the dispatch did not set them.
    const float pan = parameterList.getParameter (M_Pan);
    parameterList.leftPanGain_.setParamValue (pan > 0.0f ? 1.0f - pan / 100.0f : 1.0f);
    parameterList.rightPanGain_.setParamValue (pan > 0.0f ? 1.0f : 1.0f + pan / 100.0f);
    loadDefaultState();

    // The current riff is read again from its own file (path/name.briff), so
    // that a riff the state names comes with its notes and metadata; that file
    // becomes the riff library's current riff, whose details the riff save
    // window offers. No such file leaves the riff as the state gave it.
    {
        const ZnRiff current = parameterList.editedRiff_;
        parameterList.loadRiff (current);
        if (auto* riffs = parameterList.riffPresets_.get(); riffs != nullptr && ! riffs->extensions.isEmpty())
            riffs->usePreset (current.path + "/" + current.name + "." + riffs->extensions[0], true);
    }

    // A default state that brought no tab leaves the default tab path to load.
    if (players.tabPlayer.getSong() == nullptr && parameterList.tabPath().isNotEmpty())
        players.tabPlayer.load (parameterList.tabPath());

    ZnSamplePool::getInstance();
    ZnDSHelper::getInstance().addInst (&instrument);
    ++ZnUtility::instanceCount;
}

Qel2AudioProcessor::~Qel2AudioProcessor()
{
    TORVELL_TRACE_LOG ("processor dest");
    // Some hosts destroy the processor while its editor is open: the editor
    // lets go of this processor now, while it is whole; the host deletes
    // the editor later.
    if (auto* editor = getActiveEditor())
    {
        if (auto* detachable = dynamic_cast<ZnDetachableEditor*> (editor))
            detachable->detachFromProcessor();
        editorBeingDeleted (editor);
    }
    // Each stop waits for a callback running on the message thread, so none
    // reaches a part of this processor once it is freed.
    controller.stopTimer();
    parameterList.stopTimers();
    // No block renders from here on, whatever the host still calls.
    renderGate.close();

    // A running load stops at its next cancel point and rolls back; the
    // thread is joined, never killed.
    closing.store (true);
    cancelLoad.store (true);
    signalThreadShouldExit();
    waitForThreadToExit (-1);

    ZnDSHelper::getInstance().removeInst (&instrument);
    // The players stop (their note-offs and parameter steps run) while every
    // part they reach is whole; the control module destroys them later.
    if (auto* players = ctrlModule.getPlayers())
    {
        instrument.removeClock (&players->tabPlayer);
        instrument.removeClock (&players->riffPlayer);
    }
    // Every clock still running ends now, while all of its owners are whole:
    // the instrument's list must hold no clock of a member destroyed before it.
    instrument.reset();
    instrument.configurator = nullptr;
    configurator.setEffects (nullptr);
    stopVoices();
    unloadInst();
    --ZnUtility::instanceCount;
    srcWrapper.reset();

    parameterList.changeDatabase_ = nullptr;
    parameterList.loadTabFile_ = nullptr;
    parameterList.dispatchTargets_ = nullptr;
    parameterList.riffPlayer_ = nullptr;
    parameterList.tabPlayer_ = nullptr;
    controller.tabPlayer = nullptr;
    instrument.fxModule = nullptr;
}

void Qel2AudioProcessor::suspendAudioIO (bool suspend)
{
    // The render gate, not the framework's suspended flag: the flag is taken
    // under the framework's callback lock, which the audio thread would wait
    // on. Each suspension holds a closure of its own, so that two threads
    // suspending at once keep blocks out until both have resumed; a resume
    // without a suspension gives back nothing.
    if (suspend)
    {
        apiSuspensions.fetch_add (1);
        renderGate.close();
        return;
    }
    for (int held = apiSuspensions.load(); held > 0;)
        if (apiSuspensions.compare_exchange_weak (held, held - 1))
        {
            renderGate.open();
            return;
        }
}

void Qel2AudioProcessor::stopVoices()
{
    const std::lock_guard<std::recursive_mutex> pool (instrument.poolLock);
    instrument.audioModule.releaseStreams();
    instrument.audioModule.activeVoices.clear();
}

juce::AudioProcessorEditor* Qel2AudioProcessor::createEditor()
{
    return TorvellEditorFactory::create (*this);
}

bool Qel2AudioProcessor::hasEditor() const
{
    return TorvellEditorFactory::isSet();
}

bool Qel2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    return out == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::disabled() || in == juce::AudioChannelSet::stereo());
}

int Qel2AudioProcessor::loadingThreadNumber (const juce::String& threadName)
{
    return threadName.fromLastOccurrenceOf (" ", false, false).getIntValue();
}

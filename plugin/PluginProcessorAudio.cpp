#include "plugin/PluginProcessor.h"

#include "foundation/XRDParametersEnum.h"
#include "engine/WavSRC.h"
#include "plugin/ZnHostTransport.h"
#include "riffbox/XRDRiffbox.h"
#include "tab/ZnTabPlayer.h"

#include <chrono>
#include <thread>
#include <utility>

void Qel2AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Whatever a host still calls meanwhile, no block renders half-prepared.
    const ZnRenderGate::Closure closed (renderGate);
    // The blocks to come may render on other threads.
    parameterList.audioThreads_.forget();
    // The effects work the host's changes left so far is done now, before
    // the rack is re-rated: whether the message thread's timer came to it
    // first or not, it always lands before the new rate, never beside it.
    parameterList.drainDeferredChangesForBlock();

    // The rack depends on the engine rate alone, never on the instrument or
    // the sample library: it is re-rated first, while a running load goes on.
    auto converter = std::make_unique<WavSRC> ((int) ZnHostTransport::sampleRate (sampleRate), SRCWrapper::blockSize);
    const int engineRate = converter->engineRate;
    fxModule.setEngineRate ((float) engineRate);
    // The message thread may be redesigning the rack for changes left
    // earlier: the re-rating waits for that drain, and none overlaps it.
    parameterList.initParamsThatNeedSR();   // the rack re-rated to the engine rate

    // An offline render must hear its first notes: let a running load end
    // before the instrument takes the rate.
    if (isNonRealtime())
        waitForLoad();

    {
        // The instrument takes the rate its voices are built with: never
        // beside the loading thread's or another thread's rebuild of them.
        const std::lock_guard<std::recursive_mutex> pool (instrument.poolLock);
        srcWrapper = std::make_unique<SRCWrapper> (std::move (converter), &instrument);
    }
    // A Hold Pedal change whose walk found the pool's owner held here
    // reaches the sounding voices now (or at the next block's start).
    parameterList.applyHoldPedalToVoices();

    ctrlModule.sampleRate = engineRate;
    ctrlModule.msPerSample = 1000.0f / (float) engineRate;

    // Queued on-screen notes are dropped; the display turns every note off.
    keyboardState.prepare();

    parameterList.sampleRate_.store ((double) engineRate);
    parameterList.secondsPerSample_.store (1.0 / engineRate);
    parameterList.qnIncrement_ = parameterList.beatsPerSecond_.load() / engineRate;

    // Nothing played before the preparation sounds after it, at the same
    // rate too (the rack's memories are cleared by its re-rating's reset).
    endRequested.store (true);

    // First preparation: the riff player takes the edited riff.
    int unprimed = 0;
    if (parameterList.preparedState_.compare_exchange_strong (unprimed, 1) && parameterList.riffPlayer_ != nullptr)
        parameterList.riffPlayer_->notifyRiffChanged();
}

void Qel2AudioProcessor::reset()
{
    // Only requests: the rack's owner and the voices belong to other threads.
    fxModule.reset();
    endRequested.store (true);
}

void Qel2AudioProcessor::endWhatSounded()
{
    ctrlModule.forgetSoundingNotes();
    instrument.audioModule.stopAll();
    // The converter's filters hold the last few milliseconds of the output.
    if (srcWrapper != nullptr)
        srcWrapper->reset();
    // No voice sounds: the sound mode's crossfade and the buses' glides are at their targets.
    configurator.configuratorInitOrReset();
}

void Qel2AudioProcessor::setNonRealtime (bool offline) noexcept
{
    const bool switched = offline != isNonRealtime();
    juce::AudioProcessor::setNonRealtime (offline);
    parameterList.setRenderingOffline (offline);
    // A host switching between offline and real-time rendering may render
    // on another thread from now on: the thread it rendered on so far may
    // do other work and must not fill the audio side's queues meanwhile.
    if (switched)
        parameterList.audioThreads_.forget();
}

void Qel2AudioProcessor::updateBpm (double bpm, int denominator)
{
    if (bpm == parameterList.hostBpm_.load (std::memory_order_relaxed)
        && denominator == parameterList.timeSigDenominator_.load (std::memory_order_relaxed))
        return;

    parameterList.hostBpm_.store (bpm, std::memory_order_relaxed);
    parameterList.timeSigDenominator_.store (denominator, std::memory_order_relaxed);
    const double beatsPerSecond = bpm / 60.0;
    parameterList.beatsPerSecond_.store (beatsPerSecond, std::memory_order_relaxed);
    parameterList.beatsPerMs_.store (beatsPerSecond / 1000.0, std::memory_order_relaxed);
    parameterList.qnIncrement_ = beatsPerSecond * parameterList.secondsPerSample_.load (std::memory_order_relaxed);

    controller.raiseGuiFlag (ZnPluginController::tempoChanged);
    // An offline render re-times the delay here, in the block that brings the
    // tempo (the callback may wait when the host renders offline), so that
    // the render does not depend on when the message thread runs. In real
    // time the delay re-times on the message thread (it allocates). Offline
    // the block may wait for the message thread's rack work to end.
    if (isNonRealtime())
        parameterList.runEffectsWorkExclusive ([this, bpm, denominator] { fxModule.updateHostTempo (bpm, denominator); });
    else
        controller.postHostTempo (bpm, denominator);
}

void Qel2AudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // This thread renders the instance: parameter work that allocates is left
    // to the message thread from here on, here and before the next block.
    parameterList.audioThreads_.enter();
    juce::ScopedNoDenormals noDenormals;
    // While a swap, rebuild or restore holds the gate, a block in real time
    // is silence, sends no MIDI and touches no engine state; it never waits.
    // Offline the block waits for the gate to open (bounded per closure, see
    // ZnRenderGate), so that an export loses nothing to another thread.
    const bool offline = isNonRealtime();
    ZnRenderGate::Entry entry (renderGate, offline);

    // Offline, the parameter work that the host's changes for this block
    // left (filter redesigns, tables, delay lines) is done now, before the
    // block renders: each change is heard from its own block however fast
    // the render runs. In real time the message thread does it.
    if (entry.isOpen() && offline)
        parameterList.drainDeferredChangesForBlock();

    // The clock list and the players belong to this block from here on; the
    // changes other threads handed over run now, before any event.
    bool begun = entry.isOpen() && instrument.beginBlock();
    if (entry.isOpen() && ! begun && offline)
        begun = waitToBeginBlock (entry);
    if (! entry.isOpen())
    {
        buffer.clear();
        midi.clear();
        return;
    }
    if (begun)
        clockWaitOutlasted.store (false, std::memory_order_relaxed);
    else
    {
        // Another thread holds them for a few field writes (it only takes
        // them while no block runs): this block stays silent and its events
        // move to the start of the next one.
        if (! instrument.eventsCarried)
            instrument.midiEvents.clear();
        instrument.eventsCarried = true;
        for (const auto metadata : midi)
        {
            ZnMidiEvent event;
            if (ZnMidiEvent::fromBytes (metadata.data, metadata.numBytes, 0, true, event))
                instrument.addMidiEvent (event);
        }
        buffer.clear();
        midi.clear();
        return;
    }
    if (endRequested.load (std::memory_order_relaxed) && endRequested.exchange (false))
        endWhatSounded();
    // A Hold Pedal change made on another thread reaches the sounding voices
    // here, on the thread that renders them, before any of them renders.
    parameterList.applyHoldPedalToVoices();

    // Transport and tempo, each value within its range (ZnHostTransport).
    const auto transport = ZnHostTransport::read (getPlayHead());
    if (transport.answered)
        updateBpm (transport.bpm, transport.denominator);
    const bool playing = transport.playing;
    const double position = transport.position;

    auto* tabPlayer = parameterList.tabPlayer_;
    // The tab's share: a backward jump while following stops the tab; a host
    // stop stops it (and rewinds it without following).
    if (tabPlayer != nullptr && tabPlayer->followHostTransport (playing, position))
    {
        if (parameterList.getParameter (R_Play_Toggle) > 0.5f)
            setParameterFromAudio (R_Play_Toggle, 0.0f);
        instrument.reset();
    }

    if (playing)
    {
        parameterList.hostPosition_.store (position);
        parameterList.hostPlaying_.store (true);
    }
    else if (parameterList.hostPlaying_.load())
    {
        parameterList.hostPlaying_.store (false);
        parameterList.hostPosition_.store (0.0);
        ctrlModule.heldArticulationKey = -1;
        ctrlModule.swallowedKey = -1;
        if (tabPlayer == nullptr)
        {
            if (parameterList.getParameter (T_Play_Toggle) > 0.5f)
                setParameterFromAudio (T_Play_Toggle, 0.0f);
            if (parameterList.getParameter (R_Play_Toggle) > 0.5f)
                setParameterFromAudio (R_Play_Toggle, 0.0f);
            instrument.reset();
        }
    }

    // Host position following, every block.
    if (tabPlayer != nullptr && srcWrapper != nullptr && srcWrapper->wavSRC->hostRate > 0)
    {
        const double engineFrames = buffer.getNumSamples() * (double) srcWrapper->engineRate() / srcWrapper->wavSRC->hostRate;
        tabPlayer->detectPlayback (transport.numerator, transport.denominator, position, engineFrames * parameterList.qnIncrement_);
    }

    // Host notes go to the on-screen keyboard's display; the notes played on
    // it since the last block join the host's, merged in sample order (midi
    // itself is left as the host gave it: adding to it could allocate).
    keyboardState.beginBlock (midi, buffer.getNumSamples());

    if (! std::exchange (instrument.eventsCarried, false))
        instrument.midiEvents.clear();
    keyboardState.forEachBlockEvent (midi, [this] (const juce::uint8* data, int numBytes, int samplePosition)
    {
        ZnMidiEvent event;
        if (ZnMidiEvent::fromBytes (data, numBytes, samplePosition, true, event))
            instrument.addMidiEvent (event);
    });

    // The first block after a prepare has nothing to crossfade from: the
    // effects' pending switches and fades take effect at once (after this
    // block's own parameter work, above).
    fxModule.settleBeforeFirstBlock();
    if (srcWrapper != nullptr)
        srcWrapper->processAudio (buffer);
    else
        buffer.clear();

    midi.clear();
    if (! instrument.midiOut.isEmpty())
    {
        // Copied, not swapped: the instrument keeps its own reserved storage.
        // The host's buffer is the host's to size (the plug-in wrappers
        // reserve it before playing).
        if (parameterList.midiOut_.load (std::memory_order_relaxed))
            midi.addEvents (instrument.midiOut, 0, -1, 0);
        instrument.midiOut.clear();
    }

    controller.processProcUpdate();
    instrument.endBlock();
}

bool Qel2AudioProcessor::waitToBeginBlock (ZnRenderGate::Entry& entry) noexcept
{
    // A hold that already cost a block the whole wait is not waited for again.
    if (clockWaitOutlasted.load (std::memory_order_relaxed))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + ZnRenderGate::offlineWaitLimit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Outside the render gate: whoever holds the clock list may close it
        // meanwhile without waiting for this block.
        entry.stepOut();
        std::this_thread::sleep_for (ZnRenderGate::offlinePollInterval);
        if (! entry.stepIn())
            return false;
        if (instrument.beginBlock())
            return true;
    }
    clockWaitOutlasted.store (true, std::memory_order_relaxed);
    return false;
}

void Qel2AudioProcessor::setParameterFromGUI (int id, float value, ZnAutomationControl* sender)
{
    if (id < 0 || id >= ZnParameterList::numParameters)
        return;
    parameterList.setParameter (id, value);
    parameterList.markForRefresh (id, sender);
}

void Qel2AudioProcessor::setParameterFromAudio (int id, float value)
{
    if (id < 0 || id >= ZnParameterList::numParameters)
        return;
    parameterList.setParameter (id, value);
    // Lock-free marks; the timer refreshes them once an editor is open.
    parameterList.markForRefresh (id, nullptr);
}

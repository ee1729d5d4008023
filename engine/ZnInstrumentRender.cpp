// The render loop of ZnInstrument: chunks, events, clocks, voices and hooks.
#include "engine/ZnInstrument.h"

#include "engine/ZnClock.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnModControl.h"
#include "engine/ZnVoice.h"
#include "engine/ZnAudioModule.h"
#include "engine/ZnControlModule.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
/** Silence for every sample that is not a finite number. The voices bound
    what they hand over (ZnVoice::boundedLevel); this is the net before
    each effect, whose state would keep such a sample for good, and before
    the output. A sample it silences is a fault upstream: the handler set
    for it, if any, is told where. */
void keepFinite (float* samples, int n, const char* where) noexcept
{
    bool silenced = false;
    for (int j = 0; j < n; ++j)
    {
        const bool finite = std::isfinite (samples[j]);
        silenced |= ! finite;
        samples[j] = finite ? samples[j] : 0.0f;
    }
    if (silenced)
        if (const auto handler = ZnInstrument::nonFiniteHandler.load (std::memory_order_relaxed))
            handler (where);
}
} // namespace

void ZnInstrument::processAudio (float* const* channels, int numChannels, int numFrames) noexcept
{
    if ((numChannels != 1 && numChannels != 2) || numFrames <= 0 || channels == nullptr)
        return;
    if (! beginBlock())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (channels[ch], channels[ch] + numFrames, 0.0f);
        return;
    }
    int done = 0;
    while (done < numFrames)
    {
        const int n = std::min (maxChunkFrames, numFrames - done);
        float* chunk[2] { channels[0] + done, numChannels == 2 ? channels[1] + done : nullptr };
        chunkStart = done;
        processBlock (chunk, numChannels, n);
        for (auto& event : midiEvents)
            event.sampleOffset -= n;
        done += n;
    }
    chunkStart = 0;
    endBlock();
}

void ZnInstrument::rebaseSampleCounter (int numFrames) noexcept
{
    auto* module = controlModule;
    if (module == nullptr || module->sampleCounter < INT32_MAX - numFrames)
        return;
    const int32_t counter = module->sampleCounter;
    const auto rebase = [counter] (MidiTimestampHelper& t)
    {
        if (! t.active)
            return;
        if (t.timestamp <= 0)
            t.active = false;
        else
            t.timestamp -= counter;
    };
    for (auto& t : module->timestampsA)
        rebase (t);
    for (auto& t : module->timestampsB)
        rebase (t);
    module->sampleCounter = 0;
}

void ZnInstrument::tickClocks() noexcept
{
    // By index: a clock appended during the walk is ticked in it.
    for (size_t i = 0; i < clocks.size(); ++i)
    {
        auto* clock = clocks[i];
        if (clock == nullptr)
            continue;
        const bool finished = clock->tick();
        if (finished || ! clock->isOn)
        {
            if (clocks[i] == clock)
                clocks[i] = nullptr;
            endClock (clock);
        }
    }
    clocks.erase (std::remove (clocks.begin(), clocks.end(), nullptr), clocks.end());
}

void ZnInstrument::processBlock (float* const* out, int numChannels, int numFrames) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int coms = std::clamp (numComs, 0, maxComplements);

    rebaseSampleCounter (numFrames);
    if (controlModule != nullptr)
    {
        controlModule->checkAndUpdateRiff();
        controlModule->checkAndUpdatePattern();
    }
    for (int ch = 0; ch < numChannels; ++ch)
        std::fill (out[ch], out[ch] + numFrames, 0.0f);

    const size_t eventCount = midiEvents.size();
    if (controlModule != nullptr && controlModule->modControl != nullptr)
        controlModule->modControl->applyChanges();

    // Voices are rendered in spans between the frames at which an event is
    // due or a clock may act: those may start, change or stop voices, so the
    // voices' frames before them are rendered first. A clock that only
    // counts at a frame is ticked there without ending the span.
    int pending = 0;
    for (int u = 0; u < numFrames; ++u)
    {
        bool due = false;
        for (size_t e = 0; e < eventCount && ! due; ++e)
            due = midiEvents[e].sampleOffset == u;
        for (size_t c = 0; c < clocks.size() && ! due; ++c)
            due = clocks[c] != nullptr && clocks[c]->mayActAtNextTick();
        if (! due)
        {
            if (! clocks.empty())
                tickClocks();
            continue;
        }
        renderVoices (pending, u, out, numChannels, coms);
        pending = u;

        currentFrame = u;
        for (size_t e = 0; e < eventCount; ++e)
        {
            if (midiEvents[e].sampleOffset != u || controlModule == nullptr)
                continue;
            ZnCtrlMsg message;
            auto event = midiEvents[e];
            controlModule->processMidi (event, message);
            convertMessageToMidi (message);
            configVoices (message);
        }

        tickClocks();
    }
    renderVoices (pending, numFrames, out, numChannels, coms);
    currentFrame = numFrames - 1;

    if (configurator != nullptr)
    {
        for (int b = 0; b <= coms; ++b)
            for (auto& channel : busBuffers[(size_t) b])
                keepFinite (channel.data(), numFrames, "a bus before its effects");
        for (int b = 0; b <= coms; ++b)
            configurator->configComplementInstFX1 (busPointers[b].data(), numChannels, numFrames, fxModule, b);
        float* const* busList[maxComplements + 1];
        for (int b = 0; b <= maxComplements; ++b)
            busList[b] = busPointers[b].data();
        configurator->configSoundMode (busList, numFrames, fxModule, 0);
    }

    for (int ch = 0; ch < numChannels; ++ch)
        for (int j = 0; j < numFrames; ++j)
        {
            float s = 0.0f;
            for (int b = 0; b <= coms; ++b)
                s += busBuffers[(size_t) b][(size_t) ch][(size_t) j];
            out[ch][j] = s;
        }

    for (int ch = 0; ch < numChannels; ++ch)
        keepFinite (out[ch], numFrames, "the sum before the instrument's effects");
    if (configurator != nullptr)
        configurator->configInstFX1 (const_cast<float**> (out), numChannels, numFrames, fxModule);

    if (numChannels == 2)
    {
        // The level, frame by frame, kept here and published once per chunk.
        const auto follow = [numFrames] (LevelFollower& f, const float* samples)
        {
            float level = f.level.load (std::memory_order_relaxed);
            for (int j = 0; j < numFrames; ++j)
            {
                const float x = std::abs (samples[j]);
                level = x >= level ? f.attack * x + (1.0f - f.attack) * level : (1.0f - f.release) * level;
            }
            f.level.store (level, std::memory_order_relaxed);
        };
        if (configurator != nullptr)
            configurator->configInstBlock (out[0], out[1], numFrames);
        keepFinite (out[0], numFrames, "the output after the block hook");
        keepFinite (out[1], numFrames, "the output after the block hook");
        follow (leftLevel, out[0]);
        follow (rightLevel, out[1]);
    }

    activeVoiceCount.store ((int32_t) audioModule.activeVoices.size(), std::memory_order_relaxed);
    if (controlModule != nullptr)
        controlModule->sampleCounter += numFrames;
}

void ZnInstrument::renderVoices (int from, int to, float* const* out, int numChannels, int coms) noexcept
{
    // Spans of a few frames, and voices whose configurator hook is moving
    // (its smoothers advance once per voice and frame, in that order), take
    // the per-frame path.
    constexpr int shortestSpan = 4;
    bool perFrame = to - from < shortestSpan;
    if (! perFrame && configurator != nullptr)
        for (auto* voice : audioModule.activeVoices)
            if (! configurator->voiceHookIsSteady (voice))
            {
                perFrame = true;
                break;
            }

    if (perFrame)
    {
        for (int u = from; u < to; ++u)
        {
            currentFrame = u;
            renderVoiceFrame (u, out, numChannels, coms);
        }
        return;
    }

    renderVoiceSpan (from, to, coms);
    currentFrame = to - 1;
    finishBuses (from, to, out, numChannels, coms);
}

void ZnInstrument::renderVoiceFrame (int u, float* const* out, int numChannels, int coms) noexcept
{
    for (int b = 0; b <= coms; ++b)
        sums[(size_t) b] = { 0.0f, 0.0f };

    auto& active = audioModule.activeVoices;
    for (size_t v = 0; v < active.size(); ++v)
    {
        auto* voice = active[v];
        float l = 0.0f, r = 0.0f;
        if (! voice->processFrame (&l, &r))
            continue;
        const int bus = coms == 0 ? 0 : std::clamp (voice->complementIndex, 0, coms);
        sums[(size_t) bus][0] += l;
        sums[(size_t) bus][1] += r;
    }
    writeBusFrame (u, out, numChannels, coms);
    audioModule.removeInactiveVoices();
}

void ZnInstrument::writeBusFrame (int u, float* const* out, int numChannels, int coms) noexcept
{
    for (int b = 0; b <= coms; ++b)
    {
        busBuffers[(size_t) b][0][(size_t) u] = sums[(size_t) b][0];
        busBuffers[(size_t) b][1][(size_t) u] = sums[(size_t) b][1];
    }
    finishBuses (u, u + 1, out, numChannels, coms);
}

void ZnInstrument::finishBuses (int from, int to, float* const* out, int numChannels, int coms) noexcept
{
    const int n = to - from;
    if (coms == 0)
    {
        // The one bus is the output.
        std::copy_n (busBuffers[0][0].data() + from, n, out[0] + from);
        if (numChannels == 2)
            std::copy_n (busBuffers[0][1].data() + from, n, out[1] + from);
        return;
    }
    if (configurator != nullptr)
        for (int b = 0; b <= coms; ++b)
            configurator->configComplementInstBlock (busBuffers[(size_t) b][0].data() + from, busBuffers[(size_t) b][1].data() + from, n, b);
}

void ZnInstrument::renderVoiceSpan (int from, int to, int coms) noexcept
{
    const auto frames = (size_t) (to - from);
    for (int b = 0; b <= coms; ++b)
        for (auto& channel : busBuffers[(size_t) b])
            std::fill_n (channel.data() + from, frames, 0.0f);

    // Voices restarted on a waiting note within the span, by frame: their
    // start stamps are renewed in the order frame by frame rendering gives.
    std::array<std::pair<int, int>, ZnAudioModule::maxVoiceSlots> restarts;
    size_t restartCount = 0;

    // The envelopes of a group of voices are stepped side by side before
    // the group renders (each voice's own steps, exactly).
    constexpr auto planLanes = (size_t) ZnVoice::envelopePlanLanes;
    const int planSteps = std::min (to - from, ZnVoice::maxBlockFrames);

    auto& active = audioModule.activeVoices;
    for (size_t v = 0; v < active.size(); ++v)
    {
        if (v % planLanes == 0)
            ZnVoice::planEnvelopes (active.data() + v, (int) std::min (active.size() - v, planLanes), planSteps,
                                    envelopePlanLevels.data());
        auto* voice = active[v];
        int done = 0;
        while (done < to - from && voice->active.load (std::memory_order_relaxed))
        {
            const int busBefore = coms == 0 ? 0 : std::clamp (voice->complementIndex, 0, coms);
            const uint32_t resets = voice->resetCount;
            const int n = voice->renderBlock (voiceLeft.data(), voiceRight.data(), to - from - done);
            // A frame that reset the voice goes to the bus of the voice as it
            // is afterwards (a restart may change it); the others to the one before.
            const int busAfter = coms == 0 ? 0 : std::clamp (voice->complementIndex, 0, coms);
            auto& before = busBuffers[(size_t) busBefore];
            float* left = before[0].data() + from + done;
            float* right = before[1].data() + from + done;
            const int last = voice->resetCount != resets ? n - 1 : n;
            for (int j = 0; j < last; ++j)
            {
                left[j] += voiceLeft[(size_t) j];
                right[j] += voiceRight[(size_t) j];
            }
            if (last < n)
            {
                auto& after = busBuffers[(size_t) busAfter];
                after[0][(size_t) (from + done + last)] += voiceLeft[(size_t) last];
                after[1][(size_t) (from + done + last)] += voiceRight[(size_t) last];
                if (voice->active.load (std::memory_order_relaxed) && restartCount < restarts.size())
                    restarts[restartCount++] = { done + last, (int) v };
            }
            done += n;
        }
        voice->dropEnvelopePlan();
    }

    if (restartCount > 1)
    {
        std::sort (restarts.begin(), restarts.begin() + (ptrdiff_t) restartCount);
        for (size_t k = 0; k < restartCount; ++k)
            active[(size_t) restarts[k].second]->startStamp = ZnVoice::nextStamp();
    }
    audioModule.removeInactiveVoices();
}

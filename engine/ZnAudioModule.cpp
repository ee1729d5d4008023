/*
 * Turns engine messages into voice starts and releases on a fixed set of voices. For a note-on,
 * configVoices calls noteOnHelper for the main bus and then for each complement; each call finds a
 * sample, takes a voice from chooseVoice and either prepares it at once or, if the voice was
 * stolen, leaves the note in its deferred fields to wait out the fade. activeVoices holds raw
 * pointers into voices, and a voice's listed flag mirrors its place there, so the two must change
 * together. Voices are stopped and unlisted before they are freed.
 */
#include "engine/ZnAudioModule.h"

#include "engine/ZnConfigurator.h"
#include "engine/ZnDSHelper.h"
#include "engine/ZnDSVoice.h"
#include "engine/ZnGroup.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnMemoryVoice.h"
#include "engine/ZnSample.h"
#include "engine/ZnSamplePool.h"

#include <algorithm>
#include <cmath>
#include <mutex>

ZnAudioModule::ZnAudioModule (ZnInstrument* owner, ZnSamplePool* pool)
    : instrument (owner), samplePool (pool)
{
    // With room for every slot, and each voice listed at most once, push_back in noteOnHelper
    // never has to allocate.
    activeVoices.reserve (maxVoiceSlots);
}

ZnAudioModule::~ZnAudioModule()
{
    destroyVoices();
}

void ZnAudioModule::destroyVoices()
{
    // A repeated call, or one before initVoices, ends here without touching the instrument.
    if (voiceCount == 0)
        return;
    auto* registry = instrument->dsHelper;
    // With no registry the guard stays empty and no lock is taken.
    std::unique_lock<ZnRecursiveMutex> guard;
    if (registry != nullptr)
        guard = std::unique_lock<ZnRecursiveMutex> (registry->lock);
    // Must run before voiceCount changes, because stopAll walks the voices by that count.
    stopAll();
    activeVoices.clear();
    for (auto& voice : voices)
        voice.reset();
    voiceCount = 0;
}

void ZnAudioModule::initVoices (bool diskStreaming)
{
    streaming = diskStreaming;
    for (auto& voice : voices)
        voice.reset();
    voiceCount = std::clamp (instrument->maxVoices, 0, maxVoiceSlots);

    auto bufSize = instrument->bufSize;
    // An unusable size becomes the default, a small one is only raised: 0 gives 8192, 2,000,000
    // (above 1,048,576) gives 8192, and 100 gives 256.
    if (bufSize <= 0 || bufSize > maxBufSize)
        bufSize = defaultBufSize;
    bufSize = std::max (bufSize, minBufSize);

    for (int i = 0; i < voiceCount; ++i)
    {
        if (diskStreaming)
            voices[(size_t) i] = std::make_unique<ZnDSVoice> (instrument, this, bufSize);
        else
            voices[(size_t) i] = std::make_unique<ZnMemoryVoice> (instrument, this);
    }
    activeVoices.reserve (maxVoiceSlots);
    refreshDbNames();
}

void ZnAudioModule::refreshDbNames()
{
    // The names do not depend on the complement count: a bus beyond it is
    // never started.
    const std::string name = instrument->getDbName();
    dbNames[0] = name;
    // A main name "Abc" gives "AbcVaz1" for bus 1 and "AbcVaz2" for bus 2; noteOnHelper indexes
    // the array by bus number.
    for (int c = 1; c <= ZnInstrument::maxComplements; ++c)
        dbNames[(size_t) c] = name + "Vaz" + std::to_string (c);
}

void ZnAudioModule::stopAll()
{
    for (int i = 0; i < voiceCount; ++i)
        if (auto& voice = voices[(size_t) i]; voice != nullptr && voice->active.load())
            voice->stop();
    // The flag is cleared on ended voices too, since chooseVoice passes over a voice that is still
    // marked as listed.
    for (auto* voice : activeVoices)
        voice->listed = false;
    activeVoices.clear();
}

void ZnAudioModule::releaseStreams()
{
    // The pool lock comes before the registry lock here and in reInitVoices; taking them in
    // opposite orders on two threads could deadlock.
    const std::lock_guard<std::recursive_mutex> pool (instrument->poolLock);
    auto* registry = instrument->dsHelper;
    std::unique_lock<ZnRecursiveMutex> guard;
    if (registry != nullptr)
        guard = std::unique_lock<ZnRecursiveMutex> (registry->lock);
    stopAll();
    // This pass runs on the calling thread, so the stopped voices are served before the locks are
    // given up.
    serviceStreams();
}

void ZnAudioModule::reInitVoices()
{
    const std::lock_guard<std::recursive_mutex> pool (instrument->poolLock);
    auto* registry = instrument->dsHelper;
    std::unique_lock<ZnRecursiveMutex> guard;
    if (registry != nullptr)
        guard = std::unique_lock<ZnRecursiveMutex> (registry->lock);
    stopAll();
    for (auto& voice : voices)
        voice.reset();
    // The configurator is reset while no voice exists, between freeing the old ones and building
    // the new.
    if (instrument->configurator != nullptr)
        instrument->configurator->configuratorInitOrReset();
    initVoices (instrument->diskStreaming);
}

int ZnAudioModule::serviceStreams()
{
    if (! streaming)
        return 0;
    int fills = 0;
    // The cast holds because initVoices sets streaming together with the type of voice it builds;
    // changing one without the other would make it invalid.
    for (int i = 0; i < voiceCount; ++i)
        if (auto* voice = static_cast<ZnDSVoice*> (voices[(size_t) i].get()))
            fills += voice->serviceStream();
    return fills;
}

void ZnAudioModule::removeInactiveVoices() noexcept
{
    // Survivors are moved forward in place, so their order stays and nothing allocates: A, B, C
    // with B ended becomes A, C. Clearing B's flag lets chooseVoice hand it out again.
    auto out = activeVoices.begin();
    for (auto* voice : activeVoices)
    {
        if (voice->active.load (std::memory_order_relaxed))
            *out++ = voice;
        else
            voice->listed = false;
    }
    activeVoices.erase (out, activeVoices.end());
}

void ZnAudioModule::onVoiceReset (ZnVoice* voice)
{
    if (instrument->configurator != nullptr)
        instrument->configurator->onVoiceReset (voice);
}

// Compares group, note and pitch shift only; callers test for themselves whether the voice is
// active and on which side and bus it plays.
bool ZnAudioModule::matches (const ZnVoice* voice, const ZnCtrlExt& ext) const noexcept
{
    return voice->sample != nullptr && voice->sample->info.groupId == ext.articulation
           && voice->config.note == ext.note && voice->config.pitchShift == ext.pitchShift;
}

void ZnAudioModule::startReleaseWithHook (ZnVoice* voice)
{
    voice->startRelease();
    // A voice ended without release has already had this hook call in configVoices, so its later
    // note-off releases it without a second one.
    if (! voice->config.endedWithoutRelease && instrument->configurator != nullptr)
        instrument->configurator->onVoiceStartRelease (voice);
}

void ZnAudioModule::applyFastRelease (ZnVoice* voice)
{
    // The hook depends on what fastRelease returns, so a voice that reports false gets no hook
    // call.
    if (voice->fastRelease() && ! voice->config.endedWithoutRelease && instrument->configurator != nullptr)
        instrument->configurator->onVoiceStartRelease (voice);
}

// Reads the note stored for later, not the one now fading, which matches looks at. The deferred
// fields count only while hasDeferredStart is set.
bool ZnAudioModule::waitsWith (const ZnVoice* voice, const ZnCtrlExt& ext, int complementIndex) const noexcept
{
    return voice->hasDeferredStart && voice->active.load (std::memory_order_relaxed) && voice->deferredSample != nullptr
           && voice->deferredSample->info.groupId == ext.articulation && voice->deferredConfig.note == ext.note
           && voice->deferredConfig.pitchShift == ext.pitchShift && voice->deferredSide == 0
           && voice->deferredComplementIndex == complementIndex;
}

ZnVoice* ZnAudioModule::earliestWaiting (const ZnCtrlExt& ext, int complementIndex) const noexcept
{
    // A stolen voice's start stamp is the moment its waiting note was struck.
    ZnVoice* earliest = nullptr;
    for (auto* voice : activeVoices)
        if (waitsWith (voice, ext, complementIndex) && (earliest == nullptr || voice->startStamp < earliest->startStamp))
            earliest = voice;
    return earliest;
}

void ZnAudioModule::dropWaitingNote (ZnVoice* voice) noexcept
{
    // The other deferred fields keep their old values, so readers have to check this flag first.
    // The fade already under way is not touched.
    voice->hasDeferredStart = false;
    voice->deferredSample = nullptr;
}

// Goes by group alone, whatever the note or pitch shift, and includes voices already releasing.
int ZnAudioModule::findVoicesOnString (const ZnCtrlMsg& msg, bool onSide, int complementIndex,
                                       std::array<ZnVoice*, maxVoiceSlots>& out) const noexcept
{
    int n = 0;
    for (auto* voice : activeVoices)
        if (voice->active.load (std::memory_order_relaxed) && voice->sample != nullptr
            && voice->sample->info.groupId == msg.ext.articulation && voice->side == (onSide ? 1 : 0)
            && voice->complementIndex == complementIndex && n < maxVoiceSlots)
            out[(size_t) n++] = voice;
    return n;
}

void ZnAudioModule::configVoices (ZnCtrlMsg& msg)
{
    const int coms = std::clamp (instrument->numComs, 0, ZnInstrument::maxComplements);
    switch (msg.type)
    {
        case ZnCtrlMsg::noteOn:
        {
            // The main sample is found first because the complement lookups receive it; without
            // one, no complement starts either.
            auto* main = noteOnHelper (msg.ext, 0, 0, nullptr);
            if (main == nullptr)
                return;
            for (int c = 1; c <= coms; ++c)
                noteOnHelper (msg.ext, 0, c, main);
            return;
        }
        case ZnCtrlMsg::noteOff:
        case ZnCtrlMsg::endWithoutRelease:
            for (int c = 0; c <= coms; ++c)
            {
                ZnVoice* sounding = nullptr;
                // One note-off releases at most one voice per bus, the first match in the list.
                // Voices already releasing are passed over, so with the same note sounding twice,
                // a second note-off reaches the other voice.
                for (auto* voice : activeVoices)
                    if (matches (voice, msg.ext) && voice->active.load (std::memory_order_relaxed) && ! voice->releasing
                        && voice->side == 0 && voice->complementIndex == c)
                    {
                        sounding = voice;
                        break;
                    }

                if (sounding == nullptr)
                {
                    // The note has not started yet: it waits for the stolen
                    // voice it will take to fade out. Its note-off drops it
                    // there; started, it would have ended on its first frame
                    // anyway (released from level 0), so the note is as
                    // silent as any note whose note-off comes with its
                    // note-on. An end without release leaves a waiting note
                    // alone: the note sounds once started, and its note-off
                    // releases it then.
                    if (msg.type == ZnCtrlMsg::noteOff)
                        if (auto* waiting = earliestWaiting (msg.ext, c))
                            dropWaitingNote (waiting);
                    continue;
                }
                if (msg.type == ZnCtrlMsg::noteOff)
                    startReleaseWithHook (sounding);
                else
                {
                    // The flag keeps startReleaseWithHook and applyFastRelease from calling the
                    // hook again for this voice.
                    sounding->config.endedWithoutRelease = true;
                    if (instrument->configurator != nullptr)
                        instrument->configurator->onVoiceStartRelease (sounding);
                }
            }
            return;
        case ZnCtrlMsg::groupRelease:
        {
            std::array<ZnVoice*, maxVoiceSlots> found {};
            for (int c = 0; c <= coms; ++c)
            {
                // The message's own note must be sounding or waiting on this bus before anything
                // is released; then the whole group on the bus goes, other notes included.
                const bool any = std::any_of (activeVoices.begin(), activeVoices.end(), [&] (ZnVoice* voice)
                {
                    return (matches (voice, msg.ext) && voice->active.load (std::memory_order_relaxed)
                            && voice->side == 0 && voice->complementIndex == c)
                           || waitsWith (voice, msg.ext, c);
                });
                if (! any)
                    continue;
                const int n = findVoicesOnString (msg, false, c, found);
                for (int i = 0; i < n; ++i)
                    applyFastRelease (found[(size_t) i]);
                // Waiting notes of the group on this bus end with it, as
                // they would if they had started.
                for (auto* voice : activeVoices)
                    if (voice->hasDeferredStart && voice->deferredSample != nullptr
                        && voice->deferredSample->info.groupId == msg.ext.articulation && voice->deferredSide == 0
                        && voice->deferredComplementIndex == c && voice->deferredConfig.allowFastRelease)
                        dropWaitingNote (voice);
            }
            return;
        }
        case ZnCtrlMsg::releaseAll:
            for (auto* voice : activeVoices)
            {
                // Waiting notes are dropped whatever their allowFastRelease says, unlike in
                // fastReleaseAll, so none starts after the release.
                dropWaitingNote (voice);
                if (voice->active.load (std::memory_order_relaxed) && ! voice->releasing)
                    startReleaseWithHook (voice);
            }
            return;
        case ZnCtrlMsg::fastReleaseAll:
            for (auto* voice : activeVoices)
            {
                // A waiting note that does not allow fast release is kept and still starts after
                // the fade.
                if (voice->hasDeferredStart && voice->deferredConfig.allowFastRelease)
                    dropWaitingNote (voice);
                applyFastRelease (voice);
            }
            return;
        default:
            return;
    }
}

ZnVoice* ZnAudioModule::chooseVoice()
{
    // The limit follows the instrument's current setting but never exceeds the voices built: with
    // 64 built and maxVoices lowered to 32, stealing begins once 32 are listed.
    const int limit = std::min (instrument->maxVoices, voiceCount);
    if ((int) activeVoices.size() < limit)
        for (int i = 0; i < voiceCount; ++i)
            if (auto* voice = voices[(size_t) i].get(); ! voice->active.load (std::memory_order_relaxed) && ! voice->listed)
                return voice;

    // Steal the oldest sounding voice. A listed voice that already ended is
    // never chosen: its waiting note would never start.
    ZnVoice* oldest = nullptr;
    for (auto* voice : activeVoices)
        if (voice->active.load (std::memory_order_relaxed) && (oldest == nullptr || voice->startStamp < oldest->startStamp))
            oldest = voice;
    if (oldest == nullptr)
        return nullptr;

    // Tells noteOnHelper to store the new note in the deferred fields instead of preparing the
    // voice, which is still sounding.
    oldest->hasDeferredStart = true;
    // The new stamp makes this voice the youngest, so the next steal falls on another one: of
    // stamps 5, 6 and 7, the voice with 5 is taken first, then the one with 6.
    oldest->startStamp = ZnVoice::nextStamp();
    oldest->envelope.fastReleaseTime = 0.001f;
    // The per-frame coefficient for a time constant of 1 ms: at 44,100 Hz that is 44.1 frames,
    // giving 1 - exp(-1 / 44.1), about 0.022. Setting both coefficients gives the normal and the
    // fast release the same short fade.
    const float coef = 1.0f - std::exp (-1.0f / (0.001f * instrument->engineRate));
    oldest->envelope.releaseCoef = coef;
    oldest->envelope.fastReleaseCoef = coef;
    applyFastRelease (oldest);
    return oldest;
}

ZnSample* ZnAudioModule::noteOnHelper (ZnCtrlExt& ext, int onSide, int complementIndex, ZnSample* mainSample)
{
    if (samplePool == nullptr || voiceCount == 0)
        return nullptr;
    const auto& dbName = dbNames[(size_t) std::clamp (complementIndex, 0, ZnInstrument::maxComplements)];

    ZnGroup* group = nullptr;
    const auto thresholds = instrument->getLayerThresholds();
    auto* sample = samplePool->findSample (dbName, ext.articulation, ext.note, ext.velocity,
                                           thresholds, group,
                                           instrument->roundRobinMode.load (std::memory_order_relaxed),
                                           roundRobinCounter, mainSample);
    // Checked before a voice is chosen, so a note without a sample steals nothing.
    if (sample == nullptr || group == nullptr)
        return nullptr;

    auto* voice = chooseVoice();
    if (voice == nullptr)
    {
        ++droppedNotes;
        return nullptr;
    }

    ZnVoice::VoiceConfig config;
    config.note = ext.note;
    config.velocity = (float) ext.velocity;
    config.pitchShift = ext.pitchShift;
    config.startPosition = 0.0;
    config.followsPitchBend = ext.followsPitchBend;
    config.toBendSum = false;
    config.followsModulation = ext.followsModulation;
    config.allowFastRelease = ext.allowFastRelease;
    config.endedWithoutRelease = false;

    // A copy for this note, so changes to it leave the group's envelope as it was.
    ZnEnvelopeConfig envelope = group->envelope;
    if (instrument->configurator != nullptr)
        instrument->configurator->configVoicePreparation (config, sample, envelope, ext, voice, complementIndex);

    // A stolen voice came from activeVoices and is still in it, so only the note is stored and
    // nothing is pushed.
    if (voice->hasDeferredStart)
    {
        voice->deferredSample = sample;
        voice->deferredConfig = config;
        voice->deferredEnvelope = envelope;
        voice->deferredSide = onSide;
        voice->deferredComplementIndex = complementIndex;
    }
    else if (voice->prepare (sample, config, envelope, onSide, complementIndex))
    {
        voice->listed = true;
        activeVoices.push_back (voice);
    }

    const int id = sample->info.groupId;
    // Main-bus samples from groups 21 to 24 and 76 to 80 are remembered, even when their start is
    // deferred; a note from group 25 leaves the earlier one in place.
    if (complementIndex == 0 && ((id >= 21 && id <= 24) || (id >= 76 && id <= 80)))
        instrument->lastMainSample.store (sample, std::memory_order_relaxed);
    return sample;
}

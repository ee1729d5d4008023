/*
 * Holds an engine instance's voices, clock list and event buffers together from construction to
 * destruction, and orders the changes to the clock list. Add, remove and reset requests become
 * commands for the clock gate and come back through applyClockCommand; beginBlock runs those that
 * other threads queued. Outgoing notes are placed in host time and stored in midiOut, while voice
 * changes go to the voice pool.
 */
#include "engine/ZnInstrument.h"

#include "engine/ZnClock.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnDSHelper.h"
#include "engine/ZnSamplePool.h"
#include "foundation/ZnTrace.h"
#include "foundation/LocalAppInfo.h"
#include "engine/ZnControlModule.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnVersion.h"

#include <algorithm>
#include <cmath>

juce::CriticalSection ZnInstrument::instrumentCreateFinishCS_;

ZnInstrument::ZnInstrument (int channels, bool streaming, int framesPerHalf, ZnSamplePool* pool,
                            ZnPluginExtAPI* api, const std::atomic<int32_t>* channelMap, int complements)
    : outputChannels (channels), diskStreaming (streaming), bufSize (framesPerHalf),
      numComs (std::clamp (complements, 0, maxComplements)), extApi (api), dsHelper (&ZnDSHelper::getInstance()),
      audioModule (this, pool), midiOutChannels (channelMap)
{
    audioModule.initVoices (diskStreaming);
    // addMidiEvent and appendClock compare against the capacity set here, so their push_back never
    // reallocates during a block.
    midiEvents.reserve (reservedEvents);
    clocks.reserve (reservedClocks);
    midiOut.ensureSize ((size_t) reservedMidiOutBytes);
    for (int b = 0; b <= maxComplements; ++b)
        busPointers[b] = { busBuffers[(size_t) b][0].data(), busBuffers[(size_t) b][1].data() };

    const juce::ScopedLock finishing (instrumentCreateFinishCS_);
    // Linear gain over velocity: 127 gives 1.0 and 64 gives about 0.504.
    velocityGain[0] = 0.0f;
    for (int v = 1; v < 128; ++v)
        velocityGain[(size_t) v] = (float) v / 127.0f;
    ZnProperty::setKey ("info", LocalAppInfo::getInstance().getAppName(), "Version", ZnVersion::product);
}

ZnInstrument::~ZnInstrument()
{
    TORVELL_TRACE_LOG ("~ZnInstrument out");
    configurator = nullptr;
    audioModule.destroyVoices();
    // Nothing renders any more: what is still queued is dropped with the list.
    for (auto* clock : clocks)
        if (clock != nullptr && clock->autoDelete)
            delete clock;   // never leaked; other clocks belong to their owners
    clocks.clear();
}

bool ZnInstrument::isHostNonRealtime() const noexcept
{
    if (renderingOffline.load (std::memory_order_relaxed))
        return true;
    // Without a host interface the instrument counts as realtime unless renderingOffline is set.
    return extApi != nullptr && extApi->isHostNonRealtime();
}

std::string ZnInstrument::getDbName() const
{
    const std::lock_guard<std::mutex> hold (dbNameLock);
    return dbName;
}

void ZnInstrument::setDbName (const std::string& name)
{
    // The lock covers the whole assignment, so getDbName copies either the old name or the new
    // one, never a half-written string.
    const std::lock_guard<std::mutex> hold (dbNameLock);
    dbName = name;
}

int32_t ZnInstrument::getLayerThreshold (int index) const noexcept
{
    if (index < 0 || index >= numLayerThresholds)
        return 0;
    return layerThresholds[(size_t) index].load (std::memory_order_relaxed);
}

bool ZnInstrument::setLayerThreshold (int index, int32_t velocity) noexcept
{
    if (index < 0 || index >= numLayerThresholds)
        return false;
    layerThresholds[(size_t) index].store (velocity, std::memory_order_relaxed);
    return true;
}

std::array<int32_t, ZnInstrument::numLayerThresholds> ZnInstrument::getLayerThresholds() const noexcept
{
    // A lookup compares against this one copy, so a boundary cannot change between its
    // comparisons.
    std::array<int32_t, numLayerThresholds> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = layerThresholds[i].load (std::memory_order_relaxed);
    return values;
}

void ZnInstrument::addMidiEvent (const ZnMidiEvent& event)
{
    if (midiEvents.size() >= midiEvents.capacity())
    {
        droppedEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    midiEvents.push_back (event);
}

bool ZnInstrument::beginBlock() noexcept
{
    // A nested call only raises the depth: after two successful calls it is 2, and the gate is
    // left at the second endBlock.
    if (clockGate.isHeld())
    {
        ++blockDepth;
        return true;
    }
    clockGate.noteBlock();
    if (! clockGate.tryEnter())
    {
        deferredBlocks.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    blockDepth = 1;
    // Queued changes run before the caller goes on, so the block starts with an up-to-date clock
    // list.
    clockGate.runQueued();
    return true;
}

void ZnInstrument::endBlock() noexcept
{
    if (blockDepth > 0 && --blockDepth == 0)
        clockGate.leave();
}

void ZnInstrument::applyClockCommand (const ZnClockCommand& command)
{
    switch (command.code)
    {
        case addCode:    appendClock (static_cast<ZnClock*> (command.object)); break;
        case removeCode: takeOutClock (static_cast<ZnClock*> (command.object)); break;
        case resetCode:  endAllClocks(); break;
        default:         break;
    }
}

void ZnInstrument::endClock (ZnClock* clock)
{
    // The clock is turned off while it still exists; after this call an auto-delete clock's
    // pointer is dangling.
    clock->turnOff();
    if (clock->autoDelete)
        delete clock;
}

void ZnInstrument::addClock (ZnClock* clock)
{
    // Null is refused because a null entry in the list marks a removed clock.
    if (clock != nullptr)
        clockGate.run ({ this, addCode, 0, 0, 0.0, clock });
}

void ZnInstrument::removeClock (ZnClock* clock)
{
    clockGate.run ({ this, removeCode, 0, 0, 0.0, clock });
}

void ZnInstrument::appendClock (ZnClock* clock) noexcept
{
    // Entries nulled by takeOutClock still take up room here until a walk drops them.
    if (clocks.size() >= clocks.capacity())
    {
        droppedClocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    clocks.push_back (clock);
}

void ZnInstrument::takeOutClock (ZnClock* clock)
{
    auto it = std::find (clocks.begin(), clocks.end(), clock);
    if (it == clocks.end())
        return;
    // Left in place as null so that a walk in progress keeps its position;
    // the walk drops null entries.
    *it = nullptr;
    endClock (clock);
}

void ZnInstrument::convertMessageToMidi (const ZnCtrlMsg& message)
{
    if (auto out = znMidiOutMessage (message, midiOutChannels, midiOutChannels != nullptr ? 4 : 0))
    {
        // With chunkStart 512, currentFrame 88, eventOffsetScale 2 and midiOutBase 10, frame 600
        // becomes host position 310, or midiOutLast if that is smaller.
        const double frame = (double) chunkStart + (double) currentFrame;
        const auto position = std::min<int64_t> (midiOutLast, midiOutBase + std::llround (frame / eventOffsetScale));
        // Each stored event takes its position (4 bytes) and size (2 bytes) too.
        const int bytes = 6 + out->getRawDataSize();
        // A three-byte note takes 9 bytes, so 227 of them fill 2043 of the 2048 bytes and the next
        // is dropped.
        if (midiOut.data.size() + bytes > reservedMidiOutBytes)
        {
            droppedMidiOut.fetch_add (1, std::memory_order_relaxed);
            return;
        }
        midiOut.addEvent (*out, (int) position);
    }
}

void ZnInstrument::configVoices (ZnCtrlMsg& message)
{
    audioModule.configVoices (message);
}

void ZnInstrument::reset()
{
    clockGate.run ({ this, resetCode, 0, 0, 0.0, nullptr });
}

void ZnInstrument::endAllClocks()
{
    for (auto*& clock : clocks)
        if (clock != nullptr)
        {
            auto* ending = clock;
            // The slot is cleared before the clock ends, so the list never holds a pointer to a
            // deleted clock.
            clock = nullptr;
            endClock (ending);
        }
    clocks.clear();

    // Sent after the clocks have ended, so none of them can start a note behind the release.
    ZnCtrlMsg message;
    message.type = ZnCtrlMsg::releaseAll;
    if (controlModule != nullptr)
        controlModule->processCtrlMsg (message);
    convertMessageToMidi (message);
    configVoices (message);
}

void ZnInstrument::setSamplerate (float rate)
{
    engineRate = rate;
    for (auto* follower : { &leftLevel, &rightLevel })
    {
        // A follower that closes this fraction of the gap each frame covers about 89 % of it in 10
        // ms, and with the release value in 300 ms. At 44100 the attack is about 0.005.
        follower->attack = 1.0f - std::exp (-2.2f / (0.01f * rate));
        follower->release = 1.0f - std::exp (-2.2f / (0.3f * rate));
    }
}

/*
 * Renders the instrument at the engine rate into work buffers and converts each stretch to the
 * host rate, or renders straight into the host buffer when the converter has no stages. Event
 * offsets are scaled once per callback, before the first stretch. Events left over after the last
 * one wait in a separate list for the next callback.
 */
#include "engine/SRCWrapper.h"

#include "engine/ZnInstrument.h"

#include <algorithm>
#include <limits>
#include <utility>

SRCWrapper::SRCWrapper (int hostRate, ZnInstrument* owner)
    : SRCWrapper (std::make_unique<WavSRC> (hostRate, blockSize), owner)
{
}

SRCWrapper::SRCWrapper (std::unique_ptr<WavSRC> converter, ZnInstrument* owner)
    : wavSRC (std::move (converter)), instrument (owner)
{
    conversion = wavSRC->hasStages();
    // Reserved here so that carrying events on the audio thread stays within the capacity.
    carried.reserve ((size_t) ZnInstrument::reservedEvents);
    if (! conversion)
    {
        instrument->setSamplerate ((float) wavSRC->hostRate);
        instrument->eventOffsetScale = 1.0f;
        return;
    }
    workLeft.assign ((size_t) wavSRC->maxEngineFrames(), 0.0f);
    workRight.assign ((size_t) wavSRC->maxEngineFrames(), 0.0f);
    instrument->setSamplerate ((float) wavSRC->engineRate);
    // Engine frames per host frame: 0.5 for an engine at 48000 and a host at 96000.
    instrument->eventOffsetScale = (float) wavSRC->engineRate / (float) wavSRC->hostRate;
}

void SRCWrapper::processAudio (juce::AudioBuffer<float>& buffer) noexcept
{
    processAudio (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void SRCWrapper::scaleEvents() noexcept
{
    const auto engine = (int64_t) wavSRC->engineRate, host = (int64_t) wavSRC->hostRate;
    // Scaled before the carried events join, since those already have engine offsets. With 48000
    // and 96000, offset 1001 becomes 500. The 64-bit product cannot overflow.
    for (auto& e : instrument->midiEvents)
        if (e.sampleOffset > 0)
            e.sampleOffset = (int32_t) ((int64_t) e.sampleOffset * engine / host);
    // Events carried from the last callback come first, at their engine offset.
    auto& events = instrument->midiEvents;
    // Inserted only if the list has room, because growing it would allocate; otherwise the carried
    // events wait for a later callback.
    if (! carried.empty() && events.size() + carried.size() <= events.capacity())
    {
        events.insert (events.begin(), carried.begin(), carried.end());
        carried.clear();
    }
}

void SRCWrapper::carryUndelivered() noexcept
{
    auto& events = instrument->midiEvents;
    // An offset of 0 or more marks an event as still undelivered; such events move to the carried
    // list and leave the instrument's.
    for (const auto& e : events)
        if (e.sampleOffset >= 0 && carried.size() < carried.capacity())
            carried.push_back (e);
    events.erase (std::remove_if (events.begin(), events.end(), [] (const ZnMidiEvent& e) { return e.sampleOffset >= 0; }),
                  events.end());
}

void SRCWrapper::processAudio (float* const* channels, int numChannels, int numFrames) noexcept
{
    if (numFrames <= 0 || (numChannels != 1 && numChannels != 2))
        return;
    if (! conversion)
    {
        instrument->processAudio (channels, numChannels, numFrames);
        return;
    }

    scaleEvents();
    const juce::ScopedNoDenormals noDenormals;
    float* work[2] { workLeft.data(), workRight.data() };
    for (int offset = 0; offset < numFrames;)
    {
        const int h = std::min (blockSize, numFrames - offset);
        // prepareCounts must run before process for the same h, as it also stores the counts
        // passed between stages.
        const int n = std::min (wavSRC->prepareCounts (h), (int) workLeft.size());
        // A stage may hold enough from earlier input to need no new frames; the conversion below
        // still has to write h outputs.
        if (n > 0)
        {
            // MIDI out of these engine frames lands in this stretch of the host block.
            instrument->midiOutBase = offset;
            instrument->midiOutLast = offset + h - 1;
            instrument->processAudio (work, numChannels, n);
        }
        if (numChannels == 2)
        {
            float* out[2] { channels[0] + offset, channels[1] + offset };
            wavSRC->process (work, n, out, h);
        }
        else
            wavSRC->process (work[0], n, channels[0] + offset, h);
        offset += h;
    }
    // Restores the full range, so no limit of the last stretch outlives this callback.
    instrument->midiOutBase = 0;
    instrument->midiOutLast = std::numeric_limits<int32_t>::max();
    carryUndelivered();
}

void SRCWrapper::reset() noexcept
{
    wavSRC->reset();
    carried.clear();
}

#pragma once

#include "engine/WavSRC.h"
#include "foundation/ZnMidiEvent.h"

#include <memory>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

class ZnInstrument;

/** Joins the engine rate to the host rate: chooses the engine rate and the
    conversion chain for the host rate, sets the instrument's rate, and per
    host callback has the instrument render at the engine rate in blocks of
    1,024 host frames and converts the result (or lets it render straight
    into the host buffer when the rates are equal).

    Event offsets of the host block are moved to the engine scale,
    trunc(offset x engine rate / host rate); an event whose engine offset
    lies beyond the engine frames rendered for the callback is carried to
    the next callback, never dropped. Built on the message thread (prepare);
    processAudio on the audio thread allocates nothing. */
class SRCWrapper
{
public:
    static constexpr int blockSize = 1024;

    SRCWrapper (int hostRate, ZnInstrument* instrument);
    /** With a converter already made for the host rate (blocks of blockSize). */
    SRCWrapper (std::unique_ptr<WavSRC> converter, ZnInstrument* instrument);

    /** Fills every frame of channels 0 and 1 (or channel 0 of a mono buffer). */
    void processAudio (juce::AudioBuffer<float>& buffer) noexcept;
    void processAudio (float* const* channels, int numChannels, int numFrames) noexcept;

    /** Audio thread, between two callbacks: the converter as new and no
        event carried, so that nothing of the callbacks so far comes out of
        the next (a host's reset). No allocation. */
    void reset() noexcept;

    int engineRate() const noexcept { return wavSRC->engineRate; }
    bool needsConversion() const noexcept { return conversion; }

    std::unique_ptr<WavSRC> wavSRC;
    ZnInstrument* instrument;
    std::vector<float> workLeft, workRight;

private:
    void scaleEvents() noexcept;
    void carryUndelivered() noexcept;

    bool conversion = false;
    std::vector<ZnMidiEvent> carried;
};

#pragma once

#include "dsp/ZnIRData.h"

#include <memory>

/** The reverb's four built-in impulse responses, decoded from their embedded WAV images once per
    process and shared read-only by every reverb: each `make` gives a new ZnIRData whose raw form
    refers to the shared samples and whose processed forms are its own.

    Threads: any. The first call for a response decodes it; a concurrent first call waits for that
    decode; later calls only take a reference. The decoded data lives until the process (or the
    plug-in's library) ends. */
class ZnBuiltInIRs
{
public:
    static constexpr int count = 4;
    /** The zeros in front of every response: the longest pre-delay, 500 ms, at up to 192 kHz. */
    static constexpr int preDelaySpace = 96000;

    /** Response index (IR type 0 to 3) over the shared decoded data; an empty response for an
        index out of range or an image that does not decode. */
    static std::unique_ptr<ZnIRData> make (int index);

    /** The shared decoded samples of response index (null when it does not decode). */
    static std::shared_ptr<const juce::AudioBuffer<float>> decoded (int index);
};

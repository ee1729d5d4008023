/*
 * Decodes each embedded response on first use and keeps the samples in static storage for later
 * callers. Both public functions check the index first, because decodeOnce uses it unchecked.
 */
#include "dsp/ZnBuiltInIRs.h"

#include "BinaryDataWave.h"

#include <array>
#include <mutex>

namespace
{
struct Decoded
{
    std::shared_ptr<const juce::AudioBuffer<float>> samples;
    float sampleRate = 44100.0f;
};

const Decoded& decodeOnce (int index)
{
    static std::array<std::once_flag, ZnBuiltInIRs::count> once;
    static std::array<Decoded, ZnBuiltInIRs::count> cache;
    // Each index has its own flag, so decoding one response does not hold up callers of another.
    // An image that decodes to nothing leaves null samples and is not tried again.
    std::call_once (once[(size_t) index], [index]
    {
        const auto image = BinaryDataWave::get (index);
        ZnIRData ir (image.data, image.size, ZnBuiltInIRs::preDelaySpace);
        if (! ir.isEmpty())
            cache[(size_t) index] = { std::make_shared<const juce::AudioBuffer<float>> (std::move (ir.rawIR)), ir.sampleRate };
    });
    return cache[(size_t) index];
}
} // namespace

static_assert (ZnBuiltInIRs::count == BinaryDataWave::count);

std::shared_ptr<const juce::AudioBuffer<float>> ZnBuiltInIRs::decoded (int index)
{
    if (index < 0 || index >= count)
        return nullptr;
    return decodeOnce (index).samples;
}

std::unique_ptr<ZnIRData> ZnBuiltInIRs::make (int index)
{
    if (index < 0 || index >= count)
        return std::make_unique<ZnIRData> (preDelaySpace);
    const auto& d = decodeOnce (index);
    return std::make_unique<ZnIRData> (d.samples, d.sampleRate, preDelaySpace);
}

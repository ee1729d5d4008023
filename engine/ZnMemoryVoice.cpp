/*
 * Reads a sample from the interleaved floats of its in-memory head, at whole or fractional
 * positions. processFrameHelper splits a position and passes it to getAudioSamples or resample,
 * while frameSource describes the stored frames for a caller that reads them itself. storedFrames
 * is the bound all of these reads share.
 */
#include "engine/ZnMemoryVoice.h"

#include "engine/ZnSample.h"

#include <algorithm>
#include <cmath>

uint64_t ZnMemoryVoice::storedFrames() const noexcept
{
    // A streamed head counts as empty while headState is 1. The acquire load keeps the head reads
    // that follow from moving ahead of it.
    if (sample->isStreamed)
        return sample->headState.load (std::memory_order_acquire) == 1 ? 0 : (uint64_t) sample->headFrames;
    return sample->wavFile.numFrames;
}

void ZnMemoryVoice::processFrameHelper (double p, float* left, float* right) noexcept
{
    const auto frame = (uint64_t) p;
    const double fraction = p - (double) frame;
    if (fraction == 0.0 || std::abs (fraction) < 0x1p-52)
        getAudioSamples (frame, left, right);
    else
        resample (frame, (float) fraction, left, right);
}

void ZnMemoryVoice::getAudioSamples (uint64_t frame, float* left, float* right) noexcept
{
    if (! active.load (std::memory_order_relaxed) || sample == nullptr)
        return;
    const auto channels = (uint64_t) sample->wavFile.numChannels;
    // On an early return the outputs are not written and keep the caller's values.
    if (frame >= storedFrames() || (frame + 1) * channels > sample->head.size())
        return;
    const float* f = sample->head.data() + frame * channels;
    *left = f[0];
    *right = channels == 2 ? f[1] : f[0];
}

void ZnMemoryVoice::resample (uint64_t frame, float t, float* left, float* right) noexcept
{
    if (! active.load (std::memory_order_relaxed) || sample == nullptr)
        return;
    const uint64_t frames = storedFrames();
    const auto channels = (uint64_t) sample->wavFile.numChannels;
    // Covers every index the lambda below can reach, since it answers 0 from frame index frames
    // on.
    if (frame >= frames || frames * channels > sample->head.size())
        return;
    const float* data = sample->head.data();
    const uint64_t numFrames = sample->wavFile.numFrames;
    const int outputs = channels == 2 ? 2 : 1;
    float result[2] {};
    for (int c = 0; c < outputs; ++c)
    {
        const auto at = [&] (uint64_t f) { return f < frames ? data[f * channels + (uint64_t) c] : 0.0f; };
        const float ym1 = frame > 0 ? at (frame - 1) : 0.0f;
        const float y0 = at (frame);
        // The sample's last two frames lack neighbours for four points. With 100 frames, 98 blends
        // linearly towards 99, and 99 continues the slope from 98: 0.2 then 0.5 gives 0.65 at t =
        // 0.5.
        if (frame + 2 == numFrames)
            result[c] = y0 + (at (frame + 1) - y0) * t;
        else if (frame + 1 == numFrames)
            result[c] = y0 + (y0 - ym1) * t;
        else
            result[c] = interpolate (ym1, y0, at (frame + 1), at (frame + 2), t);
    }
    *left = result[0];
    *right = outputs == 2 ? result[1] : result[0];
}

bool ZnMemoryVoice::frameSource (FrameSource& source) noexcept
{
    if (sample == nullptr)
        return false;
    const auto channels = (uint64_t) sample->wavFile.numChannels;
    const uint64_t stored = storedFrames();
    // The interior of the stored frames: no silence and no linear end case.
    const uint64_t frames = std::min (stored, sample->wavFile.numFrames);
    // Four-point reads span frame - 1 to frame + 2, so 4 frames leave positions from 1.0 to below
    // 2.0.
    if ((channels != 1 && channels != 2) || frames < 4 || stored * channels > sample->head.size())
        return false;
    source = { sample->head.data(), 0, (int) channels, 1.0, (double) (frames - 2) };
    return true;
}

/*
 * Picks an engine rate and a list of stages for the host rate, then passes audio through them in
 * order. Counts are worked out backwards from the wanted host frames and stored, and process
 * relies on them, so prepareCounts must precede it for the same block. Intermediate results go to
 * buffers sized at construction, while the last stage writes straight to the caller's output.
 */
#include "engine/WavSRC.h"

#include "engine/GenericResampler.h"
#include "engine/PolyphaseDecimator.h"
#include "engine/TwoXInterpolator.h"

#include <algorithm>
#include <cmath>

const std::vector<float> WavSRC::coefficients2x_ { 0.1108f, 0.3651f, 0.6428f, 0.8853f };

WavSRC::WavSRC (int rate, int maxHostFrames)
    : hostRate (std::clamp (rate, minHostRate, maxHostRate))
{
    const auto decimator = [] (float doubledRate)
    {
        // The low-pass runs inside the decimator at twice the rate of its input, which is the rate
        // the callers pass.
        return std::make_unique<PolyphaseDecimator> (coefficients2x_, std::make_shared<SRCFilter> (doubledRate, 18000.0f, 6));
    };
    switch (hostRate)
    {
        case 32000: engineRate = 48000; stages.push_back (decimator (96000.0f)); break;
        case 44100: engineRate = 44100; break;
        case 48000: engineRate = 48000; break;
        // 48000 doubled is 96000, and two thirds of that is 64000; the decimator's filter
        // therefore runs at 192000.
        case 64000:
            engineRate = 48000;
            stages.push_back (std::make_unique<TwoXInterpolator>());
            stages.push_back (decimator (192000.0f));
            break;
        case 88200: engineRate = 44100; stages.push_back (std::make_unique<TwoXInterpolator>()); break;
        case 96000: engineRate = 48000; stages.push_back (std::make_unique<TwoXInterpolator>()); break;
        case 176400:
        case 192000:
            engineRate = hostRate == 176400 ? 44100 : 48000;
            stages.push_back (std::make_unique<TwoXInterpolator>());
            stages.push_back (std::make_unique<TwoXInterpolator>());
            break;
        default:
            // Multiples of 11025 pair with the 44100 family, all other rates with 48000.
            engineRate = hostRate % 11025 == 0 ? 44100 : 48000;
            stages.push_back (std::make_unique<GenericResampler> ((double) engineRate, (double) hostRate));
            break;
    }

    // Room for the largest block any stage reads or writes for one host block.
    const double ratio = (double) engineRate / (double) hostRate;
    // For 1024 host frames at 32000 the ratio is 1.5, so the limit is 1536 + 8 = 1544. The room is
    // then the larger of that and 2048, plus 8: 2056.
    engineFramesLimit = (int) std::ceil (maxHostFrames * std::max (ratio, 1.0)) + 8;
    const int room = std::max (engineFramesLimit, maxHostFrames * 2) + 8;
    for (auto& buffer : stageBuffers)
        for (auto& channel : buffer)
            channel.assign ((size_t) room, 0.0f);
}

int WavSRC::prepareCounts (int hostFrames) noexcept
{
    int n = std::max (0, hostFrames);
    // Each stage's need is the output count of the stage before it. For 1024 frames at 64000 from
    // a fresh state, the decimator needs 1536 and the interpolator 768, which is returned.
    for (int k = (int) stages.size() - 1; k >= 0; --k)
    {
        stageOutputCounts[(size_t) k] = n;
        n = stages[(size_t) k]->getExpectedInputNumber (n);
    }
    return n;
}

void WavSRC::process (const float* input, int inputCount, float* output, int outputCount) noexcept
{
    const int last = (int) stages.size() - 1;
    const float* in = input;
    int inCount = inputCount;
    for (int k = 0; k <= last; ++k)
    {
        float* out = k == last ? output : stageBuffers[(size_t) k][0].data();
        // The stored count must match what the next stage expects, or its state would drift from
        // the block boundaries.
        const int outCount = k == last ? outputCount : stageOutputCounts[(size_t) k];
        stages[(size_t) k]->interpolate (in, inCount, out, outCount);
        in = out;
        inCount = outCount;
    }
}

void WavSRC::process (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept
{
    const int last = (int) stages.size() - 1;
    const float* in[2] { inputs[0], inputs[1] };
    int inCount = inputCount;
    for (int k = 0; k <= last; ++k)
    {
        float* buffers[2] { stageBuffers[(size_t) k][0].data(), stageBuffers[(size_t) k][1].data() };
        float* const* out = k == last ? outputs : buffers;
        const int outCount = k == last ? outputCount : stageOutputCounts[(size_t) k];
        stages[(size_t) k]->interpolate (in, inCount, out, outCount);
        // Takes the channel pointers themselves, since the local array holding them ends with this
        // pass.
        in[0] = out[0];
        in[1] = out[1];
        inCount = outCount;
    }
}

void WavSRC::reset() noexcept
{
    // Only the stages carry signal between blocks; the buffers are scratch space.
    for (auto& stage : stages)
        stage->reset();
}

// ZnVoice's block rendering: runs of frames read straight from memory in
// tight loops, every other frame through processFrame. Audio thread.
#include "engine/ZnVoice.h"

#include "engine/ZnConfigurator.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSample.h"

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
/** The envelope as a run advances it: every stage is level += (target -
    level) x coef; the attack hands over to the decay when it passes 1. */
struct EnvelopeRun
{
    float level;
    float target;
    float coef;
    bool attacking;      // in the attack, not releasing
    float decayTarget;
    float decayCoef;
    int attackEnd = -1;  // frame of the run in which the attack ended
};

#if defined(__SSE2__)
/** Two floats (left, right) from p into the low lanes. */
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
}

/** ZnVoice::interpolate on two lanes at once: the same operations in the
    same order, so each lane gives the scalar result exactly. */
inline __m128 interpolatePair (__m128 ym1, __m128 y0, __m128 y1, __m128 y2, float t) noexcept
{
    const auto k = [] (float v) { return _mm_set1_ps (v); };
    const __m128 z = _mm_sub_ps (k (t), k (0.5f));
    const __m128 e1 = _mm_add_ps (y0, y1), o1 = _mm_sub_ps (y1, y0);
    const __m128 e2 = _mm_add_ps (ym1, y2), o2 = _mm_sub_ps (y2, ym1);
    const __m128 c0 = _mm_add_ps (_mm_mul_ps (k (0.458689719f), e1), _mm_mul_ps (k (0.0413140208f), e2));
    const __m128 c1 = _mm_add_ps (_mm_mul_ps (k (0.480680257f), o1), _mm_mul_ps (k (0.175779253f), o2));
    const __m128 c2 = _mm_add_ps (_mm_mul_ps (k (-0.246185005f), e1), _mm_mul_ps (k (0.246140271f), e2));
    const __m128 c3 = _mm_add_ps (_mm_mul_ps (k (-0.360309243f), o1), _mm_mul_ps (k (0.10174986f), o2));
    return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, z), c2), z), c1), z), c0);
}
#endif

/** The frames of a run while the next position stays below limit and the
    envelope keeps the voice alive: the envelope level, then the frame by
    the reading rules of processFrameHelper (a fraction below 2^-52 reads
    the frame itself), every point inside data, whose frame `base` is
    data[0]. The first frame advances by step0, the others by step1, as
    processFrame recomputes the step after each advance. Returns the frames
    written; `position` and `env` end after them. */
template <int Stride>
int readRun (const float* data, uint64_t base, double limit, double& position, double step0, double step1,
             EnvelopeRun& env, int maxFrames, float* left, float* right, float* levels) noexcept
{
    double p = position;
    double step = step0;
    float level = env.level, target = env.target, coef = env.coef;
    bool attacking = env.attacking;
    const auto origin = (int64_t) base;
    int j = 0;
    for (; j < maxFrames; ++j)
    {
        const double next = p + step;
        if (! (next < limit))
            break;
        float advanced = level + (target - level) * coef;
        if (attacking && advanced > 1.0f)
        {
            advanced = 1.0f;
            attacking = false;
            target = env.decayTarget;
            coef = env.decayCoef;
            env.attackEnd = j;
        }
        else if (advanced <= 0.0f)
            break;
        level = levels[j] = advanced;

        // Positions stay far below 2^63: the signed conversions are the cheap ones.
        const auto frame = (int64_t) p;
        const double fraction = p - (double) frame;
        const float* y = data + (frame - origin) * Stride;
        if (fraction < 0x1p-52)
        {
            left[j] = y[0];
            right[j] = y[Stride - 1];
        }
        else
        {
            const auto t = (float) fraction;
#if defined(__SSE2__)
            if constexpr (Stride == 2)
            {
                const __m128 r = interpolatePair (loadPair (y - 2), loadPair (y), loadPair (y + 2), loadPair (y + 4), t);
                left[j] = _mm_cvtss_f32 (r);
                right[j] = _mm_cvtss_f32 (_mm_shuffle_ps (r, r, 1));
            }
            else
#endif
            {
                left[j] = ZnVoice::interpolate (y[-Stride], y[0], y[Stride], y[2 * Stride], t);
                right[j] = Stride == 2 ? ZnVoice::interpolate (y[-1], y[1], y[3], y[5], t) : left[j];
            }
        }
        p = next;
        step = step1;
    }
    position = p;
    env.level = level;
    return j;
}
} // namespace

int ZnVoice::renderRun (const FrameSource& source, float* left, float* right, int maxFrames) noexcept
{
    const double step1 = nextStep();
    if (! (position >= source.first) || ! (step > 0.0) || ! (step1 > 0.0))
        return 0;
    double limit = source.limit;
    if (sample->info.useLoop == 0)
        limit = std::min (limit, (double) config.endFrame);
    if (! (position + step < limit))
        return 0;

    // The stage tests of advanceEnvelope, once for the run.
    EnvelopeRun env { envelopeLevel, envelope.sustainGain, envelope.decayCoef, false,
                      envelope.sustainGain, envelope.decayCoef };
    if (releasing)
    {
        env.target = releaseTarget;
        env.coef = envelope.releaseCoef;
    }
    else if (attacking)
    {
        env.target = attackTarget;
        env.coef = envelope.attackCoef;
        env.attacking = true;
    }

    float levels[maxBlockFrames];
    maxFrames = std::min (maxFrames, maxBlockFrames);
    double p = position;
    const int n = source.stride == 2
                      ? readRun<2> (source.data, source.base, limit, p, step, step1, env, maxFrames, left, right, levels)
                      : readRun<1> (source.data, source.base, limit, p, step, step1, env, maxFrames, left, right, levels);
    if (n == 0)
        return 0;

    if (auto* hook = instrument->configurator)
        hook->configVoiceBlock (left, right, n, sample, this);
    const float velocity = config.velocity;
    const float sampleGain = sample->info.gain.load (std::memory_order_relaxed);
    for (int j = 0; j < n; ++j)
    {
        const float g = levels[j] * velocity * sampleGain;
        left[j] *= g;
        right[j] *= g;
    }

    position = p;
    step = step1;
    envelopeLevel = env.level;
    if (env.attackEnd >= 0)
        attacking = false;
    return n;
}

int ZnVoice::renderBlock (float* left, float* right, int n) noexcept
{
    n = std::min (n, maxBlockFrames);
    int i = 0;
    while (i < n)
    {
        if (! active.load (std::memory_order_relaxed))
        {
            std::fill (left + i, left + n, 0.0f);
            std::fill (right + i, right + n, 0.0f);
            return n;
        }
        if (! modulator->enabled && position >= 0.0)
        {
            FrameSource source;
            if (frameSource (source))
            {
                const int run = renderRun (source, left + i, right + i, n - i);
                if (run > 0)
                {
                    i += run;
                    continue;
                }
            }
        }
        const uint32_t resets = resetCount;
        if (! processFrame (left + i, right + i))
            left[i] = right[i] = 0.0f;
        ++i;
        if (resetCount != resets)
            return i;
    }
    return n;
}

// ZnVoice's block rendering: runs of frames read straight from memory in
// tight loops, every other frame through processFrame. Audio thread.
#include "engine/ZnVoice.h"

#include "engine/ZnConfigurator.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSample.h"

#include <algorithm>
#include <climits>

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

/** How a planned frame is read: fractions[j] holds the fraction of its
    position as a float, or readFrameItself where the reading rules take the
    frame itself (a fraction below 2^-52). */
constexpr float readFrameItself = -1.0f;

/** A run's frames while the next position stays below limit and the
    envelope keeps the voice alive: for each, the envelope level (the same
    serial steps as processFrame, the attack handing over on the frame that
    passes 1), where its frame lies in the data (offsets, in floats, of the
    frame with index `origin` at 0) and its fraction. The first frame
    advances by step0, the others by step1, as processFrame recomputes the
    step after each advance. Returns the frames planned; `position` and
    `env` end after them. */
int planRun (double limit, double& position, double step0, double step1, int64_t origin, int stride,
             EnvelopeRun& env, int maxFrames, float* levels, int32_t* offsets, float* fractions) noexcept
{
    double p = position;
    double step = step0;
    float level = env.level, target = env.target, coef = env.coef;
    bool attacking = env.attacking;
    bool settled = false;
    const auto place = [&] (int j) noexcept
    {
        // Positions stay far below 2^63: the signed conversions are the cheap ones.
        const auto frame = (int64_t) p;
        const double fraction = p - (double) frame;
        offsets[j] = (int32_t) ((frame - origin) * stride);
        fractions[j] = fraction < 0x1p-52 ? readFrameItself : (float) fraction;
    };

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
        else if (advanced == level)
        {
            // The step rounds to nothing: the level stays for the rest of the stage.
            settled = true;
            break;
        }
        level = levels[j] = advanced;
        place (j);
        p = next;
        step = step1;
    }
    if (settled)
        for (; j < maxFrames; ++j)
        {
            const double next = p + step;
            if (! (next < limit))
                break;
            levels[j] = level;
            place (j);
            p = next;
            step = step1;
        }
    position = p;
    env.level = level;
    return j;
}

/** One planned frame, either channel (y points at its frame's sample of
    that channel, stride floats a frame). */
inline float readPlanned (const float* y, int stride, float fraction) noexcept
{
    if (fraction == readFrameItself)
        return y[0];
    return ZnVoice::interpolate (y[-stride], y[0], y[stride], y[2 * stride], fraction);
}

#if defined(__SSE2__)
/** Four float lanes for ZnVoice::interpolateLanes. */
struct Lanes
{
    Lanes (__m128 x) noexcept : v (x) {}
    explicit Lanes (float x) noexcept : v (_mm_set1_ps (x)) {}
    __m128 v;
};
inline Lanes operator+ (Lanes a, Lanes b) noexcept { return _mm_add_ps (a.v, b.v); }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return _mm_mul_ps (a.v, b.v); }

/** The interpolated lanes, or y0 where the fraction asks for the frame itself. */
inline __m128 interpolateOrFrame (__m128 ym1, __m128 y0, __m128 y1, __m128 y2, __m128 t) noexcept
{
    const __m128 r = ZnVoice::interpolateLanes<Lanes> (ym1, y0, y1, y2, t).v;
    const __m128 itself = _mm_cmplt_ps (t, _mm_setzero_ps());
    return _mm_or_ps (_mm_and_ps (itself, y0), _mm_andnot_ps (itself, r));
}

/** Two stereo frames at y and z: [left y, right y, left z, right z]. */
inline __m128 readPairOfFrames (const float* y, const float* z, __m128 t) noexcept
{
    const __m128 a = _mm_loadu_ps (y - 2), b = _mm_loadu_ps (y + 2);   // frames -1, 0 and 1, 2 of y
    const __m128 c = _mm_loadu_ps (z - 2), d = _mm_loadu_ps (z + 2);
    return interpolateOrFrame (_mm_movelh_ps (a, c), _mm_movehl_ps (c, a), _mm_movelh_ps (b, d),
                               _mm_movehl_ps (d, b), t);
}
#endif

/** The planned frames into left[] and right[] (mono: the same in both).
    Four frames at a time in SIMD lanes, giving the per-frame results
    exactly. */
void readPlannedFrames (const float* data, int stride, const int32_t* offsets, const float* fractions, int n,
                        float* left, float* right) noexcept
{
    int j = 0;
#if defined(__SSE2__)
    if (stride == 2)
        for (; j + 4 <= n; j += 4)
        {
            const __m128 t = _mm_loadu_ps (fractions + j);
            const __m128 first = readPairOfFrames (data + offsets[j], data + offsets[j + 1], _mm_unpacklo_ps (t, t));
            const __m128 second = readPairOfFrames (data + offsets[j + 2], data + offsets[j + 3], _mm_unpackhi_ps (t, t));
            _mm_storeu_ps (left + j, _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (right + j, _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)));
        }
    else
        for (; j + 4 <= n; j += 4)
        {
            // Each load holds one frame's four points; transposed, a point of four frames.
            __m128 ym1 = _mm_loadu_ps (data + offsets[j] - 1), y0 = _mm_loadu_ps (data + offsets[j + 1] - 1);
            __m128 y1 = _mm_loadu_ps (data + offsets[j + 2] - 1), y2 = _mm_loadu_ps (data + offsets[j + 3] - 1);
            _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);
            const __m128 r = interpolateOrFrame (ym1, y0, y1, y2, _mm_loadu_ps (fractions + j));
            _mm_storeu_ps (left + j, r);
            _mm_storeu_ps (right + j, r);
        }
#endif
    for (; j < n; ++j)
    {
        const float* y = data + offsets[j];
        left[j] = readPlanned (y, stride, fractions[j]);
        right[j] = stride == 2 ? readPlanned (y + 1, 2, fractions[j]) : left[j];
    }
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
    // The planned offsets are 32-bit.
    if (! ((limit - (double) source.base + 4.0) * source.stride < (double) INT32_MAX))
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
    int32_t offsets[maxBlockFrames];
    float fractions[maxBlockFrames];
    maxFrames = std::min (maxFrames, maxBlockFrames);
    double p = position;
    const int n = planRun (limit, p, step, step1, (int64_t) source.base, source.stride, env, maxFrames, levels,
                           offsets, fractions);
    if (n == 0)
        return 0;
    readPlannedFrames (source.data, source.stride, offsets, fractions, n, left, right);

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

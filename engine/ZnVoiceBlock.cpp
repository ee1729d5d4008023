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
/** The envelope as a run advances it (ZnVoice's stage, with the level). */
struct EnvelopeRun
{
    float level;
    float target;
    float coef;
    bool attacking;
    float decayTarget;
    float decayCoef;
    int attackEnd = -1;  // frame of the run in which the attack ended
};

/** How a planned frame is read: fractions[j] holds the fraction of its
    position as a float, or readFrameItself where the reading rules take the
    frame itself (a fraction below 2^-52). */
constexpr float readFrameItself = -1.0f;

/** Places a run's frames one after the other: their positions first (the
    first frame advances by the voice's step, the others by step1, as
    processFrame recomputes the step after each advance), then split() says
    where each frame lies in the data (offsets, in floats, of the frame with
    index `origin` at 0) and gives its fraction. */
struct FramePlacer
{
    double position, step, step1, limit;
    int64_t origin;
    int stride;
    double* positions;
    int32_t* offsets;
    float* fractions;

    /** The next frame's position advances below limit. */
    bool fits() const noexcept { return position + step < limit; }

    void place (int j) noexcept
    {
        positions[j] = position;
        position += step;
        step = step1;
    }

    /** Offsets and fractions of the first n frames placed. */
    void split (int n) const noexcept
    {
        int j = 0;
#if defined(__SSE2__)
        // Two frames at a time where every position converts to 32 bits.
        if (limit < 0x1p31 && origin < INT32_MAX)
        {
            const __m128i base = _mm_set1_epi32 ((int32_t) origin);
            const __m128d tiny = _mm_set1_pd (0x1p-52);
            const __m128 itself = _mm_set1_ps (readFrameItself);
            for (; j + 2 <= n; j += 2)
            {
                const __m128d p = _mm_loadu_pd (positions + j);
                const __m128i frame = _mm_cvttpd_epi32 (p);
                const __m128d fraction = _mm_sub_pd (p, _mm_cvtepi32_pd (frame));
                const __m128 small = _mm_castpd_ps (_mm_cmplt_pd (fraction, tiny));
                const __m128 isSmall = _mm_shuffle_ps (small, small, _MM_SHUFFLE (2, 0, 2, 0));
                const __m128 f = _mm_cvtpd_ps (fraction);
                const __m128 picked = _mm_or_ps (_mm_and_ps (isSmall, itself), _mm_andnot_ps (isSmall, f));
                __m128i offset = _mm_sub_epi32 (frame, base);
                if (stride == 2)
                    offset = _mm_slli_epi32 (offset, 1);
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (offsets + j), offset);
                _mm_storel_pi (reinterpret_cast<__m64*> (fractions + j), picked);
            }
        }
#endif
        for (; j < n; ++j)
        {
            // Positions stay far below 2^63: the signed conversions are the cheap ones.
            const auto frame = (int64_t) positions[j];
            const double fraction = positions[j] - (double) frame;
            offsets[j] = (int32_t) ((frame - origin) * stride);
            fractions[j] = fraction < 0x1p-52 ? readFrameItself : (float) fraction;
        }
    }
};

/** A run's frames while they fit and the envelope keeps the voice alive,
    the envelope stepped here: the same serial steps as processFrame, the
    attack handing over on the frame that passes 1. Returns the frames
    placed, their levels in levels[]; `env` ends after them. */
int placeWithEnvelope (FramePlacer& placer, EnvelopeRun& env, int maxFrames, float* levels) noexcept
{
    float level = env.level, target = env.target, coef = env.coef;
    bool attacking = env.attacking;
    bool settled = false;
    int j = 0;
    for (; j < maxFrames && placer.fits(); ++j)
    {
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
        placer.place (j);
    }
    if (settled)
        for (; j < maxFrames && placer.fits(); ++j)
        {
            levels[j] = level;
            placer.place (j);
        }
    env.level = level;
    return j;
}

/** A run's frames while they fit and the planned levels keep the voice
    alive. Returns the frames placed. */
int placeWithPlan (FramePlacer& placer, const float* planned, int maxFrames) noexcept
{
    int j = 0;
    for (; j < maxFrames && placer.fits() && planned[j] > 0.0f; ++j)
        placer.place (j);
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

ZnVoice::EnvelopeStage ZnVoice::envelopeStage() const noexcept
{
    // The stage tests of advanceEnvelope.
    EnvelopeStage stage { envelope.sustainGain, envelope.decayCoef, false, envelope.sustainGain, envelope.decayCoef };
    if (releasing)
    {
        stage.target = releaseTarget;
        stage.coef = envelope.releaseCoef;
    }
    else if (attacking)
    {
        stage.target = attackTarget;
        stage.coef = envelope.attackCoef;
        stage.attacking = true;
    }
    return stage;
}

const float* ZnVoice::plannedLevels (int& count, int& attackEnd) const noexcept
{
    const auto& plan = envelopePlan;
    if (plan.levels == nullptr || plan.used >= plan.steps)
        return nullptr;
    const int u = plan.used;
    auto expected = plan.start;
    if (plan.attackEnd >= 0 && u > plan.attackEnd)
    {
        expected.target = expected.decayTarget;
        expected.coef = expected.decayCoef;
        expected.attacking = false;
    }
    const float level = u == 0 ? plan.startLevel : plan.levels[u - 1];
    if (! (envelopeLevel == level) || ! (envelopeStage() == expected))
        return nullptr;
    count = plan.steps - u;
    attackEnd = plan.attackEnd >= u ? plan.attackEnd - u : -1;
    return plan.levels + u;
}

void ZnVoice::planEnvelopes (ZnVoice* const* voices, int count, int steps, float* levels) noexcept
{
    constexpr int lanes = envelopePlanLanes;
    count = std::clamp (count, 0, lanes);
    steps = std::clamp (steps, 0, maxBlockFrames);
    // A lone voice steps its envelope beside its positions for less.
    if (count < 2 || steps == 0)
        return;

    // Unused lanes step a silent envelope that stays at 0.
    alignas (16) float level[lanes] {}, target[lanes] {}, coef[lanes] {}, decayTarget[lanes] {}, decayCoef[lanes] {};
    int attackEnd[lanes];
    bool attacking[lanes] {};
    std::fill_n (attackEnd, lanes, -1);
    for (int k = 0; k < count; ++k)
    {
        const auto stage = voices[k]->envelopeStage();
        level[k] = voices[k]->envelopeLevel;
        target[k] = stage.target;
        coef[k] = stage.coef;
        attacking[k] = stage.attacking;
        decayTarget[k] = stage.decayTarget;
        decayCoef[k] = stage.decayCoef;
        voices[k]->envelopePlan = { levels + (size_t) k * maxBlockFrames, steps, 0, -1, level[k], stage };
    }

#if defined(__SSE2__)
    // Two vectors of four lanes, stepped four steps at a time; each group of
    // four steps is transposed into the lanes' rows.
    constexpr int vectors = lanes / 4;
    __m128 l[vectors], t[vectors], c[vectors], dt[vectors], dc[vectors], a[vectors];
    for (int v = 0; v < vectors; ++v)
    {
        l[v] = _mm_load_ps (level + 4 * v);
        t[v] = _mm_load_ps (target + 4 * v);
        c[v] = _mm_load_ps (coef + 4 * v);
        dt[v] = _mm_load_ps (decayTarget + 4 * v);
        dc[v] = _mm_load_ps (decayCoef + 4 * v);
        const auto lane = [&] (int k) { return attacking[4 * v + k] ? -1 : 0; };
        a[v] = _mm_castsi128_ps (_mm_set_epi32 (lane (3), lane (2), lane (1), lane (0)));
    }
    const __m128 one = _mm_set1_ps (1.0f);
    bool anyAttacking = std::find (attacking, attacking + lanes, true) != attacking + lanes;
    for (int s = 0; s < steps; s += 4)
    {
        __m128 out[vectors][4];
        for (int q = 0; q < 4; ++q)
            for (int v = 0; v < vectors; ++v)
            {
                __m128 advanced = _mm_add_ps (l[v], _mm_mul_ps (_mm_sub_ps (t[v], l[v]), c[v]));
                if (anyAttacking)
                {
                    const __m128 passes = _mm_and_ps (a[v], _mm_cmpgt_ps (advanced, one));
                    if (const int m = _mm_movemask_ps (passes); m != 0)
                    {
                        for (int k = 0; k < 4; ++k)
                            if ((m & (1 << k)) != 0)
                                attackEnd[4 * v + k] = s + q;
                        const auto pick = [passes] (__m128 x, __m128 y)
                        { return _mm_or_ps (_mm_and_ps (passes, x), _mm_andnot_ps (passes, y)); };
                        advanced = pick (one, advanced);
                        t[v] = pick (dt[v], t[v]);
                        c[v] = pick (dc[v], c[v]);
                        a[v] = _mm_andnot_ps (passes, a[v]);
                        anyAttacking = (_mm_movemask_ps (a[0]) | _mm_movemask_ps (a[vectors - 1])) != 0;
                    }
                }
                l[v] = out[v][q] = advanced;
            }
        for (int v = 0; v < vectors; ++v)
        {
            _MM_TRANSPOSE4_PS (out[v][0], out[v][1], out[v][2], out[v][3]);
            for (int k = 0; k < 4; ++k)
                _mm_storeu_ps (levels + (size_t) (4 * v + k) * maxBlockFrames + s, out[v][k]);
        }
    }
#else
    for (int k = 0; k < count; ++k)
    {
        float x = level[k], tk = target[k], ck = coef[k];
        bool ak = attacking[k];
        float* row = levels + (size_t) k * maxBlockFrames;
        for (int s = 0; s < steps; ++s)
        {
            x += (tk - x) * ck;
            if (ak && x > 1.0f)
            {
                x = 1.0f;
                ak = false;
                tk = decayTarget[k];
                ck = decayCoef[k];
                attackEnd[k] = s;
            }
            row[s] = x;
        }
    }
#endif
    for (int k = 0; k < count; ++k)
        voices[k]->envelopePlan.attackEnd = attackEnd[k];
}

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
    // The placed offsets are 32-bit.
    if (! ((limit - (double) source.base + 4.0) * source.stride < (double) INT32_MAX))
        return 0;

    double positions[maxBlockFrames];
    int32_t offsets[maxBlockFrames];
    float fractions[maxBlockFrames];
    maxFrames = std::min (maxFrames, maxBlockFrames);
    FramePlacer placer { position, step, step1, limit, (int64_t) source.base, source.stride,
                         positions, offsets, fractions };

    const auto stage = envelopeStage();
    EnvelopeRun env { envelopeLevel, stage.target, stage.coef, stage.attacking, stage.decayTarget, stage.decayCoef };
    float steppedLevels[maxBlockFrames];
    const float* levels = steppedLevels;
    int plannedCount = 0, plannedAttackEnd = -1;
    int n = 0;
    if (const float* planned = plannedLevels (plannedCount, plannedAttackEnd))
    {
        n = placeWithPlan (placer, planned, std::min (maxFrames, plannedCount));
        levels = planned;
        if (n > 0)
            env.level = planned[n - 1];
        if (plannedAttackEnd >= 0 && plannedAttackEnd < n)
            env.attackEnd = plannedAttackEnd;
    }
    else
        n = placeWithEnvelope (placer, env, maxFrames, steppedLevels);
    if (n == 0)
        return 0;
    placer.split (n);
    readPlannedFrames (source.data, source.stride, offsets, fractions, n, left, right);

    if (auto* hook = instrument->configurator)
        hook->configVoiceBlock (left, right, n, sample, this);
    const float velocity = config.velocity;
    const float sampleGain = sample->info.boundedGain();
    for (int j = 0; j < n; ++j)
    {
        const float g = levels[j] * velocity * sampleGain;
        left[j] = boundedLevel (left[j] * g);
        right[j] = boundedLevel (right[j] * g);
    }

    position = placer.position;
    step = step1;
    envelopeLevel = env.level;
    envelopePlan.used += n;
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

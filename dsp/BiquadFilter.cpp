/*
 * Turns filter settings into normalised biquad coefficients and runs them over audio. The writer
 * side keeps its own copy of the last design for the response curves and publishes another through
 * a triple buffer. Each processing call first takes a newly published set into the sections, then
 * filters, with histories in double precision. Two-channel filters go through the vectorised
 * chain, even when alone; other channel counts use the scalar loop.
 */
#include "dsp/BiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>

// A negative count becomes 0 before the cast to size_t, which would otherwise turn it into a huge
// size. With no sections the processing calls leave the audio untouched.
BiquadFilter::BiquadFilter (int numChannels)
    : RBJFilter (std::max (0, numChannels)), sections_ ((size_t) std::max (0, numChannels))
{
}

void BiquadFilter::prepare (RBJFilterType type, float sampleRate, float frequency, float q, float gainDb) noexcept
{
    const int typeIndex = (int) type;
    // An unknown type would match no case below and publish the initial zeros, a filter that
    // outputs silence.
    if (typeIndex < 0 || typeIndex > 4)
        return;
    // This has to be tested separately: comparisons with NaN are false, so a NaN would slip
    // through the range checks that follow.
    if (! (std::isfinite (sampleRate) && std::isfinite (frequency) && std::isfinite (q) && std::isfinite (gainDb)))
        return;
    // A frequency of 0 or of half the rate makes sin(w0) zero: the peak would divide 0 by 0.
    if (sampleRate <= 0.0f || frequency <= 0.0f || (double) frequency >= (double) sampleRate * 0.5 || q < 1e-6f)
        return;

    const double qc = convertQ (q);
    const double w0 = 2.0 * M_PI * (double) frequency / (double) sampleRate;
    const double cs = std::cos (w0);
    const double sn = std::sin (w0);
    const double alpha = sn / (2.0 * qc);
    // A is the square root of the linear gain, hence 40 and not 20. For +6 dB it is about 1.41,
    // and the peak reaches A * A, about 2, at its centre.
    const double A = std::pow (10.0, (double) gainDb / 40.0);
    const double sqrtA2Alpha = std::sqrt (A) * sn / qc; // 2 sqrt(A) alpha

    double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type)
    {
        case RBJFilterType::highPass:
            b0 = (1.0 + cs) / 2.0;
            b1 = -(1.0 + cs);
            b2 = (1.0 + cs) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;
        case RBJFilterType::lowShelf:
            b0 = A * ((A + 1.0) - (A - 1.0) * cs + sqrtA2Alpha);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
            b2 = A * ((A + 1.0) - (A - 1.0) * cs - sqrtA2Alpha);
            a0 = (A + 1.0) + (A - 1.0) * cs + sqrtA2Alpha;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
            a2 = (A + 1.0) + (A - 1.0) * cs - sqrtA2Alpha;
            break;
        case RBJFilterType::peak:
        {
            // The peak takes its width in octaves, 1 / qc, so q = 1 gives about 1.41 octaves. The
            // factor w0 / sn makes up for the bilinear transform narrowing the band towards half
            // the rate. The division relies on the frequency check above keeping sn from zero.
            const double alphaPeak = sn * std::sinh (0.6931471805599453 / (2.0 * qc) * w0 / sn);
            b0 = 1.0 + alphaPeak * A;
            b1 = -2.0 * cs;
            b2 = 1.0 - alphaPeak * A;
            a0 = 1.0 + alphaPeak / A;
            a1 = -2.0 * cs;
            a2 = 1.0 - alphaPeak / A;
            break;
        }
        case RBJFilterType::highShelf:
            b0 = A * ((A + 1.0) + (A - 1.0) * cs + sqrtA2Alpha);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
            b2 = A * ((A + 1.0) + (A - 1.0) * cs - sqrtA2Alpha);
            a0 = (A + 1.0) - (A - 1.0) * cs + sqrtA2Alpha;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
            a2 = (A + 1.0) - (A - 1.0) * cs - sqrtA2Alpha;
            break;
        case RBJFilterType::lowPass:
            b0 = (1.0 - cs) / 2.0;
            b1 = 1.0 - cs;
            b2 = (1.0 - cs) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;
    }

    // Dividing by a0 lets the sections run without a division per sample; a0 itself is not kept.
    Coefficients c { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0, sampleRate };
    // Finite settings can still overflow: a gain of 20000 dB makes A infinite and the quotients
    // NaN. One such value in a recursion would stay in the history, so the previous design is
    // kept.
    if (! (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1) && std::isfinite (c.a2)))
        return;

    design_ = c;
    pending_.publish (c);
}

void BiquadFilter::takePendingCoefficients() noexcept
{
    Coefficients c;
    // Without a new set the sections keep the coefficients they have, so this can be called at the
    // start of every block.
    if (! pending_.fetch (c))
        return;
    for (auto& s : sections_)
        s.setCoefficients (c.b0, c.b1, c.b2, c.a1, c.a2);
    if (! sections_.empty())
        sections_[0].sampleRate = c.sampleRate;
}

namespace
{
// Two doubles side by side (left, right) and two floats: each lane does the scalar section's
// arithmetic in the same order, so the results are those of `RBJBiquad::filter`, bit for bit.
using Pair = double __attribute__ ((vector_size (16)));
using FloatPair = float __attribute__ ((vector_size (8)));

/** A section's coefficients and the histories of both channels, in registers or on the stack. */
struct StereoSection
{
    Pair b0, b1, b2, a1, a2;
    Pair x1, x2, y1, y2;
};

inline Pair pair (double left, double right) noexcept
{
    return Pair { left, right };
}

/** The value a filter stores and the next one reads: rounded to float, widened again. */
inline Pair throughFloat (Pair v) noexcept
{
    return __builtin_convertvector (__builtin_convertvector (v, FloatPair), Pair);
}

inline StereoSection load (const RBJBiquad& l, const RBJBiquad& r) noexcept
{
    return { pair (l.b0, r.b0), pair (l.b1, r.b1), pair (l.b2, r.b2), pair (l.a1, r.a1), pair (l.a2, r.a2),
             pair (l.x1, r.x1), pair (l.x2, r.x2), pair (l.y1, r.y1), pair (l.y2, r.y2) };
}

// Only the histories go back, since running a section leaves its coefficients unchanged.
inline void store (const StereoSection& s, RBJBiquad& l, RBJBiquad& r) noexcept
{
    l.x1 = s.x1[0], l.x2 = s.x2[0], l.y1 = s.y1[0], l.y2 = s.y2[0];
    r.x1 = s.x1[1], r.x2 = s.x2[1], r.y1 = s.y1[1], r.y2 = s.y2[1];
}

/** count sections in series over two channels: per sample, each section's output (rounded to
    float) is the next one's input. */
void runSections (StereoSection* sections, int count, int numSamples, float* left, float* right) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        Pair x = pair ((double) left[i], (double) right[i]);
        for (int k = 0; k < count; ++k)
        {
            StereoSection& s = sections[k];
            // The feedback uses y in full double precision; only the value handed to the next
            // section is rounded. Feeding the rounded value back would change the results.
            const Pair y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
            // The older value must be moved first, or x2 and y2 would receive the current sample
            // instead of the previous one.
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = throughFloat (y);
        }
        left[i] = (float) x[0];
        right[i] = (float) x[1];
    }
}

/** One channel through one section, the history in locals. */
void runSection (RBJBiquad& s, const float* input, float* output, int numSamples) noexcept
{
    // Each input sample is read before its output is written, so input and output may be the same
    // buffer.
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = input[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        output[i] = (float) y;
    }
    s.x1 = x1, s.x2 = x2, s.y1 = y1, s.y2 = y2;
}
} // namespace

void BiquadFilter::processChain (BiquadFilter* const* filters, int count, int numSamples, float* const* channels) noexcept
{
    // Longer chains run in batches: 11 stereo filters make one of 8 and one of 3, the second
    // reading the buffers the first has just written. Within a batch a filter may appear only
    // once, as two copies would start from the same history and the later store would win.
    constexpr int maxSections = 8;
    StereoSection sections[maxSections];
    for (int first = 0; first < count;)
    {
        auto& head = *filters[first];
        if (head.sections_.size() != 2) // not a stereo filter: it runs on its own
        {
            // This cannot recurse endlessly: process comes back here only for filters with exactly
            // two sections.
            head.process (numSamples, channels);
            ++first;
            continue;
        }
        int m = 0;
        // The batch ends before the first filter that is not stereo, which becomes the next head
        // and so keeps its place in the order. The head itself is stereo, so m is at least 1 and
        // the outer loop advances.
        for (; m < maxSections && first + m < count && filters[first + m]->sections_.size() == 2; ++m)
        {
            auto& f = *filters[first + m];
            // Must come before load, which copies the coefficients; otherwise the batch would run
            // this block with the old design.
            f.takePendingCoefficients();
            sections[m] = load (f.sections_[0], f.sections_[1]);
        }
        if (numSamples > 0)
            runSections (sections, m, numSamples, channels[0], channels[1]);
        for (int k = 0; k < m; ++k)
        {
            auto& f = *filters[first + k];
            store (sections[k], f.sections_[0], f.sections_[1]);
        }
        first += m;
    }
}

void BiquadFilter::process (int numSamples, float* const* channelData) noexcept
{
    if (numSamples <= 0) // channelData may be null: only the published design is taken
    {
        takePendingCoefficients();
        return;
    }
    if (sections_.size() == 2)
    {
        BiquadFilter* self = this;
        processChain (&self, 1, numSamples, channelData);
        return;
    }
    takePendingCoefficients();
    for (size_t ch = 0; ch < sections_.size(); ++ch)
        runSection (sections_[ch], channelData[ch], channelData[ch], numSamples);
}

// Uses the first section, so it continues the same history as channel 0 of the other calls, while
// the remaining sections' histories stand still.
void BiquadFilter::processMono (int numSamples, float* samples) noexcept
{
    takePendingCoefficients();
    if (! sections_.empty())
        runSection (sections_[0], samples, samples, numSamples);
}

void BiquadFilter::process (int channel, const float* input, float* output, int numSamples) noexcept
{
    // The first call that finds a new design gives it to all sections, not just this channel's. An
    // invalid channel still takes the design but leaves output unwritten.
    takePendingCoefficients();
    if (channel >= 0 && channel < (int) sections_.size())
        runSection (sections_[(size_t) channel], input, output, numSamples);
}

void BiquadFilter::reset() noexcept
{
    for (auto& s : sections_)
        s.reset();
}

float BiquadFilter::convertQ (float q) const noexcept
{
    return q * 0.7071f;
}

float BiquadFilter::magnitudeResponse (float w) const
{
    using C = std::complex<float>;
    // Evaluates the transfer function on the unit circle, with w in radians per sample. At w = 0
    // both powers are 1, leaving (b0 + b1 + b2) / (1 + a1 + a2).
    const C z1 = std::polar (1.0f, -w);
    const C z2 = std::polar (1.0f, -2.0f * w);
    const C h = ((float) design_.b0 + (float) design_.b1 * z1 + (float) design_.b2 * z2)
              / (1.0f + (float) design_.a1 * z1 + (float) design_.a2 * z2);
    return magnitudeToDb (std::abs (h));
}

void BiquadFilter::calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) const
{
    magnitudesDb.resize (angularFrequencies.size());
    for (size_t i = 0; i < angularFrequencies.size(); ++i)
        magnitudesDb[i] = magnitudeResponse (angularFrequencies[i]);
}

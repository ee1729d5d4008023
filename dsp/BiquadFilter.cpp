#include "dsp/BiquadFilter.h"

#include <cmath>
#include <complex>

BiquadFilter::BiquadFilter (int numChannels)
    : RBJFilter (std::max (0, numChannels)), sections_ ((size_t) std::max (0, numChannels))
{
}

void BiquadFilter::prepare (RBJFilterType type, float sampleRate, float frequency, float q, float gainDb) noexcept
{
    const int typeIndex = (int) type;
    if (typeIndex < 0 || typeIndex > 4)
        return;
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

    Coefficients c { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0, sampleRate };
    if (! (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1) && std::isfinite (c.a2)))
        return;

    design_ = c;
    pending_.publish (c);
}

void BiquadFilter::takePendingCoefficients() noexcept
{
    Coefficients c;
    if (! pending_.fetch (c))
        return;
    for (auto& s : sections_)
        s.setCoefficients (c.b0, c.b1, c.b2, c.a1, c.a2);
    if (! sections_.empty())
        sections_[0].sampleRate = c.sampleRate;
}

void BiquadFilter::process (int numSamples, float* const* channelData) noexcept
{
    takePendingCoefficients();
    for (size_t ch = 0; ch < sections_.size(); ++ch)
    {
        auto& section = sections_[ch];
        float* data = channelData[ch];
        for (int i = 0; i < numSamples; ++i)
            data[i] = (float) section.filter (data[i]);
    }
}

void BiquadFilter::processMono (int numSamples, float* samples) noexcept
{
    takePendingCoefficients();
    if (sections_.empty())
        return;
    auto& section = sections_[0];
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) section.filter (samples[i]);
}

void BiquadFilter::process (int channel, const float* input, float* output, int numSamples) noexcept
{
    takePendingCoefficients();
    if (channel < 0 || channel >= (int) sections_.size())
        return;
    auto& section = sections_[(size_t) channel];
    for (int i = 0; i < numSamples; ++i)
        output[i] = (float) section.filter (input[i]);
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

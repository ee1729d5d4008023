#pragma once

// Level, brightness, partials and pitch of a stretch of rendered audio, for
// tests that listen to what an instrument plays.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace signal_measures
{
/** Level in dB of x[from, from + length) (mean square, 0 dB at full scale squared 1). */
inline double levelDb (const std::vector<float>& x, int from, int length)
{
    double sum = 0.0;
    for (int i = from; i < from + length; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return 10.0 * std::log10 (sum / length + 1.0e-30);
}

/** Spectral centroid in Hz of x[from, from + length) under a Hann window. */
inline double centroidHz (const std::vector<float>& x, int from, int length, double rate)
{
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < length / 2; ++k)
    {
        const auto turn = std::polar (1.0, -6.283185307179586 * k / length);
        std::complex<double> phasor (1.0, 0.0), sum (0.0, 0.0);
        for (int i = 0; i < length; ++i, phasor *= turn)
            sum += (double) x[(size_t) (from + i)] * (0.5 - 0.5 * std::cos (6.283185307179586 * i / length)) * phasor;
        weighted += std::norm (sum) * k * rate / length;
        total += std::norm (sum);
    }
    return weighted / total;
}
/** Level in dB of the strongest component of x[from, from + length) within
    `spread` (a fraction, 0.02 = 2 %) of hz, under a Hann window: the DFT
    evaluated on a fine grid of frequencies around hz. For comparing partials
    of one stretch (the window's own gain is the same for all). */
inline double partialDb (const std::vector<float>& x, int from, int length, double rate, double hz, double spread = 0.02)
{
    double strongest = 0.0;
    for (double f = hz * (1.0 - spread); f <= hz * (1.0 + spread); f += hz * spread / 10.0)
    {
        const auto turn = std::polar (1.0, -6.283185307179586 * f / rate);
        std::complex<double> phasor (1.0, 0.0), sum (0.0, 0.0);
        for (int i = 0; i < length; ++i, phasor *= turn)
            sum += (double) x[(size_t) (from + i)] * (0.5 - 0.5 * std::cos (6.283185307179586 * i / length)) * phasor;
        strongest = std::max (strongest, std::abs (sum));
    }
    return 20.0 * std::log10 (strongest / length + 1.0e-30);
}

/** Period in samples (fractional) of the periodic signal in x[from, from + length),
    searched between minPeriod and maxPeriod samples: the lag at which the
    squared difference of the stretch and its shifted copy is least, refined
    by a parabola through its neighbours. The caller keeps the search range
    inside one octave of the expected period (no octave errors) and
    from + length + maxPeriod + 1 inside x. */
inline double periodSamples (const std::vector<float>& x, int from, int length, int minPeriod, int maxPeriod)
{
    auto difference = [&] (int lag)
    {
        double sum = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            const double d = (double) x[(size_t) i] - x[(size_t) (i + lag)];
            sum += d * d;
        }
        return sum;
    };
    int best = minPeriod;
    double bestValue = difference (minPeriod);
    for (int lag = minPeriod + 1; lag <= maxPeriod; ++lag)
        if (const double value = difference (lag); value < bestValue)
        {
            best = lag;
            bestValue = value;
        }
    if (best == minPeriod || best == maxPeriod)
        return best;
    const double before = difference (best - 1), after = difference (best + 1);
    const double curvature = before - 2.0 * bestValue + after;
    return curvature > 0.0 ? best + 0.5 * (before - after) / curvature : best;
}
} // namespace signal_measures

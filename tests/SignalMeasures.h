#pragma once

// Level and brightness of a stretch of rendered audio, for tests that listen
// to what an instrument plays.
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
} // namespace signal_measures

/*
 * Turns a fade time and sample rate into a whole number of samples, and computes the gain curves
 * that derived classes store through rebuildTables.
 */
#include "dsp/ZnFade.h"

#include <cmath>
#include <stdexcept>

namespace
{
/** The fade length in samples, or throws when it would be below 2 (or is not a number). */
int lengthFor (float sampleRate, float timeSeconds)
{
    const double samples = (double) sampleRate * (double) timeSeconds;
    // The negated test also catches NaN, for which a plain "samples < 2.0" would be false.
    if (! (samples >= 2.0))
        throw std::range_error ("crossFade, the time is too small!");
    return (int) samples;
}
} // namespace

ZnFade::ZnFade (float timeSeconds, float sampleRate, int curve)
    : length_ (lengthFor (sampleRate, timeSeconds)), time_ (timeSeconds), sampleRate_ (sampleRate), curve_ (curve)
{
}

void ZnFade::setSampleRate (float sampleRate)
{
    if (sampleRate != sampleRate_)
    {
        // Computed before any member changes, so a throw leaves the old rate, length and tables
        // matching.
        const int newLength = lengthFor (sampleRate, time_);
        sampleRate_ = sampleRate;
        length_ = newLength;
    }
    rebuildTables();
}

void ZnFade::fillTable (float* table, int n, bool fadeIn) const noexcept
{
    if (n < 2)
        return;
    if (curve_ == decibel)
    {
        // With n = 5 the step is 45 dB, so a falling table runs 0, -45, -90, -135, -180 dB and
        // ends near 1e-9, not at zero.
        const float step = 180.0f / (float) (n - 1);
        float d = fadeIn ? -180.0f : 0.0f;
        for (int i = 0; i < n; ++i)
        {
            table[i] = (float) std::pow (10.0, 0.05 * (double) d);
            d = fadeIn ? d + step : d - step;
        }
    }
    else if (curve_ == linear)
    {
        for (int i = 0; i < n; ++i)
            table[i] = (float) (fadeIn ? i : n - 1 - i) / (float) (n - 1);
    }
}

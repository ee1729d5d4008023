/*
 * Converts a linear magnitude to floored decibels, NaN going to the floor.
 */
#include "dsp/RBJFilter.h"

#include <cmath>

float RBJFilter::magnitudeToDb (double m) noexcept
{
    if (! (m > 0.0))
        return -100.0f;
    const double db = 20.0 * std::log10 (m);
    return db < -100.0 ? -100.0f : (float) db;
}

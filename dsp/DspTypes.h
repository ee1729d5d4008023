#pragma once

#include <complex>
#include <limits>

// Basic value types of the filter-design library. Plain data, no threads.
namespace Dsp
{
using complex_t = std::complex<double>;

/** A value standing for "at infinity" in an analog prototype (a zero with no finite place). */
inline complex_t infinity() noexcept
{
    return { std::numeric_limits<double>::infinity(), 0.0 };
}

inline bool isInfinite (complex_t c) noexcept
{
    return std::isinf (c.real()) || std::isinf (c.imag());
}

/** Two poles and two zeros. A set whose second pole and second zero are both exactly 0
    holds a single real pole and zero; otherwise a conjugate pair or two real values. */
struct PoleZeroSet
{
    complex_t poles[2] {};
    complex_t zeros[2] {};

    bool isSinglePole() const noexcept { return poles[1] == complex_t() && zeros[1] == complex_t(); }
};

/** The design parameters of a filter by index (sample rate, order, frequency, Q or width). */
struct Params
{
    static constexpr int maxParams = 8;
    double value[maxParams] {};

    double& operator[] (int index) noexcept { return value[index]; }
    double operator[] (int index) const noexcept { return value[index]; }
};

/** Parameter ids of the designs. */
enum ParamId
{
    idSampleRate = 0,
    idFrequency = 1,
    idQ = 2,
    idBandwidthHz = 4,
    idOrder = 7
};
} // namespace Dsp

namespace Dsp
{
/** An order parameter truncated to an integer, kept within 1..64 (NaN counts as 1). */
inline int truncateOrder (double order) noexcept
{
    if (! (order >= 1.0))
        return 1;
    return order > 64.0 ? 64 : (int) order;
}
} // namespace Dsp

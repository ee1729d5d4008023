/*
 * Places the poles of an analogue low-pass prototype, with all zeros at infinity. From two poles
 * up, q moves only the first conjugate pair; an odd order adds a real pole at -1.
 */
#include "dsp/ButterworthAnalogLowPass.h"

#include <algorithm>
#include <cmath>

namespace Dsp::Butterworth
{
namespace
{
constexpr double qSpan = 0.7068583470577035; // 0.225 pi
constexpr double threeQuarterPi = 2.356194490192345;
constexpr double sqrt2 = 1.4142135623730951;
} // namespace

void AnalogLowPass::design (int numPoles, double q) noexcept
{
    reset();
    setNormal (0.0, 1.0);

    const int n = std::clamp (numPoles, 1, std::max (1, getMaxPoles()));
    if (n == 1)
    {
        add (complex_t (-1.0, 0.0), infinity());
        return;
    }

    // Clamping would let a NaN through; infinity also becomes 1 here, not maxQ.
    if (! std::isfinite (q))
        q = 1.0;
    q = std::clamp (q, minQ, maxQ);

    if (q >= 1.0)
    {
        // At q = 1 theta is pi / 4, giving the pair -1 ± j, where both branches meet. A larger q
        // moves it towards the imaginary axis.
        const double theta = (M_PI - threeQuarterPi) + qSpan * (q - 1.0) / 39.0;
        addConjugatePairs (complex_t (-1.0 / std::tan (theta), 1.0), infinity());
    }
    else
    {
        const double theta = (M_PI - threeQuarterPi) - qSpan * (1.0 / q - 1.0) / 49.0;
        addConjugatePairs (complex_t (-1.0, std::tan (theta)), infinity());
    }

    const int pairs = n / 2;
    for (int i = 1, k = 3; i < pairs; ++i, k += 2)
        addConjugatePairs (std::polar (sqrt2, M_PI_2 + k * M_PI / (2.0 * n)), infinity());

    if (n & 1)
        add (complex_t (-1.0, 0.0), infinity());
}
} // namespace Dsp::Butterworth

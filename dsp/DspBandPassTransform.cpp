/*
 * Maps one analog value to the two digital values of a band pass, using constants computed once
 * from the band edges.
 */
#include "dsp/DspBandPassTransform.h"

#include <cmath>

namespace Dsp
{
BandPassTransform::BandPassTransform (double wc2, double wc) noexcept
    : wc2_ (wc2 < 1e-8 ? 1e-8 : wc2), wc_ (wc > 3.141592643589793 ? 3.141592643589793 : wc)
{
    // With edges 0.654 and 0.916 the half width is 0.131, so a is 0.713 and b is 7.60.
    const double a = std::cos ((wc_ + wc2_) * 0.5) / std::cos ((wc_ - wc2_) * 0.5);
    const double b = 1.0 / std::tan ((wc_ - wc2_) * 0.5);
    a2_ = a * a;
    b2_ = b * b;
    ab_ = a * b;
    ab2_ = 2.0 * ab_;
    b_ = b;
}

std::pair<complex_t, complex_t> BandPassTransform::transform (complex_t c) const noexcept
{
    // The limit of the formula below, where the division would give NaN: one zero at Nyquist, one
    // at DC.
    if (isInfinite (c))
        return { complex_t (-1.0), complex_t (1.0) };

    // The bilinear step; c must not be 1, which poles in the left half plane never are.
    const complex_t cp = (1.0 + c) / (1.0 - c);
    const double k = b2_ * (a2_ - 1.0);
    const complex_t v = std::sqrt (4.0 * (k + 1.0) + 8.0 * (k - 1.0) * cp + 4.0 * (k + 1.0) * cp * cp);
    const complex_t d = 2.0 * (b_ - 1.0) * cp + 2.0 * (b_ + 1.0);
    const complex_t base = ab2_ * cp + ab2_;
    // The two roots of a quadratic in z, with v as the square root of its discriminant.
    return { (base - v) / d, (base + v) / d };
}
} // namespace Dsp

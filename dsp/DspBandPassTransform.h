#pragma once

#include "dsp/DspTypes.h"

#include <utility>

namespace Dsp
{
/** Maps analog low-pass poles and zeros to a digital band pass between two edge frequencies
    (radians per sample) by the bilinear transform. Any thread; no allocation. */
class BandPassTransform
{
public:
    /** Lower edge wc2 and upper edge wc, clamped to at least 1e-8 and at most pi - 1e-8. */
    BandPassTransform (double wc2, double wc) noexcept;

    /** One analog value gives two digital ones; an infinite value gives (-1, +1). */
    std::pair<complex_t, complex_t> transform (complex_t c) const noexcept;

    double getLowerEdge() const noexcept { return wc2_; }
    double getUpperEdge() const noexcept { return wc_; }

private:
    double wc2_, wc_;
    double a2_ = 0, b2_ = 0, ab_ = 0, ab2_ = 0, b_ = 0;
};
} // namespace Dsp

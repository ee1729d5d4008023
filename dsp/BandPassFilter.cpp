#include "dsp/BandPassFilter.h"

#include "dsp/Butterworth.h"

namespace
{
using Design = Dsp::Butterworth::Design::BandPass<6>;
}

BandPassFilter::BandPassFilter()
    : MITFilter (std::make_unique<Dsp::SmoothedFilterDesign<Design, 2, Dsp::DirectFormII>> (transitionSamples),
                 std::make_unique<Dsp::FilterDesign<Design, 1, Dsp::DirectFormII>>())
{
}

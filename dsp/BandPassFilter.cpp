/*
 * Builds the base filter from one sixth-order design, twice: two channels gliding over
 * transitionSamples, and one channel without glides.
 */
#include "dsp/BandPassFilter.h"

#include "dsp/Butterworth.h"

namespace
{
using BandPassDesign = Dsp::Butterworth::Design::BandPass<6>;
}

BandPassFilter::BandPassFilter()
    : MITFilter (std::make_unique<Dsp::SmoothedFilterDesign<BandPassDesign, 2, Dsp::DirectFormII>> (transitionSamples),
                 std::make_unique<Dsp::FilterDesign<BandPassDesign, 1, Dsp::DirectFormII>>())
{
}

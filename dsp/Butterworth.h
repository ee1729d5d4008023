#pragma once

// The filter-design library: Butterworth low-pass, high-pass and band-pass designs of up to
// sixth order with a resonance parameter, as cascades of second-order sections, wrapped in
// filter objects with optional parameter glides.
#include "dsp/ButterworthBandPass.h"
#include "dsp/ButterworthHighPass.h"
#include "dsp/ButterworthLowPass.h"
#include "dsp/DspFilterDesign.h"
#include "dsp/DspSmoothedFilterDesign.h"

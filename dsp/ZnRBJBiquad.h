#pragma once

// Cookbook biquads: the plain and smoothed sections and the switchable multichannel filter.
#include "dsp/BiquadFilter.h"
#include "dsp/RBJBiquad.h"
#include "dsp/SmoothedRBJBiquad.h"
#include "dsp/SmoothedRBJBiquadStereo.h"

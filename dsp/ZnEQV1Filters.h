#pragma once

// The equaliser's band filter classes.
#include "dsp/BandPassFilter.h"
#include "dsp/BiquadFilter.h"
#include "dsp/HighPassFilter.h"
#include "dsp/LowPassFilter.h"
#include "dsp/SwitchableFilters.h"

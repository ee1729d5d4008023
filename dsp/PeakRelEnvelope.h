#pragma once

#include "dsp/EnvelopeDetectorV1.h"

/** The release detector of the peak level follower; an `EnvelopeDetectorV1` as it is. */
class PeakRelEnvelope : public EnvelopeDetectorV1
{
public:
    using EnvelopeDetectorV1::EnvelopeDetectorV1;
};

#pragma once

#include "dsp/EnvelopeDetectorV1.h"

/** The slow follower of the automatic makeup gain; an `EnvelopeDetectorV1` as it is. */
class AutoGainEnvelope : public EnvelopeDetectorV1
{
public:
    using EnvelopeDetectorV1::EnvelopeDetectorV1;
};

#include "dsp/EnvelopeDetectorV1.h"

#include <cmath>

EnvelopeDetectorV1::EnvelopeDetectorV1 (double ms, double sampleRate) noexcept
    : sampleRate_ (sampleRate), time_ (ms), coeff_ (coefficientFor (ms, sampleRate))
{
}

double EnvelopeDetectorV1::coefficientFor (double ms, double sampleRate) noexcept
{
    return 1.0 - std::exp (-2200.0 / (ms * sampleRate));
}

void EnvelopeDetectorV1::setTc (double ms) noexcept
{
    time_.store (ms);
    inputs_.fetch_add (1);
    publishCoeff();
}

void EnvelopeDetectorV1::publishCoeff() noexcept
{
    // Of two writers, the one whose store came last computes after it, or sees the count move and
    // computes again: the last coefficient stored is that of the latest time and rate.
    for (;;)
    {
        const unsigned seen = inputs_.load();
        coeff_.store (coefficientFor (time_.load(), sampleRate_.load()));
        if (inputs_.load() == seen)
            return;
    }
}

void EnvelopeDetectorV1::setTcSamples (int n) noexcept
{
    time_.store ((double) ((float) n * 1000.0f) / getSampleRate(), std::memory_order_relaxed);
    coeff_.store (1.0 - std::exp (-2.2 / (double) n), std::memory_order_relaxed);
}

void EnvelopeDetectorV1::setSampleRate (double sampleRate) noexcept
{
    sampleRate_.store (sampleRate);
    inputs_.fetch_add (1);
    publishCoeff();
}

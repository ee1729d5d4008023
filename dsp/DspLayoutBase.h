#pragma once

#include "dsp/DspTypes.h"

namespace Dsp
{
/** A pole-zero layout over storage owned by the enclosing object (no heap).
    Pole-zero set i holds poles 2i and 2i+1. Not thread-safe; used by one thread at a time. */
class LayoutBase
{
public:
    LayoutBase() = default;
    LayoutBase (int maxPoles, PoleZeroSet* sets) noexcept : maxPoles_ (maxPoles), sets_ (sets) {}

    LayoutBase (const LayoutBase&) = delete;
    LayoutBase& operator= (const LayoutBase&) = delete;

    void setStorage (int maxPoles, PoleZeroSet* sets) noexcept
    {
        maxPoles_ = maxPoles;
        sets_ = sets;
        numPoles_ = 0;
    }

    void reset() noexcept { numPoles_ = 0; }
    int getNumPoles() const noexcept { return numPoles_; }
    int getMaxPoles() const noexcept { return maxPoles_; }

    /** Adds a single real pole and its zero. Ignored when the layout is full. */
    void add (complex_t pole, complex_t zero) noexcept
    {
        if (numPoles_ + 1 > maxPoles_)
            return;
        sets_[numPoles_ / 2] = PoleZeroSet { { pole, complex_t() }, { zero, complex_t() } };
        numPoles_ += 1;
    }

    /** Adds a pole and a zero together with their complex conjugates. Ignored when full. */
    void addConjugatePairs (complex_t pole, complex_t zero) noexcept
    {
        add (pole, std::conj (pole), zero, std::conj (zero));
    }

    /** Adds two arbitrary poles and two zeros as one set. Ignored when full. */
    void add (complex_t pole1, complex_t pole2, complex_t zero1, complex_t zero2) noexcept
    {
        if (numPoles_ + 2 > maxPoles_)
            return;
        sets_[numPoles_ / 2] = PoleZeroSet { { pole1, pole2 }, { zero1, zero2 } };
        numPoles_ += 2;
    }

    /** The angular frequency (radians per sample) at which the gain is normalised, and that gain. */
    void setNormal (double w, double gain) noexcept
    {
        normalW_ = w;
        normalGain_ = gain;
    }
    double getNormalW() const noexcept { return normalW_; }
    double getNormalGain() const noexcept { return normalGain_; }

    int getNumSets() const noexcept { return (numPoles_ + 1) / 2; }
    const PoleZeroSet& operator[] (int setIndex) const noexcept { return sets_[setIndex]; }

private:
    int numPoles_ = 0;
    int maxPoles_ = 0;
    PoleZeroSet* sets_ = nullptr;
    double normalW_ = 0.0;
    double normalGain_ = 1.0;
};
} // namespace Dsp

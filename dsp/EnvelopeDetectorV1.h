#pragma once

#include <atomic>

/** A one-pole time constant: c = 1 - exp(-2200 / (ms x sample rate)), so that a follower reaches
    about 90 % of a step after the given time; a time given in samples n uses 1 - exp(-2.2 / n).

    Threads: the setters run on the parameter side (any thread); `getCoeff` is read per sample on
    the audio thread. Every value is an atomic: a reader sees either the old or the new number,
    never a torn one. The time and the rate may be set on two threads at once (a change applied at
    once against a re-rating); the coefficient is then the one of the time and rate stored last,
    whatever order the writers ran in. No allocation, no lock. */
class EnvelopeDetectorV1
{
public:
    explicit EnvelopeDetectorV1 (double ms = 1.0, double sampleRate = 44100.0) noexcept;
    virtual ~EnvelopeDetectorV1() = default;

    /** Sets the time in milliseconds and recomputes the coefficient. */
    virtual void setTc (double ms) noexcept;
    virtual double getTc() const noexcept { return time_.load (std::memory_order_relaxed); }
    virtual double getCoeff() const noexcept { return coeff_.load (std::memory_order_relaxed); }
    /** Sets the time as n samples: time = n x 1000 / sample rate, coefficient 1 - exp(-2.2 / n). */
    virtual void setTcSamples (int n) noexcept;
    /** Sets the rate (Hz) and recomputes the coefficient from the time. */
    virtual void setSampleRate (double sampleRate) noexcept;
    virtual double getSampleRate() const noexcept { return sampleRate_.load (std::memory_order_relaxed); }

    /** 1 - exp(-2200 / (ms x sampleRate)); 1 for a time of 0. */
    static double coefficientFor (double ms, double sampleRate) noexcept;

private:
    std::atomic<double> sampleRate_;
    std::atomic<double> time_;
    std::atomic<double> coeff_;
    /** Counts the stores of time and rate: a writer publishes the coefficient again until no
        store came in while it computed. */
    std::atomic<unsigned> inputs_ { 0 };
    void publishCoeff() noexcept;
};

#pragma once

#include "dsp/ZnAlignedFloats.h"

#include <cstddef>
#include <memory>

struct fftwf_plan_s;

/** A real-input FFT of a power-of-two size from 64 to 65536 samples, for the reverb's convolution.

    The spectrum is kept in split form: size / 2 + 1 bins (DC to Nyquist) as separate real and
    imaginary arrays, so that a spectral multiply-accumulate is a plain loop the compiler
    vectorises. The transforms are FFTW's (single precision, plans made with FFTW_ESTIMATE so that
    the same size always rounds the same way); the split form is copied to and from FFTW's
    interleaved one, which costs a few percent of a transform.

    Threads: construction and destruction allocate and use FFTW's planner under the library's
    planner lock (control side only). `forward` and `inverse`
    allocate nothing and take no lock, but use the object's work arrays, so one object serves one
    thread at a time. */
class ZnRealFFT
{
public:
    static constexpr int minOrder = 6, maxOrder = 16;

    /** Size 2^order; order is clamped to [minOrder, maxOrder]. */
    explicit ZnRealFFT (int order);
    ~ZnRealFFT();

    ZnRealFFT (const ZnRealFFT&) = delete;
    ZnRealFFT& operator= (const ZnRealFFT&) = delete;

    int getSize() const noexcept { return size_; }
    int getNumBins() const noexcept { return half_ + 1; }

    /** X[k] = sum x[n] e^(-2 pi i k n / size) for k = 0 .. size / 2: in holds size samples; re and
        im receive getNumBins() values each (im[0] and im[size / 2] are 0). */
    void forward (const float* in, float* re, float* im) noexcept;
    /** The unscaled inverse: out[n] = sum over the full Hermitian spectrum of X[k] e^(2 pi i k n / size),
        that is size times the signal whose forward transform is (re, im). Reads getNumBins() values
        of each; the imaginary parts of DC and Nyquist are taken as 0. */
    void inverse (const float* re, const float* im, float* out) noexcept;

private:
    int size_, half_;
    ZnAlignedFloats::Pointer memory_; // real_ then complex_
    float* real_;    // size_ samples: the transforms' real side when the caller's array is misaligned
    float* complex_; // 2 x (half_ + 1): the spectrum, interleaved
    fftwf_plan_s* forwardPlan_ = nullptr;
    fftwf_plan_s* inversePlan_ = nullptr;
};

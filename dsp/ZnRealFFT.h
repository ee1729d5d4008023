#pragma once

#include <vector>

/** A real-input FFT of a power-of-two size from 64 to 65536 samples, for the reverb's convolution.

    The spectrum is kept in split form: size / 2 + 1 bins (DC to Nyquist) as separate real and
    imaginary arrays, so that a spectral multiply-accumulate is a plain loop the compiler
    vectorises. Internally a complex Stockham transform of half the size (split arrays, natural
    order, no bit reversal) followed by the real/complex split with precomputed twiddles.

    Threads: construction allocates the twiddles and the work arrays; `forward` and `inverse`
    allocate nothing and take no lock, but use the object's work arrays, so one object serves one
    thread at a time. */
class ZnRealFFT
{
public:
    static constexpr int minOrder = 6, maxOrder = 16;

    /** Size 2^order; order is clamped to [minOrder, maxOrder]. */
    explicit ZnRealFFT (int order);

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
    /** Complex forward DFT of half_ points from (re, im), which are bufRe_ and bufIm_ in either
        order; the result lands in them or in the work pair: returns which through the references. */
    void complexForward (float*& re, float*& im) noexcept;

    int size_, half_;
    std::vector<float> stageCos_, stageSin_; // per stage of length n: cos, -sin of 2 pi p / n, p < n / 2
    std::vector<float> splitCos_, splitSin_; // cos, sin of 2 pi k / size, k < size / 2
    std::vector<float> bufRe_, bufIm_, workRe_, workIm_;
};

#include "dsp/ZnRealFFT.h"

#include <algorithm>
#include <cmath>
#include <utility>

ZnRealFFT::ZnRealFFT (int order)
    : size_ (1 << std::clamp (order, minOrder, maxOrder)), half_ (size_ / 2)
{
    const double twoPi = 6.283185307179586476925286766559;
    for (int n = half_; n > 1; n /= 2)
        for (int p = 0; p < n / 2; ++p)
        {
            stageCos_.push_back ((float) std::cos (twoPi * p / n));
            stageSin_.push_back ((float) -std::sin (twoPi * p / n));
        }
    splitCos_.resize ((size_t) half_);
    splitSin_.resize ((size_t) half_);
    for (int k = 0; k < half_; ++k)
    {
        splitCos_[(size_t) k] = (float) std::cos (twoPi * k / size_);
        splitSin_[(size_t) k] = (float) std::sin (twoPi * k / size_);
    }
    for (auto* v : { &bufRe_, &bufIm_, &workRe_, &workIm_ })
        v->resize ((size_t) half_);
}

void ZnRealFFT::complexForward (float*& re, float*& im) noexcept
{
    // Stockham decimation in frequency: each stage halves the sub-transform length n and doubles
    // the stride s, reading (re, im) and writing the other pair, so the output is in natural order.
    float* srcRe = re;
    float* srcIm = im;
    float* dstRe = workRe_.data(); // the callers pass the buffer pair
    float* dstIm = workIm_.data();
    const float* wc = stageCos_.data();
    const float* ws = stageSin_.data();
    for (int n = half_, s = 1; n > 1; n /= 2, s *= 2)
    {
        const int m = n / 2;
        const auto butterfly = [&] (int p, int q) noexcept
        {
            const int a = q + s * p, b = q + s * (p + m), y0 = q + s * 2 * p, y1 = y0 + s;
            const float ar = srcRe[a], ai = srcIm[a], br = srcRe[b], bi = srcIm[b];
            const float dr = ar - br, di = ai - bi;
            dstRe[y0] = ar + br;
            dstIm[y0] = ai + bi;
            dstRe[y1] = dr * wc[p] - di * ws[p];
            dstIm[y1] = dr * ws[p] + di * wc[p];
        };
        if (s >= 8)
        {
            for (int p = 0; p < m; ++p)
            {
                // Contiguous runs of s butterflies sharing one twiddle: vectorised.
                const float c = wc[p], d = ws[p];
                const float* __restrict ar = srcRe + s * p;
                const float* __restrict ai = srcIm + s * p;
                const float* __restrict br = srcRe + s * (p + m);
                const float* __restrict bi = srcIm + s * (p + m);
                float* __restrict y0r = dstRe + s * 2 * p;
                float* __restrict y0i = dstIm + s * 2 * p;
                float* __restrict y1r = y0r + s;
                float* __restrict y1i = y0i + s;
                for (int q = 0; q < s; ++q)
                {
                    const float dr = ar[q] - br[q], di = ai[q] - bi[q];
                    y0r[q] = ar[q] + br[q];
                    y0i[q] = ai[q] + bi[q];
                    y1r[q] = dr * c - di * d;
                    y1i[q] = dr * d + di * c;
                }
            }
        }
        else
        {
            for (int q = 0; q < s; ++q)
                for (int p = 0; p < m; ++p)
                    butterfly (p, q);
        }
        wc += m;
        ws += m;
        std::swap (srcRe, dstRe);
        std::swap (srcIm, dstIm);
    }
    re = srcRe;
    im = srcIm;
}

void ZnRealFFT::forward (const float* in, float* re, float* im) noexcept
{
    // The even samples as the real part and the odd ones as the imaginary part of half_ points.
    float* zr = bufRe_.data();
    float* zi = bufIm_.data();
    for (int n = 0; n < half_; ++n)
    {
        zr[n] = in[2 * n];
        zi[n] = in[2 * n + 1];
    }
    complexForward (zr, zi);

    // Split: E = (Z[k] + conj Z[M-k]) / 2 and O = (Z[k] - conj Z[M-k]) / 2i are the spectra of the
    // even and odd samples; X[k] = E + e^(-2 pi i k / size) O.
    re[0] = zr[0] + zi[0];
    im[0] = 0.0f;
    re[half_] = zr[0] - zi[0];
    im[half_] = 0.0f;
    const float* c = splitCos_.data();
    const float* s = splitSin_.data();
    for (int k = 1; k < half_; ++k)
    {
        const int j = half_ - k;
        const float er = 0.5f * (zr[k] + zr[j]), ei = 0.5f * (zi[k] - zi[j]);
        const float orr = 0.5f * (zi[k] + zi[j]), oi = -0.5f * (zr[k] - zr[j]);
        re[k] = er + orr * c[k] + oi * s[k];
        im[k] = ei + oi * c[k] - orr * s[k];
    }
}

void ZnRealFFT::inverse (const float* re, const float* im, float* out) noexcept
{
    // Z[k] = 2 E + 2i O with E = (X[k] + conj X[M-k]) / 2 and O = (X[k] - conj X[M-k]) e^(2 pi i k / size) / 2;
    // the inverse complex transform is the forward one with real and imaginary parts exchanged.
    float* zr = bufRe_.data();
    float* zi = bufIm_.data();
    const float* c = splitCos_.data();
    const float* s = splitSin_.data();
    {
        const float er = re[0] + re[half_], dr = re[0] - re[half_];
        zr[0] = er;
        zi[0] = dr;
    }
    for (int k = 1; k < half_; ++k)
    {
        const int j = half_ - k;
        const float er = re[k] + re[j], ei = im[k] - im[j];
        const float ar = re[k] - re[j], ai = im[k] + im[j];
        const float dr = ar * c[k] - ai * s[k], di = ar * s[k] + ai * c[k];
        zr[k] = er - di;
        zi[k] = ei + dr;
    }
    float* tr = zi; // exchanged
    float* ti = zr;
    complexForward (tr, ti);
    for (int n = 0; n < half_; ++n)
    {
        out[2 * n] = ti[n];
        out[2 * n + 1] = tr[n];
    }
}

#include "dsp/ZnRealFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace
{
/** FFTW's planner keeps global state, shared with any other user of the library in the host's
    process: the library's own planner lock (made once, before the first plan) serialises every
    plan made or destroyed, ours and theirs. */
void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}

/** FFTW runs a plan on other arrays than those it was made for only when their alignment within
    its SIMD width is the same; the plans are made on arrays aligned to 64 bytes. */
bool planAligned (const float* p) noexcept
{
    return fftwf_alignment_of (const_cast<float*> (p)) == 0;
}
} // namespace

ZnRealFFT::ZnRealFFT (int order)
    : size_ (1 << std::clamp (order, minOrder, maxOrder)), half_ (size_ / 2)
{
    const std::size_t floats = (std::size_t) size_ + 2 * ((std::size_t) half_ + 1);
    memory_ = ZnAlignedFloats::allocate (floats);
    real_ = memory_.get();
    complex_ = real_ + size_; // uninitialised: every use writes them before reading

    auto* spectrum = reinterpret_cast<fftwf_complex*> (complex_);
    makePlannerThreadSafe();
    // Out of place; the forward transform keeps its input, the inverse may overwrite the spectrum
    // (the work array).
    forwardPlan_ = fftwf_plan_dft_r2c_1d (size_, real_, spectrum, FFTW_ESTIMATE);
    inversePlan_ = fftwf_plan_dft_c2r_1d (size_, spectrum, real_, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (forwardPlan_ == nullptr || inversePlan_ == nullptr)
    {
        if (forwardPlan_ != nullptr)
            fftwf_destroy_plan (forwardPlan_);
        if (inversePlan_ != nullptr)
            fftwf_destroy_plan (inversePlan_);
        throw std::bad_alloc();
    }
}

ZnRealFFT::~ZnRealFFT()
{
    if (forwardPlan_ != nullptr)
        fftwf_destroy_plan (forwardPlan_);
    if (inversePlan_ != nullptr)
        fftwf_destroy_plan (inversePlan_);
}

void ZnRealFFT::forward (const float* in, float* re, float* im) noexcept
{
    const float* source = in;
    if (! planAligned (in))
    {
        std::copy (in, in + size_, real_);
        source = real_;
    }
    fftwf_execute_dft_r2c (forwardPlan_, const_cast<float*> (source), reinterpret_cast<fftwf_complex*> (complex_));
    const float* c = complex_;
    for (int k = 0; k <= half_; ++k)
    {
        re[k] = c[2 * k];
        im[k] = c[2 * k + 1];
    }
    im[0] = 0.0f;
    im[half_] = 0.0f;
}

void ZnRealFFT::inverse (const float* re, const float* im, float* out) noexcept
{
    float* c = complex_;
    for (int k = 0; k <= half_; ++k)
    {
        c[2 * k] = re[k];
        c[2 * k + 1] = im[k];
    }
    c[1] = 0.0f;
    c[2 * half_ + 1] = 0.0f;
    float* target = planAligned (out) ? out : real_;
    fftwf_execute_dft_c2r (inversePlan_, reinterpret_cast<fftwf_complex*> (complex_), target);
    if (target != out)
        std::copy (real_, real_ + size_, out);
}

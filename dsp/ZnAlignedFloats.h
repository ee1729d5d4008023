#pragma once

#include <cstddef>
#include <memory>
#include <new>

/** Float arrays on a 64-byte boundary (a cache line, and the alignment FFTW's SIMD plans expect),
    left uninitialised: the transform and the convolution write every float before reading it. */
namespace ZnAlignedFloats
{
constexpr std::size_t alignment = 64;

struct Free
{
    void operator() (float* p) const noexcept { ::operator delete[] (p, std::align_val_t { alignment }); }
};

using Pointer = std::unique_ptr<float[], Free>;

inline Pointer allocate (std::size_t count)
{
    return Pointer (static_cast<float*> (::operator new[] (count * sizeof (float), std::align_val_t { alignment })));
}
} // namespace ZnAlignedFloats

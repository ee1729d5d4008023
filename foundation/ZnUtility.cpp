#include "foundation/ZnUtility.h"

#include "foundation/ZnVocabulary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

std::array<float, ZnUtility::powerOf2Size> ZnUtility::PowerOf2_ {};
std::atomic<bool> ZnUtility::hasInited { false };
std::atomic<int32_t> ZnUtility::instanceCount { 0 };

// round (1200 * log2 ((420 + i) / 440)) for i = 0..40
const std::array<int32_t, 41> ZnUtility::MasterDetuneCents {
    -81, -76, -72, -68, -64, -60, -56, -52, -48, -44,
    -40, -36, -32, -28, -24, -20, -16, -12,  -8,  -4,
      0,   4,   8,  12,  16,  20,  23,  27,  31,  35,
     39,  43,  47,  50,  54,  58,  62,  66,  69,  73,
     77
};

namespace
{
std::atomic<uint64_t> randX { 123456789ull };
std::atomic<uint64_t> randY { 362436069ull };
std::atomic<uint64_t> randZ { 521288629ull };
std::atomic_flag randBusy = ATOMIC_FLAG_INIT;
} // namespace

void ZnUtility::initPowerOf2()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        for (int i = 0; i < powerOf2Size - 1; ++i)
            PowerOf2_[(size_t) i] = std::exp2f (float (i - powerOf2Centre) / 1200.0f);
        PowerOf2_[powerOf2Size - 1] = 4.0f;
        hasInited.store (true, std::memory_order_release);
    });
}

float ZnUtility::ratioFromSemitones (float semitones) noexcept
{
    if (semitones >= -24.0f && semitones <= 24.0f)
    {
        const float cents = semitones * 100.0f;   // single precision, as the table is read
        const int index = int (cents) + powerOf2Centre;
        return PowerOf2_[(size_t) index];
    }
    return std::exp2f (semitones / 12.0f);
}

uint64_t ZnUtility::nextRandom() noexcept
{
    // The generator is stepped from the audio thread and the message thread.
    // A step is a few instructions, so a flag spun for that long keeps the
    // three words consistent without ever blocking in the kernel.
    while (randBusy.test_and_set (std::memory_order_acquire))
        ;
    const uint64_t x = randX.load (std::memory_order_relaxed);
    const uint64_t y = randY.load (std::memory_order_relaxed);
    const uint64_t z = randZ.load (std::memory_order_relaxed);

    uint64_t t = x ^ (x << 16);
    t ^= t >> 5;
    t ^= t << 1;
    const uint64_t newZ = t ^ y ^ z;

    randX.store (y, std::memory_order_relaxed);
    randY.store (z, std::memory_order_relaxed);
    randZ.store (newZ, std::memory_order_relaxed);
    randBusy.clear (std::memory_order_release);
    return newZ;
}

void ZnUtility::resetRandom() noexcept
{
    while (randBusy.test_and_set (std::memory_order_acquire))
        ;
    randX.store (seedX, std::memory_order_relaxed);
    randY.store (seedY, std::memory_order_relaxed);
    randZ.store (seedZ, std::memory_order_relaxed);
    randBusy.clear (std::memory_order_release);
}

int ZnUtility::leadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long n = 0;
    while (p.isDigit())
        n = std::min<long long> (n * 10 + (p.getAndAdvance() - '0'), limit);
    return (int) (negative ? std::max<long long> (-n, std::numeric_limits<int>::min())
                           : std::min<long long> (n, std::numeric_limits<int>::max()));
}

juce::String ZnUtility::getNoteName (int note)
{
    const int fromC0 = note - 24;
    const int pitchClass = ((fromC0 % 12) + 12) % 12;
    const int octave = (fromC0 >= 0) ? fromC0 / 12 : -((-fromC0 + 11) / 12);
    return NOTE_NAMES[pitchClass] + juce::String (octave) + "(" + juce::String (note) + ")";
}

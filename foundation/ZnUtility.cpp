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
/** Steps taken by the shared generator since its start (or its last reset):
    the whole shared state. The value of step n depends on n alone. */
std::atomic<uint64_t> randSteps { 0 };

/** A thread's own copy of the generator, `steps` steps after the seeds. Plain
    data, so a thread's first call builds nothing. */
struct RandomCursor
{
    uint64_t x, y, z, steps;
};

constexpr RandomCursor randomStart { 123456789ull, 362436069ull, 521288629ull, 0 };
thread_local RandomCursor randomCursor = randomStart;

void stepCursor (RandomCursor& c) noexcept
{
    uint64_t t = c.x ^ (c.x << 16);
    t ^= t >> 5;
    t ^= t << 1;
    c.x = c.y;
    c.y = c.z;
    c.z = t ^ c.x ^ c.y;
    ++c.steps;
}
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
    // Claiming a step is one atomic increment; its value is worked out on
    // this thread's copy, which first catches up with the steps that other
    // threads claimed since its last call. So no caller ever waits for
    // another, and every step is handed out exactly once.
    const uint64_t step = randSteps.fetch_add (1, std::memory_order_relaxed) + 1;
    auto& cursor = randomCursor;
    if (cursor.steps >= step)
        cursor = randomStart;   // the generator was reset since this thread's last call
    while (cursor.steps < step)
        stepCursor (cursor);
    return cursor.z;
}

void ZnUtility::resetRandom() noexcept
{
    randSteps.store (0, std::memory_order_relaxed);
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

/*
 * Turns time signature and quantize indexes into step counts, step lengths and metronome clicks by
 * table lookup and integer arithmetic, limiting both indexes first so that out-of-range values
 * still give a result.
 */
#include "riffbox/ZnRiffTiming.h"

#include "foundation/ZnVocabulary.h"

#include <initializer_list>

namespace
{
constexpr int stepsPerMeasureTable[numTimeSignatures] { 8, 12, 16, 12, 12, 9, 20, 24, 28, 32, 24 };

int limitSignature (int index) noexcept { return juce::jlimit (0, numTimeSignatures - 1, index); }
int limitQuantize (int index) noexcept { return juce::jlimit (0, numQuantizes - 1, index); }

bool isOneOf (int h, std::initializer_list<int> values) noexcept
{
    for (int v : values)
        if (h == v)
            return true;
    return false;
}
} // namespace

int ZnRiffTiming::stepsPerMeasure (int timeSignature) noexcept
{
    return stepsPerMeasureTable[limitSignature (timeSignature)];
}

int ZnRiffTiming::ticksPerStep (int timeSignature, int quantize) noexcept
{
    const int base = znIsTripletSignature (limitSignature (timeSignature)) ? 20 : 30;
    // Each quantize index doubles the step: a non-triplet signature at index 2 gives 30 << 2 = 120
    // ticks, a quarter of ticksPerQuarter.
    return base << limitQuantize (quantize);
}

bool ZnRiffTiming::metronomeClicks (int step, int timeSignature, int quantize) noexcept
{
    const int sig = limitSignature (timeSignature);
    const int q = limitQuantize (quantize);
    const int n = stepsPerMeasureTable[sig];
    const bool triplet = znIsTripletSignature (sig);

    // The second modulo brings negative steps into 0..n - 1: with n = 16, step -1 gives 15.
    int h = ((step % n) + n) % n;
    if (q < 2)
    {
        // Finer steps are scaled to quantize 2: with n = 32 and q = 0, h = 16 is halved twice to
        // 4, which clicks.
        for (int i = 0; i < 2 - q; ++i)
        {
            if (h % 2 != 0)
            {
                // Zero matches no click rule reachable with q < 2, so positions between the
                // coarser steps stay silent.
                h = 0;
                break;
            }
            h /= 2;
        }
    }

    if (n == 24 && triplet)
    {
        if (q == 3) return isOneOf (h, { 3, 9, 15, 21 });
        if (q > 3) return false;
        return isOneOf (h, { 6, 18 });
    }
    if (n == 24)
        return h == 12 && q <= 2;
    if (n == 28)
    {
        if (q == 3) return isOneOf (h, { 2, 6, 10, 16, 20, 24 });
        if (q > 3) return false;
        return isOneOf (h, { 4, 12, 20 });
    }
    if (triplet && n % 12 == 0)
        return isOneOf (h, { 3, 9, 15, 21 });
    if (n == 12)
        return h == 0 && q == 2;
    if (n % 3 != 0)
    {
        if (q <= 2) return isOneOf (h, { 4, 12, 20, 28 });
        // For n = 32 the second half adds 18, 22, 26 and 30; in shorter measures, entries at or
        // above n never match.
        if (q == 3) return isOneOf (h, { 2, 6, 10, 14, n / 2 + 2, n / 2 + 6, n / 2 + 10, n / 2 + 14 });
        return false;
    }
    if (q <= 2) return isOneOf (h, { 6, 12 });
    if (q == 3) return isOneOf (h, { 3, 6 });
    return false;
}

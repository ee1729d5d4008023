// The rack's effects process on the audio thread without allocating, also
// right after their designs were changed on the parameter side.
#include "realtime/RealTimeDetector.h"

#include "dsp/ZnDelayV1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** A delay with one line sounding through both cuts; processes sub-blocks
    of an impulse, each in an audio span. */
struct SoundingDelay
{
    SoundingDelay()
    {
        delay.setSampleRate (48000.0f);
        delay.setGrid (5);   // 1/32: echoes come round within the test
        delay.setActivated (0, true);
        delay.setEnabled (0, true);
        delay.instance (0).lowCutOn = true;
        delay.instance (0).highCutOn = true;
        delay.setSendDb (0.0f);
    }

    /** Processes `blocks` sub-blocks; returns the return's peak. */
    float process (int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            std::fill (dryL.begin(), dryL.end(), 0.0f);
            dryL[0] = dryR[0] = 1.0f;
            {
                const realtime_check::AudioSpan span;
                delay.processSection (dryL.data(), dryR.data(), retL.data(), retR.data(), sendL.data(), sendR.data(), n);
            }
            for (float s : retL)
                peak = std::max (peak, std::abs (s));
        }
        return peak;
    }

    static constexpr int n = 256;
    ZnDelayV1 delay;
    std::vector<float> dryL = std::vector<float> (n), dryR = std::vector<float> (n), retL = std::vector<float> (n),
                       retR = std::vector<float> (n), sendL = std::vector<float> (n), sendR = std::vector<float> (n);
};
} // namespace

TEST (RealTimeEffects, TheDelaysCutFiltersNeverAllocateOnTheAudioThread)
{
    if (! realtime_check::compiledIn)
        GTEST_SKIP() << "the real-time detector is compiled out in this runner";
    struct Case { const char* what; void (*change) (ZnDelayV1&); };
    const Case cases[] = {
        { "as built", [] (ZnDelayV1&) {} },
        { "new cut frequencies", [] (ZnDelayV1& d) { d.setLowCutFrequency (0, 300.0f); d.setHighCutFrequency (0, 2000.0f); } },
        { "a new sample rate", [] (ZnDelayV1& d) { d.setSampleRate (44100.0f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SoundingDelay d;
        c.change (d.delay);
        realtime_check::reset();
        EXPECT_GT (d.process (12), 0.0f) << "the echoes pass the cuts";
        EXPECT_TRUE (realtime_check::noViolation());
    }
}

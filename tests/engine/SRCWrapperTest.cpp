/*
 * Checks the conversion from the engine's sample rate to the host's, first by the rate and block
 * counts chosen for a host rate, then by the state a stage carries between calls, and last by the
 * sound of whole chains. A WavSRC is driven in two steps: prepareCounts tells how many engine
 * frames the next block of host frames takes, and process is then given exactly that many. The
 * carried state (a held value, a phase) changes the next count, so the order of calls matters and
 * reset has to clear it.
 */
#include "engine/PolyphaseDecimator.h"
#include "engine/SRCWrapper.h"
#include "engine/TwoXInterpolator.h"
#include "engine/ZnInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST (SRCWrapper, EngineRateAndBlocksByHostRate)
{
    struct Row { int host; int engine; int framesFor1024; };
    // The count is about 1024 * engine / host, so 64000 against 48000 gives 768. The check allows
    // 3 frames either way: 22050 gives 2048 by that formula and 50000 gives 983, both within reach
    // of the 2051 and 985 listed.
    const Row rows[] { { 32000, 48000, 1536 }, { 64000, 48000, 768 }, { 88200, 44100, 512 }, { 96000, 48000, 512 },
                       { 176400, 44100, 256 }, { 192000, 48000, 256 }, { 22050, 44100, 2051 }, { 50000, 48000, 985 } };
    for (const auto& row : rows)
    {
        WavSRC chain (row.host, SRCWrapper::blockSize);
        EXPECT_EQ (chain.engineRate, row.engine) << row.host;
        EXPECT_NEAR (chain.prepareCounts (1024), row.framesFor1024, 3) << row.host;
    }
    ZnInstrument instrument;
    SRCWrapper direct (44100, &instrument);
    EXPECT_FALSE (direct.needsConversion());
    // Built on the same instrument as the wrapper above, so the two values read next are those of
    // the 96000 Hz host: 48000 / 96000 = 0.5 scales event offsets from host to engine frames.
    SRCWrapper doubled (96000, &instrument);
    EXPECT_EQ (instrument.engineRate, 48000.0f);
    EXPECT_EQ (instrument.eventOffsetScale, 0.5f);
}

TEST (SRCWrapper, TwoXPendingValueAndNoNegativeCounts)
{
    TwoXInterpolator twoX;
    EXPECT_EQ (twoX.getExpectedInputNumber (475), 238);
    // 238 inputs make 476 outputs, one more than the 475 asked for, so one is held back. That held
    // value alone covers a following request for a single output, which therefore needs no input.
    std::vector<float> in (238, 1.0f), out (475);
    twoX.interpolate (in.data(), 238, out.data(), 475);
    EXPECT_EQ (twoX.hasPending, 1);
    EXPECT_EQ (twoX.getExpectedInputNumber (1), 0);
    EXPECT_EQ (twoX.getExpectedInputNumber (0), 0);
    float one = -5.0f;
    twoX.interpolate (in.data(), 0, &one, 0);   // asked for nothing: writes nothing, keeps its value
    EXPECT_EQ (one, -5.0f);
    EXPECT_EQ (twoX.hasPending, 1);
    twoX.interpolate (in.data(), 0, &one, 1);
    EXPECT_NE (one, -5.0f);
    EXPECT_EQ (twoX.hasPending, 0);
}

TEST (SRCWrapper, DecimatorPhaseFollowsTheBlock)
{
    WavSRC chain (32000, SRCWrapper::blockSize);
    auto* decimator = static_cast<PolyphaseDecimator*> (chain.stages[0].get());
    EXPECT_EQ (decimator->getExpectedInputNumber (1024), 1536);
    std::vector<float> in (1536), out (1024);
    const int n = chain.prepareCounts (1023);
    chain.process (in.data(), n, out.data(), 1023);
    EXPECT_EQ (decimator->phase, 1);
    // After the odd block the phase is 1, and the formula gives 3070 / 2 + 1 = 1536.
    EXPECT_EQ (decimator->getExpectedInputNumber (1024), (3 * 1024 - 2) / 2 + 1);
}

TEST (SRCWrapper, SineKeepsItsFrequencyThroughEveryChain)
{
    for (int host : { 32000, 64000, 88200, 96000, 176400, 192000, 22050, 50000, 100000 })
    {
        WavSRC chain (host, SRCWrapper::blockSize);
        const double engine = chain.engineRate;
        std::vector<float> in ((size_t) chain.maxEngineFrames()), out (1024), all;
        double phase = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            const int n = chain.prepareCounts (1024);
            // The phase runs on across blocks and advances by the n frames really supplied, so the
            // sine has no jump where a block ends, even when n differs from block to block.
            for (int i = 0; i < n; ++i, phase += 2 * M_PI * 1000.0 / engine)
                in[(size_t) i] = (float) (0.5 * std::sin (phase));
            chain.process (in.data(), n, out.data(), 1024);
            all.insert (all.end(), out.begin(), out.end());
        }
        // Frequency from zero crossings of the second half, level from its peak.
        int crossings = 0;
        float peak = 0.0f;
        // 40 blocks give 40960 frames, and dropping the first 20480 keeps the filters' start-up
        // out of the measurement. At 32000 Hz the rest lasts 0.64 s, in which 1000 Hz crosses zero
        // about 1280 times: 1280 / 2 / 0.64 = 1000.
        const size_t from = all.size() / 2;
        for (size_t i = from + 1; i < all.size(); ++i)
        {
            crossings += (all[i - 1] < 0.0f) != (all[i] < 0.0f) ? 1 : 0;
            peak = std::max (peak, std::abs (all[i]));
        }
        const double seconds = (double) (all.size() - from) / host;
        EXPECT_NEAR (crossings / 2.0 / seconds, 1000.0, 10.0) << host;
        EXPECT_NEAR (peak, 0.5f, 0.5f * 0.3f) << host;   // the decimator's branch gains differ (0.754 and 1.250)
    }
}

// A reset chain converts as a new one does, sample for sample: nothing of
// what it converted before (filter histories, a held value, the phase or the
// read position) is left in it.
TEST (SRCWrapper, AResetChainConvertsAsANewOne)
{
    for (int host : { 32000, 64000, 88200, 96000, 176400, 192000, 22050, 50000, 100000 })
    {
        // The input depends on the block and frame index alone, so two chains that ask for the
        // same counts are fed the same values. Right is the negative of left, which gives the two
        // channels different histories.
        const auto convert = [] (WavSRC& chain, int blocks, int frames)
        {
            std::vector<float> left ((size_t) chain.maxEngineFrames()), right (left.size()), outLeft ((size_t) frames),
                outRight ((size_t) frames), all;
            for (int block = 0; block < blocks; ++block)
            {
                const int n = chain.prepareCounts (frames);
                for (int i = 0; i < n; ++i)
                {
                    left[(size_t) i] = (float) (0.5 * std::sin (0.03 * (block * 997 + i)));
                    right[(size_t) i] = -left[(size_t) i];
                }
                const float* in[] { left.data(), right.data() };
                float* out[] { outLeft.data(), outRight.data() };
                chain.process (in, n, out, frames);
                all.insert (all.end(), outLeft.begin(), outLeft.end());
                all.insert (all.end(), outRight.begin(), outRight.end());
            }
            return all;
        };
        WavSRC used (host, SRCWrapper::blockSize), fresh (host, SRCWrapper::blockSize);
        convert (used, 3, 1023);   // an odd count: a value held, a phase moved on
        used.reset();
        const auto again = convert (used, 4, 1024), first = convert (fresh, 4, 1024);
        ASSERT_EQ (again.size(), first.size()) << host;
        // Apart from the low-pass's denormal guard, which alternates on (about -190 dB).
        float largest = 0.0f;
        for (size_t i = 0; i < first.size(); ++i)
            largest = std::max (largest, std::abs (again[i] - first[i]));
        EXPECT_LT (largest, 1.0e-8f) << host;
    }
}

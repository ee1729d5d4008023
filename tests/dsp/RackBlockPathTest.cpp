// The compressor's and the delay's block paths against one call per sample: equal to the bit.
#include "dsp/CircularBufferMono.h"
#include "dsp/ZnCompressorV1.h"
#include "dsp/ZnDelayV1.h"
#include "tests/TestNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Both tests set this rate on their effects, and notes takes its time from it: a 6000-sample note
// lasts 125 ms.
constexpr float fs = 48000.0f;

// Compares bytes rather than values, so 0.0 and -0.0 count as different. The size check comes
// first and keeps memcmp within both vectors.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** A bass-like signal with loud notes, quiet tails and silence, so that the compressor's level
    crosses the table's start and the threshold. */
std::vector<float> notes (int n, float scale)
{
    auto s = testNoise (n, 5, 0.2f);
    for (int i = 0; i < n; ++i)
    {
        // The time restarts with every note. The envelope falls to exp (-2.5), about 0.08, by the
        // note's end, and each fourth note is silent: samples 18000 to 23999 here, with sound
        // again from 24000.
        const double t = (i % 6000) / (double) fs;
        const double env = (i / 6000) % 4 == 3 ? 0.0 : std::exp (-t * 20.0);
        s[(size_t) i] = (float) (scale * env * (std::sin (2.0 * M_PI * 55.0 * i / fs) + s[(size_t) i]));
    }
    return s;
}
} // namespace

// Every detector and release variant, with and without automatic makeup, the meter-fed form and
// a threshold change mid-stream: the block path equals the per-sample operations.
TEST (RackBlockPath, CompressorBlocksEqualOneCallPerSample)
{
    const int total = 24000;
    for (bool rms : { false, true })
        for (bool autoRelease : { false, true })
            for (bool autoGain : { false, true })
                for (bool withGains : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << "rms " << rms << ", auto release " << autoRelease << ", auto gain " << autoGain
                                                     << ", gains " << withGains);
                    ZnCompressorV1 block, reference;
                    // Both compressors get the same calls in the same order, so any later
                    // difference comes from the way the samples are processed.
                    for (auto* c : { &block, &reference })
                    {
                        c->setSampleRate (fs);
                        c->setAttack (3.0f);
                        c->setRelease (300.0f);
                        c->setThreshold (-21.0f);
                        c->setRatio (2.0f);
                        c->setMakeupGain (5.0f);
                        c->setAutoGain (autoGain);
                        c->adoptPendingTable();
                    }
                    // processStereo works in place, so the reference needs its own copy of the
                    // input, taken before the first block.
                    auto l = notes (total, 1.2f), r = notes (total, 0.7f);
                    auto expectL = l, expectR = r;
                    std::vector<float> gains (512), expectGains (512);
                    bool gainsEqual = true;
                    // 24000 is no multiple of 512: after 46 full blocks a last one of 448 samples
                    // follows, so a short block is covered too.
                    for (int start = 0; start < total; start += 512)
                    {
                        if (start == total / 2)
                            for (auto* c : { &block, &reference })
                            {
                                c->setThreshold (-40.0f);
                                c->adoptPendingTable();
                            }
                        const int n = std::min (512, total - start);
                        block.processStereo (l.data() + start, r.data() + start, n, rms, autoRelease, withGains ? gains.data() : nullptr);
                        for (int i = start; i < start + n; ++i)
                        {
                            // Both inputs are read before their places are overwritten with the
                            // output. One gain, found from the louder channel, serves both.
                            const float a = expectL[(size_t) i], b = expectR[(size_t) i];
                            const float larger = std::abs (a) > std::abs (b) ? a : b;
                            // The RMS forms take a squared level, the peak forms a magnitude: for
                            // a = -0.5 and b = 0.25, x is 0.25 with rms and 0.5 without. The
                            // square is taken in double, since rounding it to float first could
                            // change the last bits.
                            const double x = rms ? (double) larger * larger : (double) std::max (std::abs (a), std::abs (b));
                            const double g = rms ? (autoRelease ? reference.processAutoRelRms (x) : reference.processManualRelRms (x))
                                                 : (autoRelease ? reference.processAutoRelPeak (x) : reference.processManualRelPeak (x));
                            // The product is formed in double and rounded to float once. The block
                            // path has to round the same way to match to the bit.
                            expectL[(size_t) i] = (float) ((double) a * g);
                            expectR[(size_t) i] = (float) ((double) b * g);
                            // Read after the sample's process call, so it is the gain that
                            // includes this sample. The index counts from the block's start, as
                            // gains is refilled from 0 for every block.
                            expectGains[(size_t) (i - start)] = (float) reference.getSmoothedGain();
                        }
                        // Only the first n gains belong to this block; after the short last block
                        // the rest still hold older values.
                        if (withGains)
                            gainsEqual = gainsEqual && std::memcmp (gains.data(), expectGains.data(), (size_t) n * sizeof (float)) == 0;
                    }
                    EXPECT_TRUE (sameBits (l, expectL));
                    EXPECT_TRUE (sameBits (r, expectR));
                    EXPECT_TRUE (gainsEqual);
                    // Without this check, two paths that both left the signal alone would pass.
                    EXPECT_FALSE (sameBits (l, notes (total, 1.2f))) << "the compressor did nothing";
                }
}

// One to six instances with their cut filters, pans, feedbacks and volumes (and so with and
// without the 7 ms line): the section equals every instance's per-sample `process`, the taps
// summed in instance order.
TEST (RackBlockPath, DelaySectionEqualsPerSampleInstances)
{
    const int total = 30000;
    // A single instance runs without the 7 ms line on the right channel; two or more run with it.
    for (int count : { 1, 2, 3, 6 })
    {
        SCOPED_TRACE (testing::Message() << count << " instances");
        ZnDelayV1 block, reference;
        for (auto* d : { &block, &reference })
        {
            d->setSampleRate (fs);
            d->updateBPM (137.0, 4);
            d->setGrid (5);
            d->setSendDb (-3.0f);
            d->setReverbSendDb (-7.0f);
            for (int k = 0; k < count; ++k)
            {
                auto& c = d->instance (k);
                d->setSlaps (k, 1 + k);
                c.setFeedbackPercent (30.0f + 10.0f * (float) k);
                // Six instances spread the pan from -100 to 100 in steps of 40.
                c.setPan (-100.0f + 40.0f * (float) k);
                c.setVolumeDb (-2.0f * (float) k);
                // The two conditions give every pairing of the cut filters over six instances:
                // both on for 0 and 4, high cut alone for 1 and 3, low cut alone for 2, neither
                // for 5.
                c.lowCutOn = k % 2 == 0;
                c.highCutOn = k % 3 != 2;
                d->setLowCutFrequency (k, 100.0f + 20.0f * (float) k);
                d->setHighCutFrequency (k, 3000.0f + 500.0f * (float) k);
                d->setActivated (k, true);
                d->setEnabled (k, true);
            }
        }
        // The reference's own 7 ms line, 336 samples at 48 kHz, kept outside the instances because
        // they share its output.
        CircularBufferMono preDelay (fs, 0.007f, 400);
        preDelay.changeDelaySamples ((int) std::floor (0.007 * fs));
        preDelay.resize();

        const auto dryL = notes (total, 0.9f), dryR = notes (total, 0.6f);
        std::vector<float> out[4], expect[4];
        for (int j = 0; j < 4; ++j)
            out[j].resize ((size_t) total), expect[j].resize ((size_t) total);
        for (int start = 0; start < total; start += 512)
        {
            const int n = std::min (512, total - start);
            // The section reads the dry signal and writes to separate buffers, so the reference
            // can run over the same input afterwards.
            ASSERT_TRUE (block.processSection (dryL.data() + start, dryR.data() + start, out[0].data() + start, out[1].data() + start,
                                               out[2].data() + start, out[3].data() + start, n));
        }
        for (int i = 0; i < total; ++i)
        {
            // Called once per sample, outside the instance loop: a call for each instance would
            // feed the same sample to the line several times.
            const float right = count >= 2 ? preDelay.process (dryR[(size_t) i]) : dryR[(size_t) i];
            float sumL = 0.0f, sumR = 0.0f;
            for (int k = 0; k < count; ++k)
            {
                // process overwrites what it is given, so each instance gets a fresh copy of the
                // dry input and never hears the one before it.
                float l = dryL[(size_t) i], r = right;
                reference.instance (k).process (&l, &r);
                // Float addition depends on its order, so the taps must be added from instance 0
                // upwards to give the same bits.
                sumL += l;
                sumR += r;
            }
            // The send gain is applied once to the finished sum. Scaling each tap first could
            // round differently.
            expect[0][(size_t) i] = sumL * reference.getDelaySend();
            expect[1][(size_t) i] = sumR * reference.getDelaySend();
            expect[2][(size_t) i] = sumL * reference.getReverbSend();
            expect[3][(size_t) i] = sumR * reference.getReverbSend();
        }
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE (sameBits (out[j], expect[j])) << "output " << j;
        // Guards against an empty pass, in which both sides are silent and therefore equal.
        EXPECT_GT (*std::max_element (out[0].begin(), out[0].end()), 0.01f) << "no echo came back";
    }
}

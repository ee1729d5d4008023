/*
 * Checks the fade tables and the cross-fade that reads them. setSampleRate turns a duration and a
 * rate into a table length and rebuilds the curves. position is the play head: -1 means idle, 0
 * starts a fade, and processMono advances it by the samples mixed until the table is used up. The
 * first tests cover the tables and the refused rates; the later ones run processMono in place over
 * the old signal and compare the output with those tables.
 */
#include "dsp/ZnCrossFade.h"
#include "dsp/ZnFadeOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{
// The decibel curve written out: entry i is 10^(d/20) with d stepped by 180 / (n - 1) dB.
double expectedFadeOut (int i, int n) { return std::pow (10.0, -180.0 * i / (n - 1) / 20.0); }
} // namespace

TEST (ZnFade, DecibelTablesAtTheSystemRates)
{
    struct Case { float rate; int length; };
    // The default fade lasts 0.1 s, so 44100 Hz gives 4410 entries.
    for (const Case c : { Case { 44100, 4410 }, Case { 48000, 4800 }, Case { 96000, 9600 } })
    {
        ZnCrossFade fade;
        fade.setSampleRate (c.rate);
        ASSERT_EQ (fade.getLength(), c.length);
        ASSERT_EQ (fade.getFadeIn().size(), (size_t) c.length);
        EXPECT_EQ (fade.getFadeOut().front(), 1.0f);
        EXPECT_NEAR (fade.getFadeOut().back(), 1e-9f, 1e-11f);
        EXPECT_NEAR (fade.getFadeIn().front(), 1e-9f, 1e-11f);
        EXPECT_NEAR (fade.getFadeIn().back(), 1.0f, 2e-3f); // the dB steps accumulate in single precision
        for (int i = 0; i < c.length; i += 97)
        {
            // The single-precision accumulation of the dB steps drifts by less than 0.02 dB.
            EXPECT_NEAR (fade.getFadeOut()[(size_t) i] / expectedFadeOut (i, c.length), 1.0, 2e-3) << i;
            // The fade-in is the fade-out mirrored, so entry i is held against the curve at length
            // - 1 - i.
            EXPECT_NEAR (fade.getFadeIn()[(size_t) i] / expectedFadeOut (c.length - 1 - i, c.length), 1.0, 2e-3) << i;
        }
        // The middle is the exchange point: both signals near -90 dB.
        EXPECT_NEAR (20.0 * std::log10 (fade.getFadeOut()[(size_t) c.length / 2]), -90.0, 0.1);
        EXPECT_EQ (fade.position, -1);

        ZnFadeOut out (0.1f, c.rate);
        EXPECT_EQ (out.getTable(), fade.getFadeOut());
    }
}

TEST (ZnFade, ShortestFadeAndLinearCurve)
{
    // 1 s at 2 Hz gives two entries; one step spans all 180 dB.
    ZnCrossFade two (1.0f, 2.0f);
    ASSERT_EQ (two.getLength(), 2);
    EXPECT_EQ (two.getFadeOut(), (std::vector<float> { 1.0f, 1e-9f }));
    EXPECT_EQ (two.getFadeIn(), (std::vector<float> { 1e-9f, 1.0f }));

    ZnCrossFade lin (0.1f, 50.0f, ZnFade::linear);
    ASSERT_EQ (lin.getLength(), 5);
    EXPECT_EQ (lin.getFadeIn(), (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
    EXPECT_EQ (lin.getFadeOut(), (std::vector<float> { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f }));
}

TEST (ZnFade, TooShortARateIsRefusedAndNothingChanges)
{
    ZnCrossFade fade;
    fade.position = 100;
    // 19 Hz over 0.1 s is 1.9 samples, short of the two entries reached at 20 Hz below. NaN must
    // be refused too, although it compares false with every number.
    for (float rate : { 19.0f, 0.0f, -44100.0f, NAN })
    {
        try
        {
            fade.setSampleRate (rate);
            FAIL() << rate;
        }
        catch (const std::range_error& e)
        {
            EXPECT_STREQ (e.what(), "crossFade, the time is too small!");
        }
        EXPECT_EQ (fade.getSampleRate(), 44100.0f);
        EXPECT_EQ (fade.getLength(), 4410);
        EXPECT_EQ (fade.position, 100);
    }
    ZnFadeOut out;
    EXPECT_THROW (out.setSampleRate (10.0f), std::range_error);
    EXPECT_EQ (out.getLength(), 4410);
    EXPECT_THROW (ZnFadeOut (0.1f, 10.0f), std::range_error);

    // The current rate never throws and rebuilds; a rate change keeps position.
    EXPECT_NO_THROW (fade.setSampleRate (44100.0f));
    fade.setSampleRate (20.0f);
    EXPECT_EQ (fade.getLength(), 2);
    EXPECT_EQ (fade.position, 100);
}

TEST (ZnCrossFade, MixesSampleBySampleThenCopiesTheNewSignal)
{
    // Old signal 1, new signal 2: the mix at fade index j is fadeOut[j] + 2 fadeIn[j].
    for (int block : { 1, 7, 512, 4096, 5000 })
    {
        ZnCrossFade fade;
        fade.position = 0;
        // One block more than the fade, so the loop also makes a call that starts after it has
        // ended.
        const int total = 4410 + block;
        int index = 0, blocksRun = 0;
        while (index < total)
        {
            const int n = std::min (block, total - index);
            std::vector<float> oldData ((size_t) n, 1.0f), newData ((size_t) n, 2.0f);
            float* o = oldData.data();
            float* ni = newData.data();
            juce::dsp::AudioBlock<float> output (&o, 1, (size_t) n);
            const juce::dsp::AudioBlock<float> newSignal (&ni, 1, (size_t) n);
            // Read before the call: the block that finishes the fade sets position back to -1 but
            // still counts as mixed.
            const bool wasRunning = fade.position >= 0;
            fade.processMono (newSignal, output, n);
            if (wasRunning)
                ++blocksRun;
            for (int k = 0; k < n; ++k, ++index)
            {
                const float expected = index < 4410 ? fade.getFadeOut()[(size_t) index] + 2.0f * fade.getFadeIn()[(size_t) index] : 2.0f;
                ASSERT_EQ (oldData[(size_t) k], expected) << "block " << block << " index " << index;
            }
            if (index < 4410)
            {
                EXPECT_EQ (fade.position, index);
            }
        }
        EXPECT_EQ (fade.position, -1);
        // 4410 / block rounded up: 512 gives 4921 / 512 = 9. With 7, exactly 630 blocks fit, so
        // position must be -1 before the next one.
        EXPECT_EQ (blocksRun, (4410 + block - 1) / block);
    }
}

TEST (ZnCrossFade, NinthBlockOf512MixesTheLast314Samples)
{
    ZnCrossFade fade;
    // 4096 samples are done, leaving 4410 - 4096 = 314 to mix.
    fade.position = 8 * 512;
    std::vector<float> oldData (512, 0.0f), newData (512);
    for (size_t i = 0; i < newData.size(); ++i)
        newData[i] = (float) i;
    float* o = oldData.data();
    float* n = newData.data();
    juce::dsp::AudioBlock<float> output (&o, 1, 512);
    const juce::dsp::AudioBlock<float> newSignal (&n, 1, 512);
    fade.processMono (newSignal, output, 512);
    EXPECT_EQ (fade.position, -1);
    // The old signal is silent, so only the faded-in ramp remains; sample 313 meets the last
    // entry, 4096 + 313 = 4409.
    EXPECT_EQ (oldData[313], 313.0f * fade.getFadeIn()[4409]);
    for (size_t i = 314; i < 512; ++i)
        ASSERT_EQ (oldData[i], (float) i);

    // Idle: the whole block is the new signal.
    std::fill (oldData.begin(), oldData.end(), -5.0f);
    // Samples from 314 on already matched newData, so without the -5 fill a call that wrote
    // nothing there would go unnoticed.
    fade.processMono (newSignal, output, 512);
    EXPECT_EQ (oldData, newData);
}

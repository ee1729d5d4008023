#include "dsp/FFTBuffer.h"
#include "dsp/ZnCompressorV1.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// Writers change the curve while the audio side adopts tables and computes gains: every gain seen
// must come from a complete table of one of the curves written (threshold -10..-40, ratio 4).
TEST (EffectsHandOver, CompressorTablesSwapUnderLoad)
{
    ZnCompressorV1 comp;
    std::atomic<bool> done { false };
    std::atomic<int> adopted { 0 }, lastWritten { 0 };
    std::thread writer ([&]
    {
        // At least 300 writes, and on until the audio side has adopted one
        // (a busy machine may not schedule it during the first 300).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        for (int i = 0; i < 300 || (adopted.load() == 0 && std::chrono::steady_clock::now() < giveUp); ++i)
        {
            comp.setThreshold (-10.0f - (float) (i % 31));
            lastWritten = i;
        }
        done = true;
    });
    while (! done.load())
    {
        adopted += comp.adoptPendingTable() ? 1 : 0;
        for (int k = 0; k < 64; ++k)
        {
            const double g = comp.processManualRelPeak (1.0);
            ASSERT_TRUE (std::isfinite (g));
            ASSERT_GT (g, 0.0);
        }
        const double atZero = 20.0 * std::log10 (comp.staticGain (1.0));
        ASSERT_LE (atZero, -0.75 * 10.0 + 0.01); // T - T/R at 0 dB: between -7.5 and -30 dB
        ASSERT_GE (atZero, -0.75 * 40.0 - 0.01);
    }
    writer.join();
    comp.adoptPendingTable();
    EXPECT_GT (adopted.load(), 0);
    EXPECT_NEAR (20.0 * std::log10 (comp.staticGain (1.0)), -0.75 * (10.0 + lastWritten.load() % 31), 1e-3);
}

TEST (EffectsHandOver, SpectrumFramesArriveWholeAndInOrder)
{
    FFTBuffer q (300, 32, 1e-12);
    std::atomic<bool> done { false };
    std::thread producer ([&]
    {
        std::vector<double> frame (300);
        for (int i = 1; i <= 5000; ++i)
        {
            std::fill (frame.begin(), frame.end(), (double) i);
            q.push (frame.data());
        }
        done = true;
    });
    std::vector<double> got (300);
    double last = 0;
    while (! done.load() || q.ready() > 0)
    {
        if (! q.pop (got.data()))
            continue;
        for (double v : got)
            ASSERT_EQ (v, got[0]);
        ASSERT_GT (got[0], last);
        last = got[0];
    }
    producer.join();
    EXPECT_LE (q.ready(), 31);
}

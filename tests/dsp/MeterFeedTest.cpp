/*
 * Checks the queues that carry levels from the audio side to the views. Feeding updates a running
 * extreme, and inserting converts it to decibels, queues it and starts afresh; reading an empty
 * queue gives a fixed value instead of failing. Sample counters decide when a value is due and
 * carry over between blocks. The compressor and delay histories are tested as bundles of such
 * queues, and the last test reads and resets while another thread feeds.
 */
#include "dsp/CompHistory.h"
#include "dsp/ZnDelayHistory.h"
#include "dsp/ZnGRHistory.h"
#include "dsp/ZnWaveHistory.h"
#include "dsp/ZnWaveSend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (MeterFeed, DecimationCarriesTheCountAcrossBlocks)
{
    ZnWaveHistory q (44100.0f, 75.0f, 4, -70.0f, 0.0f);
    ASSERT_EQ (q.getSamplesPerValue(), 588);
    std::vector<int> due;
    q.checkAndInsert (512, due);
    EXPECT_TRUE (due.empty());
    EXPECT_EQ (q.getSampleCounter(), 512);
    // The first block left the count at 512, so the value falls due on the 76th sample of this
    // one, index 75. The 436 samples after it count towards the next value.
    q.checkAndInsert (512, due);
    EXPECT_EQ (due, (std::vector<int> { 75 }));
    EXPECT_EQ (q.getSampleCounter(), 436);

    // Over any block sizes a value is due exactly at every sample whose absolute index + 1 is a
    // multiple of the samples per value.
    for (int block : { 1, 3, 587, 588, 589, 1000, 4096 })
    {
        ZnWaveSimple w (44100.0f, 75.0f, 4, 0.0f);
        std::vector<long> absolute;
        long start = 0;
        for (int b = 0; b < 40; ++b, start += block)
        {
            w.checkAndInsert (block, due);
            for (int p : due)
                absolute.push_back (start + p);
        }
        // After the loop, start is the total fed. Blocks of 1 and 3 never reach 588 and must give
        // nothing, while one block of 4096 holds several due positions.
        ASSERT_EQ ((long) absolute.size(), start / 588) << block;
        for (size_t k = 0; k < absolute.size(); ++k)
            EXPECT_EQ (absolute[k], 588L * (long) (k + 1) - 1) << block;
    }

    {
        ZnWaveSimple w (44100.0f, 75.0f, 4, 0.0f);
        // due still holds positions from the loop above, so finding it empty shows that each call
        // clears the list first.
        w.checkAndInsert (0, due);
        EXPECT_TRUE (due.empty());
        EXPECT_EQ (w.getSampleCounter(), 0);
    }
}

TEST (MeterFeed, LevelConversion)
{
    struct Case { float v; float db; };
    // -100 dB is the floor for zero, negative and NaN input as well as for tiny levels; 1e-5 lies
    // exactly on it. There is no upper limit: 2.0 gives about +6 dB.
    for (const Case c : { Case { 0.0f, -100.0f }, Case { -0.5f, -100.0f }, Case { 1e-6f, -100.0f }, Case { 1e-5f, -100.0f },
                          Case { 1.0f, 0.0f }, Case { 0.5f, 20.0f * std::log10 (0.5f) }, Case { 2.0f, 20.0f * std::log10 (2.0f) },
                          Case { NAN, -100.0f } })
        EXPECT_FLOAT_EQ (ZnWaveSimple::toDb (c.v), c.db) << c.v;

    // All samples negative with a reset level of 0: the running peak stays 0.
    ZnWaveHistory q (44100.0f, 50.0f, 4, -200.0f, 0.0f);
    q.feed (-0.3f);
    q.feed (-0.9f);
    q.insert();
    // The queue's empty value is -200, so reading -100 proves that a value was really inserted.
    EXPECT_EQ (q.getValue(), -100.0f);
}

TEST (MeterFeed, FullQueueDropsAndKeepsThePeakRunning)
{
    ZnWaveHistory q (44100.0f, 50.0f, 4, -200.0f, 0.0f);
    for (float v : { 0.1f, 0.2f, 0.4f })
    {
        q.feed (v);
        q.insert();
    }
    EXPECT_EQ (q.getSize(), 3);
    q.feed (0.8f);
    // One slot of the ring stays unused. When the queue is full, the insert must not reset the
    // peak, or the 0.8 would be lost for good.
    q.insert(); // dropped: capacity 4 holds 3
    EXPECT_EQ (q.getSize(), 3);
    EXPECT_EQ (q.getRunningPeak(), 0.8f);
    EXPECT_FLOAT_EQ (q.getValue(), 20.0f * std::log10 (0.1f));
    EXPECT_FLOAT_EQ (q.getValue(), 20.0f * std::log10 (0.2f));
    EXPECT_FLOAT_EQ (q.getValue(), 20.0f * std::log10 (0.4f));
    EXPECT_EQ (q.getValue(), -200.0f);
    // Nothing was fed since the dropped insert, so this publishes the kept 0.8, and only now does
    // the peak go back to its reset level of 0.
    q.insert();
    EXPECT_FLOAT_EQ (q.getValue(), 20.0f * std::log10 (0.8f));
    EXPECT_EQ (q.getRunningPeak(), 0.0f);
}

TEST (MeterFeed, EmptyQueuesAnswerTheirEmptyValues)
{
    ZnDelayHistory delay;
    CompHistory comp;
    // The empty values differ by queue: -200 for the delay, -70 for the compressor's input and 1
    // for its gain reduction.
    EXPECT_EQ (delay.inputL.getValue(), -200.0f);
    std::pair<float, float> pair { 1.0f, 1.0f };
    delay.returnL.getValue (pair);
    EXPECT_EQ (pair, std::make_pair (-200.0f, -200.0f));
    EXPECT_EQ (comp.inputL.getValue(), -70.0f);
    EXPECT_EQ (comp.gainReduction.getValue(), 1.0f);
    // The peak restarts at -70 dB as a plain level: 10 to the power -70 / 20 is 3.162e-4.
    EXPECT_NEAR (comp.inputL.getResetLevel(), 3.162e-4f, 1e-7f);
    EXPECT_EQ (comp.channelCount.load(), 1);
    EXPECT_EQ (ZnWaveSend (1.0f, 2.0f, 3.0).getSamplesPerValue(), 882);

    // Reset while nothing feeds: empty afterwards.
    comp.inputL.feed (0.5f);
    // The second insert has no new sample behind it but still queues a value, giving two for the
    // reset to remove.
    comp.inputL.insert();
    comp.inputL.insert();
    EXPECT_EQ (comp.inputL.getSize(), 2);
    comp.resetQueues();
    EXPECT_EQ (comp.inputL.getSize(), 0);
    EXPECT_EQ (comp.inputL.getValue(), -70.0f);
}

TEST (MeterFeed, CompressorFeedTakesEachDueSampleIntoItsValue)
{
    CompHistory comp;
    // Sample k (absolute) has input level k / 10000 and gain 1 - k / 10000.
    long k = 0;
    std::vector<float> grValues, inValues;
    // The blocks add up to 1970 samples, and the due samples fall inside them: 587 at index 75 of
    // the second block, 1175 at index 50 of the fifth and 1763 at index 305 of the sixth.
    for (int block : { 512, 512, 100, 1, 333, 512 })
    {
        for (int i = 0; i < block; ++i, ++k)
        {
            const float v = (float) k / 10000.0f;
            comp.inputPairs[(size_t) i] = { v, 2 * v };
            comp.outputPairs[(size_t) i] = { v / 2, v };
            comp.gains[(size_t) i] = 1.0f - v;
        }
        comp.updateHistoryStereo (block);
        // Emptying the queues after each block keeps the values in order of arrival and leaves
        // room for the next.
        while (comp.inputL.getSize() > 0)
            inValues.push_back (comp.inputL.getValue());
        while (comp.gainReduction.getSize() > 0)
            grValues.push_back (comp.gainReduction.getValue());
    }
    EXPECT_EQ (comp.channelCount.load(), 2);
    // Values are due at absolute samples 587 and 1175 (k = 1970 samples fed).
    ASSERT_EQ (inValues.size(), 3u);
    // The input rises steadily, so the peak equals the due sample only if that sample is taken in
    // before the insert; otherwise this would read 586.
    EXPECT_FLOAT_EQ (inValues[0], ZnWaveSimple::toDb (587 / 10000.0f));
    EXPECT_FLOAT_EQ (inValues[1], ZnWaveSimple::toDb (1175 / 10000.0f));
    EXPECT_FLOAT_EQ (inValues[2], ZnWaveSimple::toDb (1763 / 10000.0f));
    // The gain falls steadily, and the value is that of the last sample, 0.8825. The gain queue
    // therefore keeps the minimum, not the maximum.
    EXPECT_FLOAT_EQ (grValues[1], ZnWaveSimple::toDb (1.0f - 1175 / 10000.0f));
    // The 206 samples after index 1763 are not yet due, so the newest one, 1969, is still held in
    // the running peak.
    EXPECT_EQ (comp.inputL.getRunningPeak(), (k - 1) / 10000.0f);

    // Oversized blocks are clamped to the arrays.
    comp.updateHistoryStereo (100000);
    // Nothing is asserted after these two calls; they only have to return without touching memory
    // outside the arrays.
    comp.updateHistoryStereo (-4);
}

TEST (MeterFeed, DelayFeedInsertsEvery882CountedSamples)
{
    ZnDelayHistory delay;
    for (int i = 0; i < 882 * 2 + 5; ++i)
    {
        // The spike at sample 100 falls in the first 882 samples, so it may appear only in the
        // first value read.
        const float level = i == 100 ? 0.9f : 0.1f;
        delay.updateHistoryStereo (0.25f, -0.25f, level, 0.2f, 0.5f, 0.0f, i == 100 ? 0.5f : 1.0f);
    }
    EXPECT_EQ (delay.inputL.getSize(), 2);
    EXPECT_EQ (delay.sendR.getSize(), 2);
    EXPECT_FLOAT_EQ (delay.inputL.getValue(), ZnWaveSimple::toDb (0.25f));
    // Levels are taken with their sign: -0.25 never exceeds the peak's reset level, so the right
    // input reads as the floor.
    EXPECT_EQ (delay.inputR.getValue(), -100.0f);
    std::pair<float, float> pair;
    delay.returnL.getValue (pair);
    EXPECT_FLOAT_EQ (pair.first, ZnWaveSimple::toDb (0.9f));
    // The second half of the pair keeps the lowest gain, 0.5 here; in the next value it is back at
    // 1, which is 0 dB.
    EXPECT_FLOAT_EQ (pair.second, ZnWaveSimple::toDb (0.5f));
    delay.returnL.getValue (pair);
    EXPECT_FLOAT_EQ (pair.first, ZnWaveSimple::toDb (0.1f));
    EXPECT_FLOAT_EQ (pair.second, 0.0f);
    EXPECT_EQ (delay.inputL.getSampleCounter(), 5);
}

TEST (MeterFeed, ProducerAndConsumerThreadsStayInOrder)
{
    // The audio thread feeds a rising level; the view pops (and now and then resets) at its own
    // pace. Every value read is whole and newer than the one before.
    ZnWaveHistory q (44100.0f, 44100.0f, 4, -200.0f, 0.0f);
    ZnWaveSend send;
    std::atomic<bool> done { false };
    constexpr int total = 200000;
    std::thread audio ([&]
    {
        for (int i = 1; i <= total; ++i)
        {
            // The first level is 11 / 200000, about -85 dB. Levels below the floor would all read
            // -100 and fail the strict comparison on the reading side.
            const float level = (float) (i + 10) / total; // above the -100 dB floor
            q.feed (level);
            q.insert();
            send.feed (level, level);
            send.insert();
        }
        done = true;
    });

    float last = -1000.0f;
    bool ordered = true, pairsWhole = true;
    int reads = 0;
    // done is read before the size, so once it is true everything inserted is visible, and the
    // loop goes on until the queue is drained.
    while (! done.load() || q.getSize() > 0)
    {
        // The size is checked first because an empty queue answers -200, which would look like a
        // step backwards.
        if (q.getSize() > 0)
        {
            const float v = q.getValue();
            ordered = ordered && v > last;
            last = v;
            ++reads;
        }
        std::pair<float, float> p;
        send.getValue (p);
        pairsWhole = pairsWhole && p.first == p.second;
        // A reset throws away unread values while the other thread keeps inserting. That may leave
        // gaps, but what is read afterwards must still be newer.
        if (reads % 1000 == 999)
            q.reset();
    }
    audio.join();
    EXPECT_TRUE (ordered);
    EXPECT_TRUE (pairsWhole);
    EXPECT_GT (reads, 0);
}

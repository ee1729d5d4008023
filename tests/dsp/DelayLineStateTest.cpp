#include "dsp/ZnDelayCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// A delay line's memory is never zeroed: whatever a new line's memory held before must never reach
// the output, through a first pass, a clear or a re-timing. Each case is run against a direct model
// of the line (zero-filled vectors, the same feedback arithmetic) and must match it bit for bit.

namespace
{
/** The line as a zero-filled vector: the plain form of what ZnDelayCore does. */
struct LineModel
{
    std::vector<float> left, right;
    int length = 0, position = 0;
    float feedback = 0.0f;

    void install (int n) { left.assign ((size_t) n, 0.0f); right.assign ((size_t) n, 0.0f); length = n; position = 0; }
    void empty() { std::fill (left.begin(), left.end(), 0.0f); std::fill (right.begin(), right.end(), 0.0f); position = 0; }
    void process (float& l, float& r)
    {
        const float yL = left[(size_t) position], yR = right[(size_t) position];
        left[(size_t) position] = feedback * yL + l;
        right[(size_t) position] = feedback * yR + r;
        if (++position >= length)
            position = 0;
        l = yL;
        r = yR;
    }
};

/** Leaves freed memory of the size of a line of n samples full of large values, so that a line
    allocated next that reads unwritten samples is likely to give them out. */
void leaveGarbage (int n)
{
    std::vector<float> garbage ((size_t) n, 3.0e30f);
    asm volatile ("" : : "r" (garbage.data()) : "memory");
}

ZnDelayCore::Lines linesFor (const ZnDelayCore& d, int slaps)
{
    leaveGarbage (ZnDelayCore::lengthFor (slaps, d.getDenominator(), d.getGrid(), d.getTempo(), d.getSampleRate()));
    return d.prepareLines (slaps, d.getDenominator(), d.getGrid(), d.getTempo(), d.getSampleRate());
}

enum class Step
{
    none,
    clear,          // clear()
    retime,         // new slaps with lines prepared for them
    retimeMismatch  // new slaps with lines prepared for other slaps: the old lines stay, emptied
};

struct Case
{
    const char* name;
    float rate;        // 60 BPM, half notes: slaps x rate / 2 samples
    int slaps;
    float feedbackPercent;
    int before;        // samples before the step
    Step step;
    int newSlaps;
    int after;         // samples after it
};
} // namespace

TEST (DelayLineState, UnwrittenSamplesReadAsZeroThroughPassesClearsAndRetimings)
{
    const Case cases[] = {
        { "several passes", 100.0f, 2, 90.0f, 450, Step::none, 0, 0 },
        { "one-sample line", 2.0f, 1, 100.0f, 7, Step::none, 0, 0 },
        { "full feedback", 100.0f, 1, 100.0f, 260, Step::none, 0, 0 },
        { "clear in the first pass", 100.0f, 2, 80.0f, 30, Step::clear, 0, 250 },
        { "clear in a later pass", 100.0f, 2, 80.0f, 130, Step::clear, 0, 250 },
        { "clear on a wrap", 100.0f, 2, 80.0f, 200, Step::clear, 0, 250 },
        { "longer line", 100.0f, 2, 70.0f, 170, Step::retime, 3, 400 },
        { "shorter line", 100.0f, 3, 70.0f, 170, Step::retime, 1, 300 },
        { "same length", 100.0f, 2, 70.0f, 170, Step::retime, 2, 300 },
        { "lines prepared for a longer line", 100.0f, 2, 60.0f, 170, Step::retimeMismatch, 3, 300 },
        { "lines prepared for a shorter line", 100.0f, 3, 60.0f, 170, Step::retimeMismatch, 1, 300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZnDelayCore d;
        {
            leaveGarbage (ZnDelayCore::lengthFor (d.getSlaps(), 1, 1, 60.0, c.rate));
            auto lines = d.prepareLines (d.getSlaps(), d.getDenominator(), d.getGrid(), d.getTempo(), c.rate);
            d.setSampleRate (c.rate, lines);
        }
        auto lines = linesFor (d, c.slaps);
        d.setSlaps (c.slaps, lines);
        d.setFeedbackPercent (c.feedbackPercent);
        LineModel model;
        model.install (d.getLength());
        model.feedback = d.getFeedback();

        int t = 0;
        const auto run = [&] (int n)
        {
            for (int end = t + n; t < end; ++t)
            {
                const float in = (float) ((t * 37) % 23 - 11) / 11.0f;
                float l = in, r = -0.5f * in, ml = l, mr = r;
                d.process (&l, &r);
                model.process (ml, mr);
                ASSERT_EQ (l, ml) << "sample " << t;
                ASSERT_EQ (r, mr) << "sample " << t;
            }
        };
        run (c.before);
        switch (c.step)
        {
            case Step::none:
                break;
            case Step::clear:
                d.clear();
                model.empty();
                break;
            case Step::retime:
            {
                auto next = linesFor (d, c.newSlaps);
                d.setSlaps (c.newSlaps, next);
                model.install (d.getLength());
                break;
            }
            case Step::retimeMismatch:
            {
                auto other = linesFor (d, c.newSlaps + 1);
                d.setSlaps (c.newSlaps, other);
                model.empty();
                model.length = std::min (ZnDelayCore::lengthFor (c.newSlaps, 1, 1, 60.0, c.rate), (int) model.left.size());
                ASSERT_EQ (d.getLength(), model.length);
                break;
            }
        }
        run (c.after);
    }
}

// The equaliser's block paths (biquad chains, both channels side by side) against the per-sample,
// per-channel forms they replace: equal to the bit.
#include "dsp/Butterworth.h"
#include "dsp/BiquadFilter.h"
#include "dsp/ZnEQV1.h"
#include "tests/TestNoise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr float fs = 48000.0f;

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes are compared first because memcmp would read past the end of a shorter vector.
    // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** The first index where a and b differ bitwise, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    // If one vector merely runs on longer, the first index missing from the shorter one is
    // returned: sizes 3 and 5 with equal starts give 3.
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}

struct Design
{
    RBJFilterType type;
    float frequency, q, gainDb;
};

// A chain of n filters takes the first n entries, so the order matters. Nine entries serve the
// longest chain without repeating, and the ninth is the one that falls outside a group of eight.
const Design designs[] = {
    { RBJFilterType::highPass, 40.0f, 1.0f, 0.0f },   { RBJFilterType::lowShelf, 75.0f, 1.0f, 6.0f },
    { RBJFilterType::peak, 1000.0f, 1.0f, -6.0f },    { RBJFilterType::peak, 2800.0f, 4.0f, -9.0f },
    { RBJFilterType::highShelf, 8000.0f, 0.7f, -5.0f }, { RBJFilterType::lowPass, 12000.0f, 2.0f, 0.0f },
    { RBJFilterType::peak, 60.0f, 40.0f, 18.0f },     { RBJFilterType::lowShelf, 300.0f, 0.1f, -18.0f },
    { RBJFilterType::peak, 20000.0f, 0.5f, 3.0f },
};

/** A section with the filter's current coefficients (its history kept). */
void takeCoefficients (RBJBiquad& section, const Design& d)
{
    // The one-channel filter exists only to work out coefficients. An empty block is run before
    // its section is read, so that coefficients a prepare leaves for the next block are already in
    // use; the float merely provides a valid pointer.
    BiquadFilter shadow (1);
    shadow.prepare (d.type, fs, d.frequency, d.q, d.gainDb);
    float none = 0.0f;
    shadow.processMono (0, &none);
    const auto& s = shadow.getSection (0);
    // Only the coefficients are replaced. The history carries on, which lets the mid-stream gain
    // change be compared with a filter that was prepared again while running.
    section.setCoefficients (s.b0, s.b1, s.b2, s.a1, s.a2);
}
} // namespace

// Chains of 1 to 9 filters (past the 8 sections run at once), blocks of several sizes and a gain
// change of every filter mid-stream: the chain equals each section's per-sample difference
// equation run in turn, every output rounded to float, channel by channel.
TEST (EqualiserBlockPath, BiquadChainEqualsThePerSampleSectionsInTurn)
{
    const int total = 3000;
    for (int count : { 1, 2, 4, 8, 9 })
        for (int blockSize : { 1, 7, 512 })
        {
            SCOPED_TRACE (testing::Message() << count << " filters, blocks of " << blockSize);
            // The unique_ptr vector owns the filters and raw holds the plain pointers processChain
            // takes. Those stay valid as the vector grows, because the filters themselves live on
            // the heap and do not move.
            std::vector<std::unique_ptr<BiquadFilter>> filters;
            std::vector<BiquadFilter*> raw;
            // Each channel needs its own row of reference sections, since a section holds the
            // history of one signal.
            std::vector<RBJBiquad> refL ((size_t) count), refR ((size_t) count);
            for (int k = 0; k < count; ++k)
            {
                const auto& d = designs[k % std::size (designs)];
                filters.push_back (std::make_unique<BiquadFilter> (2));
                filters.back()->prepare (d.type, fs, d.frequency, d.q, d.gainDb);
                raw.push_back (filters.back().get());
                takeCoefficients (refL[(size_t) k], d);
                takeCoefficients (refR[(size_t) k], d);
            }
            auto left = testNoise (total, 7, 1.0f), right = testNoise (total, 8, 0.6f);
            auto expectL = left, expectR = right;
            for (int start = 0; start < total; start += blockSize)
            {
                const int n = std::min (blockSize, total - start);
                // True for exactly one block, the first that starts at or after sample 1500: 1500
                // for blocks of 1, 1505 for blocks of 7 and 1536 for blocks of 512. The filters
                // and the references change before that block is run, so both switch on the same
                // sample.
                if (start >= total / 2 && start - blockSize < total / 2)
                    for (int k = 0; k < count; ++k)
                    {
                        // A copy is altered, so the table keeps its gains for the next chain
                        // length and block size.
                        auto d = designs[k % std::size (designs)];
                        d.gainDb += 3.0f;
                        filters[(size_t) k]->prepare (d.type, fs, d.frequency, d.q, d.gainDb);
                        takeCoefficients (refL[(size_t) k], d);
                        takeCoefficients (refR[(size_t) k], d);
                    }
                float* ch[2] = { left.data() + start, right.data() + start };
                BiquadFilter::processChain (raw.data(), count, n, ch);
                // Here each sample passes all sections before the next one starts. The result is
                // the same as running the sections one after another over the block, because each
                // section still sees its inputs in the same order.
                for (int i = start; i < start + n; ++i)
                    for (int k = 0; k < count; ++k)
                    {
                        // The cast to float between sections is part of what is compared: carrying
                        // the wider value on to the next section would change the last bits.
                        expectL[(size_t) i] = (float) refL[(size_t) k].filter (expectL[(size_t) i]);
                        expectR[(size_t) i] = (float) refR[(size_t) k].filter (expectR[(size_t) i]);
                    }
            }
            EXPECT_EQ (firstDifference (left, expectL), -1);
            EXPECT_EQ (firstDifference (right, expectR), -1);
        }
}

// Every block form of one filter (one, two and three channels, mono, copy-through) equals the
// per-sample section.
TEST (EqualiserBlockPath, EveryBiquadFormEqualsThePerSampleSection)
{
    const auto& d = designs[3];
    const auto input = testNoise (1500, 11, 1.0f);
    std::vector<float> expect = input;
    RBJBiquad ref;
    takeCoefficients (ref, d);
    for (auto& v : expect)
        v = (float) ref.filter (v);

    for (int channels : { 1, 2, 3 })
    {
        BiquadFilter f (channels);
        f.prepare (d.type, fs, d.frequency, d.q, d.gainDb);
        // Each channel receives the same input, so one expected signal serves for all of them, and
        // a channel that touched another's history would show up.
        std::vector<std::vector<float>> data ((size_t) channels, input);
        // The pointers are collected once the channel vectors are all in place, so none of them
        // can be left dangling by a reallocation.
        std::vector<float*> ptrs;
        for (auto& c : data)
            ptrs.push_back (c.data());
        f.process ((int) input.size(), ptrs.data());
        for (int c = 0; c < channels; ++c)
            EXPECT_TRUE (sameBits (data[(size_t) c], expect)) << channels << " channels, channel " << c;
    }
    // Two separate filters are used because history left by the mono run would alter the start of
    // the copying run.
    BiquadFilter mono (2), copy (2);
    mono.prepare (d.type, fs, d.frequency, d.q, d.gainDb);
    copy.prepare (d.type, fs, d.frequency, d.q, d.gainDb);
    auto m = input;
    mono.processMono ((int) m.size(), m.data());
    EXPECT_TRUE (sameBits (m, expect));
    // This form reads from input and writes to a second buffer, so the result is checked in out
    // and not in place.
    std::vector<float> out (input.size());
    copy.process (1, input.data(), out.data(), (int) input.size());
    EXPECT_TRUE (sameBits (out, expect));
}

// The Butterworth bands' stereo block form against the same design run one channel at a time
// (the per-sample cascade), including glides of frequency and order.
TEST (EqualiserBlockPath, ButterworthStereoBlocksEqualOneChannelAtATime)
{
    using HighPass = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::HighPass<6>, 2, Dsp::DirectFormII>;
    using LowPass = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII>;
    const auto params = [] (int order, double fc)
    {
        Dsp::Params p {};
        p[0] = fs;
        p[1] = order;
        p[2] = fc;
        p[3] = 1.0;
        return p;
    };
    // The three filters arrive by value, so each call starts from unused ones. They must be of one
    // type, since the loops below take their addresses in a braced list.
    const auto check = [&] (auto stereo, auto left, auto right, int order, double fc)
    {
        for (auto* f : { &stereo, &left, &right })
            f->assignParams (params (order, fc));
        auto l = testNoise (6000, 21, 1.0f), r = testNoise (6000, 22, 1.0f);
        auto expectL = l, expectR = r;
        // The block length varies from 1 to at most 700: 1, 4, 13, 40, 121, 364, 393, 480, 41 and
        // so on. Block edges thus fall at irregular places, including inside the glide.
        for (int start = 0, block = 1; start < 6000; start += block, block = block * 3 % 700 + 1)
        {
            const int n = std::min (block, 6000 - start);
            // With these lengths only the block starting at 2374 lies in the window, and there the
            // glide begins. It lasts 2048 samples, to 4422, and so ends well inside the signal.
            // The check for zero remaining samples would keep a second block in the window from
            // restarting it. Order 6 wraps round to 1, the others rise by one, and the frequency
            // goes up by half.
            if (start > 2000 && start < 2000 + 700) // a glide of order and frequency
                for (auto* f : { &stereo, &left, &right })
                    if (f->getRemainingSamples() == 0)
                        f->assignParams (params (order % 6 + 1, fc * 1.5));
            float* ch[2] = { l.data() + start, r.data() + start };
            stereo.process (n, ch);
            // Each channel has a filter of its own because processMono advances the glide. A
            // single filter called for left and then right would move its parameters twice per
            // block and drift away from the stereo form.
            left.processMono (n, expectL.data() + start);
            right.processMono (n, expectR.data() + start);
        }
        EXPECT_EQ (firstDifference (l, expectL), -1) << "order " << order << " at " << fc;
        EXPECT_EQ (firstDifference (r, expectR), -1) << "order " << order << " at " << fc;
    };
    // Odd and even orders are both covered, along with the lowest and the highest that these
    // designs allow.
    for (int order : { 1, 2, 3, 6 })
    {
        check (HighPass (2048), HighPass (2048), HighPass (2048), order, 30.0);
        check (LowPass (2048), LowPass (2048), LowPass (2048), order, 9000.0);
    }
}

namespace
{
/** One equaliser change, made before the block that starts at or after `at` samples. */
struct Change
{
    int at;
    // The change is a function of the equaliser so that the same one can be applied to the stereo
    // instance and to both single-channel ones.
    std::function<void (ZnEQV1&)> apply;
};

void setBand (ZnEQV1& eq, int band, int type, float freq, float gain, float q, int order, bool on)
{
    eq.setParam (band, eqType, (float) type);
    eq.setParam (band, eqFrequency, freq);
    eq.setParam (band, eqGain, gain);
    eq.setParam (band, eqQ, q);
    eq.setParam (band, eqOrder, (float) order);
    // Activation and enabling are separate parameters that are set together here. The switching
    // cases below change them one at a time.
    eq.setParam (band, eqActivated, on ? 1.0f : 0.0f);
    eq.setParam (band, eqEnabled, on ? 1.0f : 0.0f);
}

/** The factory's five bands: a low cut and four peaks, loaded as a state load does it. */
void factoryBands (ZnEQV1& eq)
{
    // The flag is down while the bands are written and goes up again before init(), which then
    // runs once for the complete set instead of after every parameter.
    eq.initialised = false;
    setBand (eq, 0, 0, 30.0f, 0.0f, 1.0f, 2, true);
    setBand (eq, 1, 2, 75.0f, 1.0f, 1.0f, 2, true);
    setBand (eq, 2, 2, 1000.0f, -6.0f, 1.0f, 2, true);
    setBand (eq, 3, 2, 2800.0f, -9.0f, 4.0f, 2, true);
    setBand (eq, 4, 2, 8000.0f, -5.0f, 1.0f, 2, true);
    eq.initialised = true;
    eq.init();
}
} // namespace

// The equaliser on two channels against two equalisers on one channel each (whose bands run one
// channel, sample by sample), with the same changes: switches, fades, solo, glides and gain
// changes land on the same samples and the outputs are equal to the bit.
TEST (EqualiserBlockPath, StereoEqualiserEqualsOneEqualiserPerChannel)
{
    const auto at = [] (int sample, std::function<void (ZnEQV1&)> f) { return Change { sample, std::move (f) }; };
    // The changes of a case must be listed in rising order of position, because the loop below
    // walks them with one index that only moves forward. Changes with the same position are
    // applied in the order listed, as with the two at 36000.
    const struct
    {
        const char* name;
        std::vector<Change> changes;
    } cases[] = {
        { "factory bands", { at (0, factoryBands) } },
        { "gain, Q and frequency changes mid-stream",
          { at (0, factoryBands),
            at (12000, [] (ZnEQV1& eq) { eq.setParam (2, eqGain, 9.0f); }),
            at (15000, [] (ZnEQV1& eq) { eq.setParam (3, eqQ, 0.5f); }),
            at (18000, [] (ZnEQV1& eq) { eq.setParam (0, eqFrequency, 80.0f); }),
            at (21000, [] (ZnEQV1& eq) { eq.setParam (1, eqFrequency, 140.0f); }),
            at (24000, [] (ZnEQV1& eq) { eq.setOutputGainDb (-4.5f); }) } },
        { "every band type, high cut between biquads",
          { at (0,
                [] (ZnEQV1& eq)
                {
                    // Band 1 is the high cut. It sits between bands 0 and 2, so the biquads on
                    // either side of it cannot run as one uninterrupted chain. Band 5 is left out,
                    // which puts a gap before band 6.
                    eq.initialised = false;
                    setBand (eq, 0, 1, 90.0f, 4.0f, 1.0f, 2, true);
                    setBand (eq, 1, 4, 9000.0f, 0.0f, 2.0f, 4, true);
                    setBand (eq, 2, 3, 5000.0f, -3.0f, 1.0f, 2, true);
                    setBand (eq, 3, 0, 45.0f, 0.0f, 0.7f, 6, true);
                    setBand (eq, 4, 2, 700.0f, 5.0f, 3.0f, 2, true);
                    setBand (eq, 6, 2, 150.0f, -2.0f, 1.0f, 2, true);
                    eq.initialised = true;
                    eq.init();
                }) } },
        { "bands switched off, on and retyped",
          { at (0, factoryBands),
            at (10000, [] (ZnEQV1& eq) { eq.setParam (2, eqEnabled, 0.0f); }),
            at (16000, [] (ZnEQV1& eq) { eq.setParam (2, eqEnabled, 1.0f); }),
            at (20000, [] (ZnEQV1& eq) { eq.setParam (3, eqActivated, 0.0f); }),
            at (26000, [] (ZnEQV1& eq) { eq.setParam (1, eqType, 1.0f); }),
            at (27000, [] (ZnEQV1& eq) { eq.setParam (0, eqOrder, 4.0f); }),
            at (36000, [] (ZnEQV1& eq) { eq.setParam (6, eqActivated, 1.0f); }),
            at (36000, [] (ZnEQV1& eq) { eq.setParam (6, eqEnabled, 1.0f); }) } },
        { "solo on, moved and off",
          { at (0, factoryBands),
            at (9000, [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (2); }),
            at (18000, [] (ZnEQV1& eq) { eq.setParam (2, eqFrequency, 1500.0f); }),
            at (22000, [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (0); }),
            at (32000, [] (ZnEQV1& eq) { eq.setSoloInstanceIndex (-1); }) } },
        { "faded out and in",
          { at (0, factoryBands),
            at (10000, [] (ZnEQV1& eq) { eq.startFadeOut(); }),
            at (22000, [] (ZnEQV1& eq) { eq.fadeInWorkingInstances(); }) } },
    };

    // The last change comes at 36000, which leaves 8000 samples, about 167 ms at 48 kHz, for its
    // effect to be heard and compared.
    const int total = 44000;
    for (const auto& c : cases)
        for (int blockSize : { 512, 100, 1 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            // All three equalisers go through the same sequence of calls: sample rate first, then
            // the changes, then equal block lengths. Any call made on just one of them would break
            // the comparison.
            ZnEQV1 stereo, left, right;
            for (auto* eq : { &stereo, &left, &right })
                eq->setSampleRate (fs);
            auto l = testNoise (total, 31, 1.0f), r = testNoise (total, 32, 0.8f);
            auto expectL = l, expectR = r;
            size_t next = 0;
            for (int start = 0; start < total; start += blockSize)
            {
                // A change waits for the next block start. One set for 10000 lands on 10240 with
                // blocks of 512 and on 10000 with blocks of 100 or 1. The outputs are therefore
                // compared within one block size, not between sizes.
                for (; next < c.changes.size() && c.changes[next].at <= start; ++next)
                    for (auto* eq : { &stereo, &left, &right })
                        c.changes[next].apply (*eq);
                const int n = std::min (blockSize, total - start);
                float* ch[2] = { l.data() + start, r.data() + start };
                juce::dsp::AudioBlock<float> both (ch, 2, (size_t) n);
                juce::dsp::ProcessContextReplacing<float> bothCtx (both);
                stereo.process (bothCtx);
                // Each single-channel equaliser gets its own signal as a block with one channel,
                // at the same offset and length as the stereo block. Its fades and glides
                // therefore advance by the same number of samples.
                for (auto [eq, data] : { std::pair { &left, expectL.data() }, std::pair { &right, expectR.data() } })
                {
                    float* one[1] = { data + start };
                    juce::dsp::AudioBlock<float> block (one, 1, (size_t) n);
                    juce::dsp::ProcessContextReplacing<float> ctx (block);
                    eq->process (ctx);
                }
            }
            // Comparing against -1 instead of a plain yes or no makes a failure report the first
            // differing sample, which can be set against the positions of the changes.
            EXPECT_EQ (firstDifference (l, expectL), -1);
            EXPECT_EQ (firstDifference (r, expectR), -1);
            EXPECT_FALSE (sameBits (l, testNoise (total, 31, 1.0f))) << "the equaliser did nothing";
        }
}

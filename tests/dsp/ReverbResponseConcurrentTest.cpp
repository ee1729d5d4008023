// The reverb's published response taken by a view while the control side
// reshapes the response and the audio thread plays through it: every copy a
// view takes is one whole prepared response.
#include "dsp/ZnReverbV1.h"
#include "tests/TestNoise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
/** Type, length and the sum of every sample's magnitude: tells apart the responses of the test's
    settings, and any mixture of two of them. */
using Signature = std::tuple<int, int, double>;

Signature signatureOf (const ZnReverbV1::PublishedIR& published)
{
    double sum = 0.0;
    for (int ch = 0; ch < published.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < published.buffer.getNumSamples(); ++i)
            sum += std::abs ((double) published.buffer.getSample (ch, i));
    return { published.type, published.buffer.getNumSamples(), sum };
}

/** The control side's changes, in turn: two of the shorter types at several room sizes. */
struct Setting
{
    int type, roomSize;
};
constexpr Setting settings[] = { { 0, 100 }, { 0, 60 }, { 1, 100 }, { 1, 130 }, { 0, 80 } };

void apply (ZnReverbV1& reverb, const Setting& s, const std::function<void()>& after)
{
    reverb.setIRType (s.type);
    after();
    reverb.setRoomSize (s.roomSize);
    after();
}
} // namespace

TEST (ReverbResponseConcurrent, ViewsTakeWholeCopiesWhileTheReverbPreparesAndPlays)
{
    constexpr int rounds = 2;
    // Every response the changes publish, from a reverb that makes them alone.
    std::set<Signature> expected;
    Signature last;
    {
        ZnReverbV1 reference;
        const auto record = [&] { expected.insert (last = signatureOf (*reference.getPublishedIR())); };
        record();
        for (int round = 0; round < rounds; ++round)
            for (const auto& s : settings)
                apply (reference, s, record);
    }

    ZnReverbV1 reverb;
    reverb.prepareToPlay (44100.0f, 256);
    reverb.setOn (true);
    reverb.setSendDb (0.0f);
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        const auto noise = testNoise (256, 5, 1.0f);
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            in.copyFrom (ch, 0, noise.data(), 256);
        while (! done.load())
        {
            juce::dsp::AudioBlock<const float> inBlock (in);
            juce::dsp::AudioBlock<float> outBlock (out);
            juce::dsp::ProcessContextNonReplacing<float> context (inBlock, outBlock);
            reverb.process (context);
        }
    });

    std::thread control ([&]
    {
        for (int round = 0; round < rounds; ++round)
            for (const auto& s : settings)
                apply (reverb, s, [] {});
        done = true;
    });

    // The view: takes copies and reads them whole.
    int taken = 0, unknown = 0;
    std::set<Signature> seen;
    while (! done.load() || taken == 0)
    {
        const auto published = reverb.getPublishedIR();
        if (published == nullptr)
        {
            ++unknown;
            break;
        }
        const auto signature = signatureOf (*published);
        unknown += expected.count (signature) == 0 ? 1 : 0;
        seen.insert (signature);
        ++taken;
    }
    control.join();
    audio.join();
    EXPECT_EQ (unknown, 0) << "copies that are no prepared response, of " << taken;
    EXPECT_GT (seen.size(), 1u) << "the view saw the response change";
    EXPECT_EQ (signatureOf (*reverb.getPublishedIR()), last);
}

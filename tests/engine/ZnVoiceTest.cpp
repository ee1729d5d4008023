/*
 * Tests a single ZnMemoryVoice from prepare to reset, using small samples built in memory.
 * makeSample and flatEnvelope supply the input, and VoiceFixture joins the voice to an engine and
 * to a listener that records resets. A test prepares the voice, then pulls frames with
 * processFrame until it returns false, or checks the state that prepare worked out. Some tests
 * call a single step directly, such as resample or deriveCoefficients.
 */
#include "VoiceEngineFixture.h"
#include "engine/ZnMemoryVoice.h"
#include "engine/ZnSample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A mono sample held whole: frame i holds `value(i)`. */
std::unique_ptr<ZnSample> makeSample (int frames, float (*value) (int) = [] (int i) { return 0.5f + 0.0f * (float) i; })
{
    auto s = std::make_unique<ZnSample>();
    // Must equal the number of values pushed into head, since one channel means one float per
    // frame.
    s->wavFile.numFrames = (uint64_t) frames;
    s->wavFile.numChannels = 1;
    s->wavFile.sampleRate = 44100.0f;
    s->info.gain = 1.0f;
    for (int i = 0; i < frames; ++i)
        s->head.push_back (value (i));
    return s;
}

ZnEnvelopeConfig flatEnvelope()
{
    ZnEnvelopeConfig e;
    // With no attack time the attack coefficient is 1, so the voice is at full level from its
    // first frame and output can be compared directly.
    e.attackTime = 0.0f;
    e.decayTime = 0.5f;
    e.sustainLevel = 0.0f;
    e.releaseTime = 0.05f;
    e.fastReleaseTime = 0.05f;
    return e;
}

struct Listener : ZnVoice::Listener
{
    void onVoiceReset (ZnVoice* v) override
    {
        ++resets;
        wasActiveAtReset = v->active.load();
    }
    int resets = 0;
    // Starts as true, so that false proves the callback ran and found the voice inactive.
    bool wasActiveAtReset = true;
};

struct VoiceFixture
{
    // The voice takes the addresses of engine and listener, which are declared before it and so
    // outlive it.
    VoiceFixture() : engine (false, 256), voice (&engine, &listener) {}

    bool start (ZnSample* s, ZnVoice::VoiceConfig config = {}, ZnEnvelopeConfig e = flatEnvelope())
    {
        // A velocity of 0 counts as not set and becomes 127, which is full gain.
        if (config.velocity == 0.0f)
            config.velocity = 127.0f;
        return voice.prepare (s, config, e, 0, 0);
    }

    VoiceEngine engine;
    Listener listener;
    ZnMemoryVoice voice;
};
} // namespace

TEST (ZnVoice, PrepareRefusesNullSampleAndActiveVoice)
{
    VoiceFixture f;
    auto s = makeSample (100);
    EXPECT_FALSE (f.start (nullptr));
    ASSERT_TRUE (f.start (s.get()));
    // A marker value: the refused prepare must leave the playing voice's position alone.
    f.voice.position = 17.0;
    EXPECT_FALSE (f.start (s.get()));
    EXPECT_EQ (f.voice.position, 17.0);
}

TEST (ZnVoice, StepFollowsTuneMasterTuneAndPitchShift)
{
    struct Row { int tune; int master; int shift; float cents; };
    // The cents add up from tune, 100 per semitone of shift, and the master pitch against 440,
    // rounded to whole cents: 1200 * log2(450 / 440) is 38.9, so 39. Masters of 429 and 451 lie
    // outside 430 to 450 and count as 440.
    const Row rows[] {
        { 0, 440, 0, 0.0f },   { -2047, 440, 0, -2046.0f }, { 1200, 440, 0, 1200.0f },
        { 0, 430, 0, -40.0f }, { 0, 450, 0, 39.0f },        { 0, 429, 0, 0.0f },
        { 0, 451, 0, 0.0f },   { 0, 440, 7, 700.0f },       { 3000, 440, 0, 3000.0f },
    };
    for (const auto& row : rows)
    {
        // A new voice for each row, because prepare refuses one that is still active.
        VoiceFixture f;
        auto s = makeSample (100);
        // Tune and master tune must be set before start, since the step is read straight after
        // prepare.
        s->info.tune = row.tune;
        f.engine.masterTune = row.master;
        ZnVoice::VoiceConfig c;
        c.pitchShift = row.shift;
        ASSERT_TRUE (f.start (s.get(), c));
        EXPECT_NEAR (f.voice.step, std::exp2 (row.cents / 1200.0), 1e-5) << row.tune << " " << row.master;
    }
}

TEST (ZnVoice, VelocityIsClampedBeforeTheGainLookup)
{
    const std::pair<float, float> rows[] { { 200.0f, 1.0f }, { -5.0f, 0.0f }, { 64.0f, 64.0f / 127.0f } };
    for (const auto& [velocity, gain] : rows)
    {
        VoiceFixture f;
        auto s = makeSample (100);
        ZnVoice::VoiceConfig c;
        c.velocity = velocity;
        auto e = flatEnvelope();
        ASSERT_TRUE (f.voice.prepare (s.get(), c, e, 0, 0));
        // After prepare, velocity holds the gain: 200 is clamped to 127 and gives 1, and 64 gives
        // 64 / 127, about 0.504.
        EXPECT_FLOAT_EQ (f.voice.config.velocity, gain);
    }
}

TEST (ZnVoice, EnvelopeCoefficientsAndSustainFloor)
{
    auto e = flatEnvelope();
    // The floor lies between these two levels: -97 still gives a gain above zero, -97.5 gives
    // exactly zero.
    e.sustainLevel = -97.0f;
    ZnVoice::deriveCoefficients (e, 44100.0f);
    EXPECT_GT (e.sustainGain, 0.0f);
    e.sustainLevel = -97.5f;
    ZnVoice::deriveCoefficients (e, 44100.0f);
    EXPECT_EQ (e.sustainGain, 0.0f);
    EXPECT_EQ (e.attackCoef, 1.0f);
    e.longRelease = true;
    ZnVoice::deriveCoefficients (e, 44100.0f);
    // longRelease puts 90 seconds in place of the configured release time of 0.05.
    EXPECT_FLOAT_EQ (e.releaseCoef, 1.0f - std::exp (-1.0f / (90.0f * 44100.0f)));
}

TEST (ZnVoice, ZeroAttackReachesFullLevelInTheFirstFrameAndReleaseEndsTheVoice)
{
    VoiceFixture f;
    // One second of sample, so the release ends the voice well before the sample runs out.
    auto s = makeSample (44100);
    ASSERT_TRUE (f.start (s.get()));
    float l, r;
    ASSERT_TRUE (f.voice.processFrame (&l, &r));
    EXPECT_EQ (f.voice.envelopeLevel, 1.0f);
    EXPECT_FLOAT_EQ (l, 0.5f);
    f.voice.startRelease();
    int frames = 0;
    while (f.voice.processFrame (&l, &r))
        ++frames;
    // From full level the release crosses zero after about one release time.
    EXPECT_NEAR (frames, 0.05 * 44100 * std::log (1.0 + 63.0 / 37.0), 50);
    EXPECT_EQ (f.listener.resets, 1);
}

TEST (ZnVoice, NegativeStartWaitsInSilence)
{
    VoiceFixture f;
    auto s = makeSample (10000);
    ZnVoice::VoiceConfig c;
    c.startPosition = -1000.0;
    c.pitchShift = 12;   // step 2
    ASSERT_TRUE (f.start (s.get(), c));
    int silent = 0;
    float l = 0, r = 0;
    while (f.voice.processFrame (&l, &r) && l == 0.0f)
        ++silent;
    // The position climbs from -1000 to 0 in steps of 2, which takes 500 silent frames.
    EXPECT_EQ (silent, 500);
}

TEST (ZnVoice, NonLoopingSampleEndsInTheFrameThatReachesItsEnd)
{
    VoiceFixture f;
    auto s = makeSample (10);
    ASSERT_TRUE (f.start (s.get()));
    float l, r;
    int played = 0;
    // At step 1 the first nine calls move the position to 9; the tenth reaches 10 and returns
    // false.
    while (f.voice.processFrame (&l, &r))
        ++played;
    EXPECT_EQ (played, 9);   // the frame whose advance reaches 10 is dropped
    EXPECT_FALSE (f.voice.active.load());
}

TEST (ZnVoice, LastTwoFramesAreInterpolatedLinearly)
{
    VoiceFixture f;
    // On this ramp the ideal result is simply index plus fraction, so 4 and 0.5 give 4.5.
    auto s = makeSample (6, [] (int i) { return (float) i; });
    ASSERT_TRUE (f.start (s.get()));
    float l = -1, r = -1;
    f.voice.resample (4, 0.5f, &l, &r);
    EXPECT_FLOAT_EQ (l, 4.5f);
    f.voice.resample (5, 0.5f, &l, &r);
    EXPECT_FLOAT_EQ (l, 5.5f);   // continues the slope of the two before
    f.voice.resample (2, 0.5f, &l, &r);
    EXPECT_NEAR (l, 2.5f, 1e-4f);   // the 4-point interpolator reproduces a ramp
}

TEST (ZnVoice, ResetStartsTheDeferredNoteAfterTellingTheListener)
{
    VoiceFixture f;
    auto a = makeSample (1000);
    auto b = makeSample (1000);
    ASSERT_TRUE (f.start (a.get()));
    // Fills in the deferred note by hand; reset must then end a, call the listener and start b, in
    // that order.
    f.voice.hasDeferredStart = true;
    f.voice.deferredSample = b.get();
    f.voice.deferredConfig.note = 55;
    f.voice.deferredConfig.velocity = 100.0f;
    f.voice.deferredEnvelope = flatEnvelope();
    f.voice.reset();
    EXPECT_EQ (f.listener.resets, 1);
    EXPECT_FALSE (f.listener.wasActiveAtReset);
    EXPECT_TRUE (f.voice.active.load());
    EXPECT_EQ (f.voice.sample, b.get());
    EXPECT_EQ (f.voice.config.note, 55);
    EXPECT_FALSE (f.voice.hasDeferredStart);
}

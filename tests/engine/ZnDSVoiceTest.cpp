/*
 * Checks that a voice streaming its sample from a file sounds like one that plays it from memory,
 * and what happens at loops, late or failed reads and purged samples. SampleDbFixture writes a
 * sample file and a database, the engine's pool loads them, configVoices() starts a note, and
 * play() or renderSilentCount() draws the frames. A streamed note starts from a head in memory and
 * goes on from two halves that are refilled in turn. pump() runs the refills by hand, so the place
 * of the call decides whether data is in time. The registry's underruns and readErrors counters
 * tell late data from failed reads.
 */
#include "VoiceEngineFixture.h"
#include "engine/ZnDSVoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int group = 5;
constexpr int note = 40;

/** Distance in representable floats. */
int64_t ulpDistance (float a, float b)
{
    // Turns the bit pattern into an integer that rises with the float. Negative floats have the
    // sign bit set and their patterns run backwards, so they are mirrored below zero: -0.0 gives
    // 0, like +0.0, and the next float below gives -1.
    const auto key = [] (float f)
    {
        int32_t i;
        std::memcpy (&i, &f, 4);
        return i < 0 ? (int64_t) INT32_MIN - i : (int64_t) i;
    };
    return std::llabs (key (a) - key (b));
}

// left, right and positions run in step: index i is the same frame in all three.
struct Rendered
{
    std::vector<float> left, right;
    std::vector<double> positions;   // read position of each rendered frame
    int fills = 0;
};

/** Plays one note to its end (or maxFrames), serving refills after every
    frame when the engine streams. */
Rendered play (VoiceEngine& engine, int pitchShift, int maxFrames)
{
    auto msg = VoiceEngine::noteOn (group, note);
    msg.ext.pitchShift = pitchShift;
    engine.configVoices (msg);
    Rendered out;
    // The first refill pass comes before any frame, so the halves are ready when the head runs
    // out.
    out.fills += engine.pump();
    if (engine.module->activeVoices.empty())
        return out;
    auto* voice = engine.module->activeVoices.front();
    for (int i = 0; i < maxFrames && voice->active.load(); ++i)
    {
        // Read before processFrame(), which moves the position on.
        const double p = voice->position;
        float l = 0, r = 0;
        if (! voice->processFrame (&l, &r))
            break;
        out.left.push_back (l);
        out.right.push_back (r);
        out.positions.push_back (p);
        out.fills += engine.pump();
    }
    return out;
}

struct Case
{
    const char* name;
    int frames;
    int pitchShift;
    int cueStart;    // frames preloaded beyond the head
    bool loop;
    int channels;
};
} // namespace

TEST (ZnDSVoice, StreamedFramesEqualMemoryFramesAcrossHeadAndHalves)
{
    constexpr int half = 256;
    // Heads are 256 frames, so samples of 100 and 200 fit inside them. Odd lengths such as 7 x 256
    // + 37 = 1829 make the sample end inside a half and not on its edge.
    const Case cases[] {
        { "shorter than the head", 100, 0, 0, false, 1 },
        { "shorter than the head, higher", 200, 5, 0, false, 1 },
        { "long, lower pitch", half * 7 + 37, -7, 0, false, 1 },
        { "long, higher pitch", half * 7 + 37, 7, 0, false, 2 },
        { "long, unison, stereo", half * 6 + 3, 0, 0, false, 2 },
        { "preloaded chunks", half * 9 + 11, 3, 600, false, 1 },
        { "loop up to the loop end", 3000, 2, 0, true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SampleDbFixture fx;
        SampleDbFixture::Record record;
        record.channels = c.channels;
        for (int i = 0; i < c.frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                record.pcm.push_back ((int32_t) (12000.0 * std::sin (0.05 * i + ch) + 300.0 * std::sin (0.9 * i)));
        const auto offsets = fx.writeCompactFile ("t.pack", { record });
        std::string extra = "CueStartPos=\"" + std::to_string (c.cueStart) + "\"";
        if (c.loop)
            extra += " UseLoop=\"1\" LoopStartPos=\"1000\" LoopEndPos=\"2500\"";
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "t.pack", offsets, extra));

        VoiceEngine memory (false, half);
        VoiceEngine streamed (true, half);
        ASSERT_EQ (memory.pool.addDB (fx.dbPath ("T"), "T", half, fx.memoryOptions()), 0);
        ASSERT_EQ (streamed.pool.addDB (fx.dbPath ("T"), "T", half, fx.streamOptions()), 0);

        // A loop does not end by itself, so its length is capped; the others get four output
        // frames per source frame, which leaves room for the lower pitch to run to its end.
        const int limit = c.loop ? 2500 : c.frames * 4;
        const auto a = play (memory, c.pitchShift, limit);
        const auto b = play (streamed, c.pitchShift, limit);
        ASSERT_FALSE (a.left.empty());
        // The edges are left out of the comparison: for a 100 frame sample, positions from 1 up to
        // but not including 97 count.
        const double last = c.loop ? 2500.0 - 3.0 : (double) c.frames - 3.0;
        int compared = 0;
        for (size_t i = 0; i < std::min (a.left.size(), b.left.size()); ++i)
        {
            // Positions must match exactly, or the two voices would be reading different places
            // and the sample check would mean nothing.
            ASSERT_EQ (a.positions[i], b.positions[i]);
            if (a.positions[i] < 1.0 || a.positions[i] >= last)
                continue;
            ASSERT_LE (ulpDistance (a.left[i], b.left[i]), 1) << "frame " << i << " at " << a.positions[i];
            ASSERT_LE (ulpDistance (a.right[i], b.right[i]), 1) << "frame " << i;
            ++compared;
        }
        // Keeps the loop above from passing without comparing: 100 frames need more than 33
        // checked.
        EXPECT_GT (compared, c.frames / 3);
        // Samples that outrun the preloaded part must have been refilled: with 600 cue frames,
        // 2315 exceeds 512 + 600 = 1112.
        if (c.frames > 2 * half + c.cueStart)
        {
            EXPECT_GT (b.fills, 2);
        }
        if (! c.loop)
        {
            EXPECT_EQ (a.left.size(), b.left.size());
        }
        EXPECT_EQ (streamed.registry.underruns.load(), 0u);
        EXPECT_EQ (streamed.registry.readErrors.load(), 0u);
    }
}

TEST (ZnDSVoice, WhatTheHalvesHeldBeforeTheirFillIsNeverHeard)
{
    // A voice's halves are not cleared when it is built: whatever they hold
    // (here NaN) must not reach the output before the stream fills them.
    constexpr int half = 256;
    struct PoisonCase { const char* name; int pitchShift; bool loop; int channels; };
    const PoisonCase cases[] {
        { "lower pitch, mono", -5, false, 1 },
        { "higher pitch, stereo", 7, false, 2 },
        { "loop", 2, true, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SampleDbFixture fx;
        SampleDbFixture::Record record;
        record.channels = c.channels;
        for (int i = 0; i < half * 8; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                record.pcm.push_back ((int32_t) (9000.0 * std::sin (0.07 * i + ch)));
        const auto offsets = fx.writeCompactFile ("t.pack", { record });
        const std::string extra = c.loop ? "UseLoop=\"1\" LoopStartPos=\"700\" LoopEndPos=\"1500\"" : "";
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "t.pack", offsets, extra));

        VoiceEngine clean (true, half);
        VoiceEngine poisoned (true, half);
        ASSERT_EQ (clean.pool.addDB (fx.dbPath ("T"), "T", half, fx.streamOptions()), 0);
        ASSERT_EQ (poisoned.pool.addDB (fx.dbPath ("T"), "T", half, fx.streamOptions()), 0);
        // All voices are prepared, since the note may take any of them, and before play(), since
        // refills overwrite the halves.
        for (int i = 0; i < clean.module->voiceCount; ++i)
        {
            auto* cleanVoice = static_cast<ZnDSVoice*> (clean.module->voices[(size_t) i].get());
            auto* voice = static_cast<ZnDSVoice*> (poisoned.module->voices[(size_t) i].get());
            for (int h = 0; h < 2; ++h)
            {
                std::fill (cleanVoice->halves[(size_t) h].begin(), cleanVoice->halves[(size_t) h].end(), 0.0f);
                std::fill (voice->halves[(size_t) h].begin(), voice->halves[(size_t) h].end(), std::nanf (""));
            }
        }

        const auto a = play (clean, c.pitchShift, half * 12);
        const auto b = play (poisoned, c.pitchShift, half * 12);
        ASSERT_GT (a.fills, 2);
        ASSERT_EQ (a.left.size(), b.left.size());
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (b.left[i]) && std::isfinite (b.right[i])) << "frame " << i;
            ASSERT_EQ (a.left[i], b.left[i]) << "frame " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << "frame " << i;
        }
    }
}

// A half that goes round the loop a whole number of times ends where it
// began: the stream goes on all the same, each pass as the first.
TEST (ZnDSVoice, ALoopHeldPastItsEndKeepsStreamingWhateverItsLength)
{
    constexpr int half = 1024, loopStart = 1000;
    struct LoopCase { const char* name; int length; };
    // In a half of 1024 frames the loops of 256, 512 and 1024 go round exactly 4, 2 and 1 times.
    // 700 does not fit evenly, so successive halves start at different points of the loop.
    const LoopCase cases[] {
        { "a quarter of the half", half / 4 },
        { "half the half", half / 2 },
        { "the half", half },
        { "a length that divides nothing", 700 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SampleDbFixture fx;
        SampleDbFixture::Record record;
        // The 500 frames after the loop end differ from the loop's start, so a stream that ran on
        // past the end would break the repeat check below.
        for (int i = 0; i < loopStart + c.length + 500; ++i)
            record.pcm.push_back ((int32_t) (9000.0 * std::sin (0.07 * i) + 2000.0 * std::sin (0.011 * i)));
        const auto offsets = fx.writeCompactFile ("t.pack", { record });
        const std::string extra = "UseLoop=\"1\" LoopStartPos=\"" + std::to_string (loopStart) + "\" LoopEndPos=\""
                                  + std::to_string (loopStart + c.length) + "\"";
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "t.pack", offsets, extra));

        VoiceEngine engine (true, half);
        ASSERT_EQ (engine.pool.addDB (fx.dbPath ("T"), "T", half, fx.streamOptions()), 0);
        const auto out = play (engine, 0, half * 12);
        ASSERT_EQ (out.left.size(), (size_t) half * 12) << "the voice stopped";
        EXPECT_EQ (engine.registry.readErrors.load(), 0u);
        EXPECT_EQ (engine.registry.underruns.load(), 0u);
        // Past the first pass every frame is the one a loop length before it.
        const size_t from = (size_t) (loopStart + 2 * c.length);
        for (size_t i = from; i + (size_t) c.length < out.left.size(); ++i)
            ASSERT_NEAR (out.left[i + (size_t) c.length], out.left[i], 1.0e-6f) << "frame " << i + (size_t) c.length;
    }
}

// Off the sample's own pitch a voice reads two frames past each half: those
// of a one-frame loop are the loop's frame, so the held level never dips.
TEST (ZnDSVoice, AOneFrameLoopHoldsItsLevelAcrossHalves)
{
    constexpr int half = 256, loopStart = 700;
    for (const int pitchShift : { 3, -5 })
    {
        SCOPED_TRACE (pitchShift);
        SampleDbFixture fx;
        SampleDbFixture::Record record;
        // Source frame 700 holds about -5583 (9000 x sin 49 + 3000), far from zero, so a stray
        // zero read at a half's edge would show as a jump.
        for (int i = 0; i < loopStart + 100; ++i)
            record.pcm.push_back ((int32_t) (9000.0 * std::sin (0.07 * i) + 3000.0));
        const auto offsets = fx.writeCompactFile ("t.pack", { record });
        const std::string extra = "UseLoop=\"1\" LoopStartPos=\"" + std::to_string (loopStart) + "\" LoopEndPos=\""
                                  + std::to_string (loopStart + 1) + "\"";
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "t.pack", offsets, extra));

        VoiceEngine engine (true, half);
        ASSERT_EQ (engine.pool.addDB (fx.dbPath ("T"), "T", half, fx.streamOptions()), 0);
        const auto out = play (engine, pitchShift, half * 12);
        ASSERT_EQ (out.left.size(), (size_t) half * 12) << "the voice stopped";
        size_t held = 0;
        while (held < out.positions.size() && out.positions[held] < loopStart + 3.0)
            ++held;
        ASSERT_LT (held + (size_t) half * 4, out.left.size());
        // Only the envelope moves the level from frame to frame, by far less than a dip would.
        for (size_t i = held + 1; i < out.left.size(); ++i)
            ASSERT_NEAR (out.left[i], out.left[i - 1], 1.0e-4f) << "frame " << i << " at " << out.positions[i];
    }
}

namespace
{
/** A one-sample streamed database "T" of a long mono sine, heads of `half`. */
struct StreamedSample
{
    explicit StreamedSample (int frames, bool purge = false)
    {
        SampleDbFixture::Record record;
        for (int i = 0; i < frames; ++i)
            record.pcm.push_back ((int32_t) (10000.0 * std::sin (0.03 * i)));
        const auto offsets = fx.writeCompactFile ("t.pack", { record });
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "t.pack", offsets));
        // A static setting, shared by all pools: it has to be set before addDB() loads the sample,
        // so build this object first.
        ZnSamplePool::purgeAtStart_ = purge;
    }
    ~StreamedSample() { ZnSamplePool::purgeAtStart_ = false; }

    // Holds the folder the engine streams from, so declare this object before the engine; it is
    // then destroyed after it.
    SampleDbFixture fx;
};

/** Renders n frames; returns how many of them were silent. */
int renderSilentCount (VoiceEngine& engine, int n)
{
    int silent = 0;
    for (int i = 0; i < n; ++i)
    {
        float l, r;
        engine.renderFrame (l, r);
        // Only exact zeros in both channels count. The sine itself starts at zero, which is why
        // callers allow a few silent frames.
        silent += (l == 0.0f && r == 0.0f) ? 1 : 0;
    }
    return silent;
}
} // namespace

TEST (ZnDSVoice, LateRefillInRealTimePlaysSilenceAndCountsOneUnderrunPerBuffer)
{
    constexpr int half = 256;
    StreamedSample s (half * 10);
    VoiceEngine engine (true, half);
    ASSERT_EQ (engine.pool.addDB (s.fx.dbPath ("T"), "T", half, s.fx.streamOptions()), 0);
    auto msg = VoiceEngine::noteOn (group, note);
    engine.configVoices (msg);

    // The head plays from memory at once; without a pass the halves never arrive.
    EXPECT_LT (renderSilentCount (engine, half), 3);
    // Silence fills the whole second stretch of 256 frames, yet the counter rises by one, not by
    // 256.
    EXPECT_EQ (renderSilentCount (engine, half), half);
    EXPECT_EQ (engine.registry.underruns.load(), 1u);
    renderSilentCount (engine, half);
    EXPECT_EQ (engine.registry.underruns.load(), 2u);

    // Once the thread catches up, the voice plays the frames of its position.
    engine.pump();
    // 768 frames have gone by, 512 of them silent, so sound resumes that far into the sample and
    // not where it broke off.
    EXPECT_LT (renderSilentCount (engine, half), 3);
}

TEST (ZnDSVoice, FailedReadEndsTheVoiceWithSilenceAndCountsAnError)
{
    constexpr int half = 256;
    StreamedSample s (half * 10);
    VoiceEngine engine (true, half);
    ASSERT_EQ (engine.pool.addDB (s.fx.dbPath ("T"), "T", half, s.fx.streamOptions()), 0);
    // Deleted after loading: the head is already in memory, so the loss shows only when pump()
    // tries to read on.
    ASSERT_TRUE (s.fx.folder().getChildFile ("t.pack").deleteFile());

    auto msg = VoiceEngine::noteOn (group, note);
    engine.configVoices (msg);
    engine.pump();
    EXPECT_EQ (engine.registry.readErrors.load(), 1u);
    for (int i = 0; i < half * 3 && ! engine.module->activeVoices.empty(); ++i)
    {
        float l, r;
        engine.renderFrame (l, r);
        // The first 256 frames come from the head and may sound; after them only zeros may follow
        // until the voice leaves the active list.
        if (i >= half)
        {
            ASSERT_EQ (l, 0.0f);
        }
    }
    EXPECT_TRUE (engine.module->activeVoices.empty());
}

TEST (ZnDSVoice, PurgedSampleKeepsTheFirstBufferAsItsHead)
{
    constexpr int half = 256;
    StreamedSample s (half * 6, true);
    VoiceEngine engine (true, half);
    ASSERT_EQ (engine.pool.addDB (s.fx.dbPath ("T"), "T", half, s.fx.streamOptions()), 0);
    ZnGroup* g = nullptr;
    int32_t counter = 0;
    auto* sample = engine.pool.findSample ("T", group, note, 127, {}, g, 0, counter, nullptr);
    ASSERT_NE (sample, nullptr);
    // headState goes from 1 after a purged load to 2 once the first refill has been captured and
    // to 3 when a second voice starts on it.
    ASSERT_EQ (sample->headState.load(), 1);

    auto msg = VoiceEngine::noteOn (group, note);
    engine.configVoices (msg);
    engine.pump();
    EXPECT_EQ (sample->headState.load(), 2);
    // The captured buffer covers frames 0 to 255, so the stream now starts at 256.
    EXPECT_EQ (sample->streamStartPos, (uint64_t) half);
    EXPECT_EQ (sample->head.size(), (size_t) half);
    EXPECT_LT (renderSilentCount (engine, half * 2), 4);

    engine.configVoices (msg);   // the second voice plays the captured head
    EXPECT_EQ (sample->headState.load(), 3);
    EXPECT_EQ (engine.registry.underruns.load(), 0u);
}

TEST (ZnDSVoice, RegistryStartsItsThreadWithTheFirstInstrumentAndJoinsItWithTheLast)
{
    ZnDSHelper registry;
    VoiceEngine a (true, 256), b (true, 256);
    for (int round = 0; round < 2; ++round)
    {
        registry.addInst (&a);
        // Adding a again must not count twice: the single removeInst() below takes it off the
        // list.
        registry.addInst (&a);
        registry.addInst (&b);
        // The thread starts on its own time, so wait up to 200 x 5 ms = 1 s.
        for (int i = 0; i < 200 && ! registry.isThreadRunning(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        EXPECT_TRUE (registry.isThreadRunning());
        registry.removeInst (&a);
        EXPECT_FALSE (registry.isListed (&a));
        EXPECT_TRUE (registry.isThreadRunning());
        registry.removeInst (&b);
        // Read without waiting, so removing the last instrument must have stopped the thread by
        // the time it returns. The second round shows that it can start again.
        EXPECT_EQ (registry.threadState.load(), 2);
    }
}

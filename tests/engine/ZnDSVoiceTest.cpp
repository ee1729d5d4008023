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
    const auto key = [] (float f)
    {
        int32_t i;
        std::memcpy (&i, &f, 4);
        return i < 0 ? (int64_t) INT32_MIN - i : (int64_t) i;
    };
    return std::llabs (key (a) - key (b));
}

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
    out.fills += engine.pump();
    if (engine.module->activeVoices.empty())
        return out;
    auto* voice = engine.module->activeVoices.front();
    for (int i = 0; i < maxFrames && voice->active.load(); ++i)
    {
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

        const int limit = c.loop ? 2500 : c.frames * 4;
        const auto a = play (memory, c.pitchShift, limit);
        const auto b = play (streamed, c.pitchShift, limit);
        ASSERT_FALSE (a.left.empty());
        const double last = c.loop ? 2500.0 - 3.0 : (double) c.frames - 3.0;
        int compared = 0;
        for (size_t i = 0; i < std::min (a.left.size(), b.left.size()); ++i)
        {
            ASSERT_EQ (a.positions[i], b.positions[i]);
            if (a.positions[i] < 1.0 || a.positions[i] >= last)
                continue;
            ASSERT_LE (ulpDistance (a.left[i], b.left[i]), 1) << "frame " << i << " at " << a.positions[i];
            ASSERT_LE (ulpDistance (a.right[i], b.right[i]), 1) << "frame " << i;
            ++compared;
        }
        EXPECT_GT (compared, c.frames / 3);
        if (c.frames > 2 * half + c.cueStart)
            EXPECT_GT (b.fills, 2);
        if (! c.loop)
            EXPECT_EQ (a.left.size(), b.left.size());
        EXPECT_EQ (streamed.registry.underruns.load(), 0u);
        EXPECT_EQ (streamed.registry.readErrors.load(), 0u);
    }
}

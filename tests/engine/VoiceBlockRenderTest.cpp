// The engine renders voices in runs of frames (processAudio); the same notes
// rendered frame by frame through processFrame must give the same output,
// sample for sample, across every edge where a run has to stop.
#include "VoiceEngineFixture.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr int group = 5;
constexpr int half = 256;   // frames per stream half and per head block

/** Start position and envelope of every note; the voice frame hook either
    steady (a fixed stereo mix) or moving (a gain that changes at every call,
    so the order of calls shows in the output). */
struct CaseConfigurator : ZnConfigurator
{
    double startPosition = 0.0;
    float attack = 0.004f, decay = 0.03f, sustainDb = -6.0f, release = 0.02f;
    bool moving = false;
    float movingGain = 1.0f;
    int64_t framesInRuns = 0;   // frames that reached the block hook in runs of more than one
    int64_t frameCalls = 0;     // calls of the per-frame hook

    void configVoicePreparation (ZnVoice::VoiceConfig& config, ZnSample*, ZnEnvelopeConfig& envelope, ZnCtrlExt&,
                                 ZnVoice*, int) override
    {
        config.startPosition = startPosition;
        envelope.attackTime = attack;
        envelope.decayTime = decay;
        envelope.sustainLevel = sustainDb;
        envelope.releaseTime = release;
    }
    bool voiceHookIsSteady (ZnVoice*) override { return ! moving; }
    void configVoiceSamples1 (float& left, float& right, ZnSample*, ZnVoice*) override
    {
        ++frameCalls;
        if (moving)
            movingGain *= 0.9999f;
        const float l = left * 0.8f * movingGain - right * 0.1f;
        right = right * 0.7f * movingGain + left * 0.2f;
        left = l;
    }
    void configVoiceBlock (float* left, float* right, int n, ZnSample* sample, ZnVoice* voice) override
    {
        if (n > 1)
            framesInRuns += n;
        ZnConfigurator::configVoiceBlock (left, right, n, sample, voice);
    }
};

/** What happens to the voices before a frame. */
using Action = std::function<void (VoiceEngine&)>;

struct Step
{
    int frame;
    Action action;
};

/** How much of a case the runs path must render: nearly all voice-frames,
    only those before the voices became modulated, or none. */
enum class Runs { most, some, none };

struct Case
{
    const char* name;
    bool streamed;
    int channels;
    int frames;            // length of each sample
    bool loop;
    int pitchShift;
    double startPosition;
    int voiceLimit;
    bool movingHook;
    std::vector<Step> steps;   // in frame order; frame 0 starts the notes
    int length;            // frames rendered
    Runs runs = Runs::most;
};

ZnCtrlMsg note (int n, int pitchShift, int type = ZnCtrlMsg::noteOn)
{
    auto m = VoiceEngine::noteOn (group, n);
    m.ext.pitchShift = pitchShift;
    return VoiceEngine::withType (m, type);
}

Action play (int n, int pitchShift, int type = ZnCtrlMsg::noteOn)
{
    return [=] (VoiceEngine& e)
    {
        auto m = note (n, pitchShift, type);
        e.configVoices (m);
    };
}

Action all (int type)
{
    return [=] (VoiceEngine& e)
    {
        ZnCtrlMsg m;
        m.type = type;
        e.configVoices (m);
    };
}

Action bend (float ratio)
{
    return [=] (VoiceEngine& e) { e.pitchBendRatio = ratio; };
}

Action modulate()
{
    return [] (VoiceEngine& e)
    {
        for (auto* v : e.module->activeVoices)
        {
            v->modulator->autoMode = false;
            v->modulator->wheelTarget = 1.0f;
            v->modulator->enabled = true;
        }
    };
}

/** A database "T" of three notes (40, 41, 42), each a different mix of sines. */
struct ThreeNotes
{
    ThreeNotes (int channels, int frames, bool loop)
    {
        std::vector<SampleDbFixture::Record> records;
        for (int k = 0; k < 3; ++k)
        {
            SampleDbFixture::Record r;
            r.channels = channels;
            for (int i = 0; i < frames; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    r.pcm.push_back ((int32_t) (11000.0 * std::sin ((0.031 + 0.013 * k) * i + ch)
                                                + 2500.0 * std::sin (0.77 * i + k)));
            records.push_back (r);
        }
        const auto offsets = fx.writeCompactFile ("t.pack", records);
        std::string extra;
        if (loop)
            extra = "UseLoop=\"1\" LoopStartPos=\"" + std::to_string (frames / 3) + "\" LoopEndPos=\""
                    + std::to_string (frames - 50) + "\"";
        fx.writeDatabase ("T", SampleDbFixture::simpleDatabase ("T", group, "G", "t.pack", offsets, extra));
    }
    SampleDbFixture fx;
};

struct Rendered
{
    std::vector<float> left, right;
};

/** An engine for a case: offline, so that a streamed segment is always
    there when it is read, whichever way the frames are rendered. */
struct CaseEngine
{
    CaseEngine (const Case& c, ThreeNotes& notes) : engine (c.streamed, half, c.voiceLimit, true)
    {
        configurator.startPosition = c.startPosition;
        configurator.moving = c.movingHook;
        engine.configurator = &configurator;
        engine.renderingOffline = true;
        loaded = engine.pool.addDB (notes.fx.dbPath ("T"), "T", half,
                                    c.streamed ? notes.fx.streamOptions() : notes.fx.memoryOptions())
                 == 0;
    }
    CaseConfigurator configurator;
    VoiceEngine engine;
    bool loaded = false;
};

/** The engine's render loop, cut only where an action happens. */
Rendered renderInRuns (const Case& c, VoiceEngine& e)
{
    Rendered out;
    out.left.resize ((size_t) c.length);
    out.right.resize ((size_t) c.length);
    int done = 0;
    for (size_t s = 0; s <= c.steps.size(); ++s)
    {
        const int until = s < c.steps.size() ? c.steps[s].frame : c.length;
        while (done < until)
        {
            const int n = std::min (until - done, 700);   // calls of more than one chunk, too
            float* channels[] { out.left.data() + done, out.right.data() + done };
            e.processAudio (channels, 2, n);
            done += n;
        }
        if (s < c.steps.size())
            c.steps[s].action (e);
    }
    return out;
}

/** The reference: every voice one frame at a time, voices interleaved. */
Rendered renderFrameByFrame (const Case& c, VoiceEngine& e)
{
    const juce::ScopedNoDenormals noDenormals;   // as the render loop runs
    Rendered out;
    size_t s = 0;
    for (int u = 0; u < c.length; ++u)
    {
        for (; s < c.steps.size() && c.steps[s].frame == u; ++s)
            c.steps[s].action (e);
        float l, r;
        e.renderFrame (l, r);
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}
/** Both renders equal, frame for frame, and not silent. */
void expectIdentical (const Rendered& a, const Rendered& b, int length)
{
    double energy = 0.0;
    for (int i = 0; i < length; ++i)
    {
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << "frame " << i;
        ASSERT_EQ (a.right[(size_t) i], b.right[(size_t) i]) << "frame " << i;
        energy += (double) b.left[(size_t) i] * b.left[(size_t) i];
    }
    EXPECT_GT (energy, 1.0);
}
} // namespace

TEST (VoiceBlockRender, RunsOfFramesEqualFrameByFrameRendering)
{
    constexpr int off = ZnCtrlMsg::noteOff;
    const Case cases[] {
        { "memory, unison (whole frames), stereo", false, 2, 4000, false, 0, 0.0, 8, false,
          { { 0, play (40, 0) } }, 3000 },
        { "memory, lower, mono, to the sample's end", false, 1, 2000, false, -7, 0.0, 8, false,
          { { 0, play (41, -7) } }, 3000 },
        { "streamed, higher, halves switch inside chunks", true, 2, 9000, false, 5, 0.0, 8, false,
          { { 0, play (40, 5) }, { 0, play (42, -3) } }, 5000 },
        { "streamed, octave up, ends mid-chunk", true, 1, 3001, false, 12, 0.0, 8, false,
          { { 0, play (40, 12) } }, 2500 },
        { "streamed loop", true, 2, 3000, true, 3, 0.0, 8, false,
          { { 0, play (41, 3) } }, 6000 },
        { "negative start: silence first", true, 2, 6000, false, 2, -1000.5, 8, false,
          { { 0, play (40, 2) } }, 3000 },
        { "start beyond the head", true, 1, 8000, false, -2, 1234.25, 8, false,
          { { 0, play (42, -2) } }, 3000 },
        { "start inside a head block", false, 2, 4000, false, 1, 77.5, 8, false,
          { { 0, play (40, 1) } }, 2000 },
        { "release mid-chunk, ending mid-chunk", true, 2, 9000, false, 0, 0.0, 8, false,
          { { 0, play (40, 0) }, { 0, play (41, 4) }, { 1500, play (40, 0, off) }, { 2222, play (41, 4, off) } }, 4000 },
        { "release during the attack", false, 1, 9000, false, -4, 0.0, 8, false,
          { { 0, play (42, -4) }, { 90, play (42, -4, off) } }, 2000 },
        { "fast release of every voice", true, 2, 9000, false, 7, 0.0, 8, false,
          { { 0, play (40, 7) }, { 300, play (41, 0) }, { 901, all (ZnCtrlMsg::fastReleaseAll) } }, 4000 },
        { "stolen voices start their waiting notes", true, 2, 9000, false, 0, 0.0, 2, false,
          { { 0, play (40, 0) }, { 3, play (41, 2) }, { 700, play (42, -5) }, { 700, play (40, 3) },
            { 1900, play (41, 1) }, { 2600, play (42, 0) } }, 4000 },
        { "pitch bend between chunks", true, 2, 9000, false, 0, 0.0, 8, false,
          { { 0, play (40, 0) }, { 1000, bend (1.0594631f) }, { 1733, bend (0.95f) } }, 3500 },
        { "modulated voices", true, 1, 9000, false, 3, 0.0, 8, false,
          { { 0, play (40, 3) }, { 0, play (41, 0) }, { 555, modulate() } }, 2500, Runs::some },
        { "moving voice hook: frames interleaved", true, 2, 9000, false, 1, 0.0, 8, true,
          { { 0, play (40, 1) }, { 0, play (41, 6) } }, 2000, Runs::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThreeNotes notes (c.channels, c.frames, c.loop);
        CaseEngine runs (c, notes), reference (c, notes);
        ASSERT_TRUE (runs.loaded && reference.loaded);

        const auto a = renderInRuns (c, runs.engine);
        const auto b = renderFrameByFrame (c, reference.engine);

        expectIdentical (a, b, c.length);
        EXPECT_EQ (runs.engine.module->activeVoices.size(), reference.engine.module->activeVoices.size());
        EXPECT_EQ (runs.engine.registry.underruns.load(), 0u);
        // The runs path did the work, except where it must not.
        const double share = (double) runs.configurator.framesInRuns / (double) reference.configurator.frameCalls;
        if (c.runs == Runs::most)
            EXPECT_GT (share, 0.9);
        else if (c.runs == Runs::some)
        {
            EXPECT_GT (share, 0.1);
            EXPECT_LT (share, 0.5);
        }
        else
            EXPECT_EQ (share, 0.0);
    }
}

// The envelope of a run is planned ahead of its frames: every stage edge must
// land on the frame where processFrame puts it, wherever it falls in a run.
TEST (VoiceBlockRender, EnvelopeStagesLandOnTheSameFramesAsFrameByFrame)
{
    constexpr int off = ZnCtrlMsg::noteOff;
    struct EnvelopeCase
    {
        const char* name;
        float attack, decay, sustainDb, release;   // seconds, dB
        bool streamed;
        int channels;
        int pitchShift;
        std::vector<Step> steps;
        int length;
    };
    const EnvelopeCase cases[] {
        { "runs end inside a long attack", 0.2f, 0.03f, -6.0f, 0.02f, true, 2, 3, { { 0, play (40, 3) } }, 6000 },
        { "attack passes 1 mid-run (1 ms)", 0.001f, 0.03f, -6.0f, 0.02f, false, 1, -2, { { 0, play (41, -2) } }, 3000 },
        { "attack passes 1 mid-run (3.7 ms), whole frames", 0.0037f, 0.05f, -3.0f, 0.02f, true, 2, 0,
          { { 0, play (40, 0) } }, 3000 },
        { "attack passes 1 mid-run (11 ms), sustain at full level", 0.011f, 0.05f, 0.0f, 0.02f, true, 1, 5,
          { { 0, play (42, 5) } }, 3000 },
        { "decay settles where its step rounds away", 0.001f, 0.02f, -6.0f, 0.02f, true, 2, 1,
          { { 0, play (40, 1) } }, 24000 },
        { "release mid-run, down to the voice-off frame", 0.001f, 0.03f, -6.0f, 0.013f, true, 2, 2,
          { { 0, play (40, 2) }, { 0, play (41, -1) }, { 1777, play (40, 2, off) }, { 2301, play (41, -1, off) } }, 6000 },
        { "release during the attack, ending mid-run", 0.03f, 0.03f, -6.0f, 0.001f, false, 2, -3,
          { { 0, play (42, -3) }, { 701, play (42, -3, off) } }, 2000 },
        { "decay toward silence, levels near the voice-off threshold", 0.001f, 0.002f, -99.0f, 0.02f, true, 1, 4,
          { { 0, play (41, 4) } }, 20000 },
        { "eleven voices in every stage, more than one group of lanes", 0.006f, 0.04f, -4.0f, 0.004f, true, 2, 0,
          { { 0, play (40, 0) }, { 0, play (41, 2) }, { 0, play (42, -2) }, { 0, play (40, 7) }, { 0, play (41, -5) },
            { 0, play (42, 3) }, { 0, play (40, -9) }, { 0, play (41, 9) }, { 0, play (42, 12) },
            { 130, play (40, 4) }, { 130, play (41, 0, off) }, { 401, play (42, -7) }, { 700, play (40, 0, off) },
            { 1100, play (42, 3, off) } }, 3000 },
    };

    for (const auto& e : cases)
    {
        SCOPED_TRACE (e.name);
        const Case c { e.name, e.streamed, e.channels, 3000, true, e.pitchShift, 0.0, 16, false, e.steps, e.length };
        ThreeNotes notes (c.channels, c.frames, c.loop);
        CaseEngine runs (c, notes), reference (c, notes);
        ASSERT_TRUE (runs.loaded && reference.loaded);
        for (auto* configurator : { &runs.configurator, &reference.configurator })
        {
            configurator->attack = e.attack;
            configurator->decay = e.decay;
            configurator->sustainDb = e.sustainDb;
            configurator->release = e.release;
        }

        const auto a = renderInRuns (c, runs.engine);
        const auto b = renderFrameByFrame (c, reference.engine);
        expectIdentical (a, b, c.length);
        EXPECT_EQ (runs.engine.module->activeVoices.size(), reference.engine.module->activeVoices.size());
        EXPECT_GT ((double) runs.configurator.framesInRuns / (double) reference.configurator.frameCalls, 0.9);
    }
}

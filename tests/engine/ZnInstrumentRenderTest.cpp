#include "dsp/ZnEQV1.h"
#include "engine/SRCWrapper.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnDSHelper.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSamplePool.h"
#include "foundation/ZnUtility.h"
#include "engine/ZnControlModule.h"
#include "foundation/ZnProperty.h"
#include "SignalMeasures.h"
#include "TestSupport.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using signal_measures::centroidHz;
using signal_measures::levelDb;

constexpr int sustainG = 76;   // the demo instrument's sustain group of the G string

/** Note-ons and note-offs become sustain notes on the G string; records the
    engine frame at which each event reached it. */
struct PassThroughModule : ZnControlModule
{
    void processMidi (ZnMidiEvent& e, ZnCtrlMsg& m) override
    {
        deliveredAt.push_back ((int64_t) sampleCounter + owner->currentFrame);
        m.ext.articulation = sustainG;
        m.ext.note = e.data1;
        m.ext.velocity = e.data2;
        m.ext.followsPitchBend = true;
        m.ext.allowFastRelease = true;
        m.type = (e.status == 0x90 && e.data2 > 0) ? ZnCtrlMsg::noteOn : ZnCtrlMsg::noteOff;
    }
    void processCtrlMsg (ZnCtrlMsg&) override {}
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}

    ZnInstrument* owner = nullptr;
    std::vector<int64_t> deliveredAt;
};

/** The demo instrument (recordings of note 57 only) in a folder of its
    own, loaded once per process. The instrument folder setting names the
    folder only while the library loads it: the tests that run after these
    in the same process find the setting as they left it. */
struct Demo
{
    static Demo& get()
    {
        static Demo demo;
        return demo;
    }

    Demo()
    {
        ZnUtility::initPowerOf2();
        const auto previousInstDir = ZnProperty::readKey ("inst", "QEL", "InstDir").toString();
        ZnProperty::setKey ("inst", "QEL", "InstDir", dir.path());
        DemoInstrumentWriter::Options options;
        options.onlyNotes = { 57 };   // the note every test plays
        DemoInstrumentWriter writer (options);
        error = writer.write (dir.get());
        name = writer.databaseNames().front();
        if (error.isEmpty())
            result = pool.addDB (dir.get().getChildFile (juce::String (name) + "_DBConfig.cf").getFullPathName().toStdString(),
                                 name, 8192, ZnSampleLoadOptions());
        ZnProperty::setKey ("inst", "QEL", "InstDir", previousInstDir);
    }

    ScopedTempDir dir;
    juce::String error;
    std::string name;
    ZnSamplePool pool;
    int result = -1;
};

struct Render
{
    std::vector<float> left, right;
    std::vector<int64_t> deliveredAt;
    uint64_t underruns = 0;
};

/** Renders `seconds` at hostRate in host blocks of blockSize with one note
    at host frame noteAt, released at noteAt + half the length, and the
    same note again from host frame againAt (when not negative) to the end,
    through the configurator given. */
Render render (int hostRate, int blockSize, int note, double seconds, int noteAt = 300,
               ZnConfigurator* configurator = nullptr, int againAt = -1)
{
    auto& demo = Demo::get();
    demo.pool.resetCycle();   // every render starts on the same cycle
    ZnInstrument instrument (2, true, 8192, &demo.pool);
    instrument.setDbName (demo.name);
    instrument.audioModule.refreshDbNames();
    instrument.renderingOffline = true;
    PassThroughModule module;
    module.owner = &instrument;
    instrument.controlModule = &module;
    instrument.configurator = configurator;
    SRCWrapper src (hostRate, &instrument);
    auto& registry = ZnDSHelper::getInstance();
    registry.addInst (&instrument);
    const auto underrunsBefore = registry.underruns.load();

    const int total = (int) (seconds * hostRate);
    const int offAt = noteAt + total / 2;
    Render out;
    out.left.resize ((size_t) total);
    out.right.resize ((size_t) total);
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        instrument.midiEvents.erase (std::remove_if (instrument.midiEvents.begin(), instrument.midiEvents.end(),
                                                     [] (const ZnMidiEvent& e) { return e.sampleOffset < 0; }),
                                     instrument.midiEvents.end());
        for (auto [at, status, velocity] :
             { std::tuple { noteAt, 0x90, 110 }, std::tuple { offAt, 0x80, 0 }, std::tuple { againAt, 0x90, 110 } })
            if (at >= start && at < start + n)
            {
                ZnMidiEvent e;
                const uint8_t bytes[] { (uint8_t) status, (uint8_t) note, (uint8_t) velocity };
                ZnMidiEvent::fromBytes (bytes, 3, at - start, true, e);
                instrument.addMidiEvent (e);
            }
        float* channels[] { out.left.data() + start, out.right.data() + start };
        src.processAudio (channels, 2, n);
    }
    out.deliveredAt = module.deliveredAt;
    out.underruns = registry.underruns.load() - underrunsBefore;
    registry.removeInst (&instrument);
    return out;
}

/** The output through an equaliser (+6 dB at 220 Hz), as the effects rack
    runs one behind the voices; steady voices render in blocks, the others
    frame by frame. */
struct EqualisedOutput : ZnConfigurator
{
    explicit EqualisedOutput (bool steadyVoices) : steady (steadyVoices)
    {
        eq.setSampleRate (44100.0f);
        eq.initialised = false;
        eq.setParam (0, eqType, 3.0f);
        eq.setParam (0, eqFrequency, 220.0f);
        eq.setParam (0, eqGain, 6.0f);
        eq.setParam (0, eqQ, 1.0f);
        eq.setParam (0, eqOrder, 2.0f);
        eq.initialised = true;
        eq.init();
        std::vector<float> silence (512, 0.0f);
        for (int block = 0; block < 64 && eq.getState() != ZnEQV1::idle; ++block)
            run (silence.data(), silence.data(), 512);
    }

    void run (float* left, float* right, int n)
    {
        float* channels[] { left, right };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        eq.process (context);
    }
    bool voiceHookIsSteady (ZnVoice*) override { return steady; }
    void configInstFX1 (float** channels, int numChannels, int numFrames, ZnFxModuleV1*) override
    {
        if (numChannels == 2)
            run (channels[0], channels[1], numFrames);
    }

    ZnEQV1 eq;
    bool steady;
};

/** Fundamental in Hz by autocorrelation around the expected period, from
    the note's start plus 50 ms over eight periods. */
double measurePitch (const std::vector<float>& x, double rate, double expectedHz, int from)
{
    const double period = rate / expectedHz;
    const int begin = from + (int) (0.05 * rate);
    const int length = (int) (8 * period);
    const auto corr = [&] (int lag)
    {
        double s = 0.0;
        for (int i = 0; i < length; ++i)
            s += (double) x[(size_t) (begin + i)] * x[(size_t) (begin + i + lag)];
        return s;
    };
    int best = (int) (0.8 * period);
    double bestValue = -1e30;
    for (int lag = (int) (0.8 * period); lag <= (int) (1.2 * period); ++lag)
        if (const double c = corr (lag); c > bestValue)
        {
            bestValue = c;
            best = lag;
        }
    const double a = corr (best - 1), b = bestValue, c = corr (best + 1);
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    return rate / (best + shift);
}
} // namespace

TEST (ZnInstrumentRender, NoteSoundsAtItsPitchAtEveryHostRate)
{
    ASSERT_TRUE (Demo::get().error.isEmpty()) << Demo::get().error;
    ASSERT_EQ (Demo::get().result, 0);
    constexpr int note = 57;   // 110 Hz
    const double recorded = DemoInstrumentWriter::frequencyOfNote (note);
    const auto reference = render (44100, 512, note, 0.6);
    const double measured = measurePitch (reference.left, 44100.0, recorded, 300);
    // The synthesised string is close to, not exactly at, the nominal pitch:
    // the other rates are held against what the recording measures.
    EXPECT_NEAR (measured / recorded, 1.0, 0.02) << "the demo recording itself";

    for (int rate : { 48000, 88200, 96000, 192000, 176400, 32000, 64000, 22050, 50000, 100000, 384000 })
    {
        SCOPED_TRACE (rate);
        const auto r = render (rate, 480, note, 0.6);
        double energy = 0.0;
        for (size_t i = 0; i < r.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (r.left[i]) && std::isfinite (r.right[i])) << i;
            energy += (double) r.left[i] * r.left[i];
        }
        EXPECT_GT (energy, 1.0);
        EXPECT_EQ (r.underruns, 0u);
        EXPECT_NEAR (measurePitch (r.left, rate, recorded, 300) / measured, 1.0, 0.005);
    }
}

TEST (ZnInstrumentRender, BlockSizesGiveIdenticalFramesAtEngineRates)
{
    for (int rate : { 44100, 48000 })
    {
        const auto a = render (rate, 4096, 57, 0.8, 1000);   // longer than the 8192-frame heads
        float streamed = 0.0f;   // past the head, before the release
        for (int i = (int) (0.25 * rate); i < (int) (0.4 * rate); ++i)
            streamed = std::max (streamed, std::abs (a.left[(size_t) i]));
        EXPECT_GT (streamed, 1.0e-3f);
        for (int block : { 1, 77, 512 })
        {
            const auto b = render (rate, block, 57, 0.8, 1000);
            ASSERT_EQ (a.left, b.left) << rate << " block " << block;
            ASSERT_EQ (a.deliveredAt, b.deliveredAt);
            ASSERT_EQ (b.underruns, 0u);
        }
        ASSERT_EQ (a.deliveredAt.size(), 2u);
        EXPECT_EQ (a.deliveredAt[0], 1000);
    }
}

TEST (ZnInstrumentRender, EventsLandOnTheirScaledFrameAndAreNeverDropped)
{
    constexpr int noteAt = 1001;
    for (int rate : { 32000, 88200, 96000, 176400, 192000, 64000, 22050 })
        for (int block : { 1, 64, 480, 512, 1024, 4096 })
        {
            SCOPED_TRACE (std::to_string (rate) + " block " + std::to_string (block));
            const auto r = render (rate, block, 57, 0.1, noteAt);
            ASSERT_EQ (r.deliveredAt.size(), 2u);

            // The engine frames rendered before the callback that holds the
            // note, from a chain of the same kind fed with silence.
            WavSRC chain (rate, SRCWrapper::blockSize);
            std::vector<float> in ((size_t) chain.maxEngineFrames()), out (SRCWrapper::blockSize);
            int64_t engineBefore = 0;
            const int callbackStart = noteAt / block * block;
            for (int start = 0; start < callbackStart; start += SRCWrapper::blockSize)
            {
                const int h = std::min (SRCWrapper::blockSize, callbackStart - start);
                const int n = chain.prepareCounts (h);
                chain.process (in.data(), n, out.data(), h);
                engineBefore += n;
            }
            const int64_t expected = engineBefore + (int64_t) (noteAt - callbackStart) * chain.engineRate / chain.hostRate;
            EXPECT_EQ (r.deliveredAt[0], expected);
        }
}

// A held demo note dies away as a plucked string does: its recording darkens
// and decays into a steady looped tail, and the group's envelope takes the
// level on down while the key is held. The wraps of the loop never show as a
// step in level.
TEST (ZnInstrumentRender, HeldDemoNoteFadesAndDarkensWithoutLoopSteps)
{
    ASSERT_TRUE (Demo::get().error.isEmpty()) << Demo::get().error;
    constexpr int rate = 44100, note = 57, noteAt = 300;
    const auto r = render (rate, 512, note, 9.0, noteAt);   // held for 4.5 s
    const double period = rate / DemoInstrumentWriter::frequencyOfNote (note);
    const auto frameAt = [&] (double seconds) { return noteAt + (int) (seconds * rate); };
    const auto levelOver = [&] (double seconds, int periods)
    { return levelDb (r.left, frameAt (seconds), (int) std::lround (periods * period)); };

    EXPECT_GE (levelOver (0.0, 8) - levelOver (4.0, 8), 20.0);
    EXPECT_LT (levelOver (4.0, 8), levelOver (2.0, 8) - 6.0) << "still falling in the looped tail";

    const double pluck = centroidHz (r.left, frameAt (0.0), 4096, rate);
    const double later = centroidHz (r.left, frameAt (0.9), 4096, rate);
    EXPECT_LT (later, 0.85 * pluck) << pluck << " Hz at the pluck, " << later << " Hz after 0.9 s";

    // One-period levels over the looped tail: the envelope lowers each by
    // well under 0.1 dB; a wrap that jumped would show as a rise or a dip.
    const int length = (int) std::lround (period);
    double previous = levelDb (r.left, frameAt (0.6), length);
    for (int from = frameAt (0.6) + length; from + length <= frameAt (4.4); from += length)
    {
        const double level = levelDb (r.left, from, length);
        ASSERT_LT (level - previous, 0.05) << "rise at " << (from - noteAt) / (double) rate << " s";
        ASSERT_GT (level - previous, -0.2) << "dip at " << (from - noteAt) / (double) rate << " s";
        previous = level;
    }
}

// A frame no record within its ranges holds (not a number, infinite, far
// beyond full scale) leaves the voice as silence or at its bounded level:
// the output stays finite and the equaliser behind the voices goes on
// sounding; the same note played again later is as loud as it is without
// the bad frames. Both voice paths: in blocks and frame by frame.
TEST (ZnInstrumentRender, ABadFrameLeavesTheOutputFiniteAndTheEqualiserSounding)
{
    ASSERT_TRUE (Demo::get().error.isEmpty()) << Demo::get().error;
    constexpr int rate = 44100, note = 57, noteAt = 300, againAt = 26460;   // after the first note's release
    constexpr int badFrom = 1000, badFrames = 64;
    std::vector<ZnSample*> samples;
    for (auto* g : Demo::get().pool.getGroups())
        if (g->groupId == sustainG)
            for (auto& c : g->cycleGroups)
                for (auto& sample : c->samples)
                    if (sample->head.size() >= (size_t) (badFrom + badFrames) * (size_t) sample->wavFile.numChannels)
                        samples.push_back (sample.get());
    ASSERT_FALSE (samples.empty());

    struct Case { float value; bool steady; };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] { { nan, true }, { nan, false }, { inf, true }, { -inf, false }, { 1.0e30f, true }, { 1.0e30f, false } };
    for (const auto& c : cases)
    {
        EqualisedOutput clean (c.steady), bad (c.steady);
        const auto reference = render (rate, 512, note, 1.0, noteAt, &clean, againAt);
        std::vector<ZnSampleFrames> kept;
        for (auto* sample : samples)
        {
            kept.push_back (sample->head);
            const auto channels = (size_t) sample->wavFile.numChannels;
            std::fill_n (sample->head.begin() + (ptrdiff_t) (badFrom * channels), badFrames * channels, c.value);
        }
        const auto r = render (rate, 512, note, 1.0, noteAt, &bad, againAt);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k]->head = kept[k];

        const auto what = ::testing::Message() << c.value << (c.steady ? " in blocks" : " frame by frame");
        float peak = 0.0f;
        for (size_t i = 0; i < r.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (r.left[i]) && std::isfinite (r.right[i])) << what << " at frame " << i;
            peak = std::max ({ peak, std::abs (r.left[i]), std::abs (r.right[i]) });
        }
        EXPECT_LT (peak, 4.0f * ZnVoice::maxFrameLevel) << what;
        const int from = againAt + 4410, length = 8820;
        const double expected = levelDb (reference.left, from, length);
        EXPECT_GT (expected, -40.0) << what;
        EXPECT_NEAR (levelDb (r.left, from, length), expected, 0.5) << what;
    }
}

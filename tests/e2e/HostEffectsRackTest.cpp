// The effects rack through the real plug-in in torvell-host: effect switches
// are set through a state chunk (the reverb's switches are no host
// parameters), a note is rendered, and the renders are compared sample by
// sample.
#include "HostDataRoot.h"
#include "HostStateChunk.h"
#include "TestSupport.h"
#include "tools/HostWav.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace
{
/** Largest absolute sample difference of two equally shaped renders. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

constexpr float on = 1.0f, off = -1.0f;
} // namespace

TEST (HostEffectsRack, EachEffectChangesTheSoundAndTheBypassedRackLeavesItDry)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    ScopedTempDir temp;
    CommandResult result;

    const auto base = root.savedState (result);
    ASSERT_FALSE (base.isEmpty()) << result.output;

    // The note starts after every switch-off fade of the state change has
    // ended (about 0.25 s), so "unchanged" holds over the whole render. The
    // reverb that the state switches off rings out a residue of about 1e-11
    // (the tail of the silence before the state arrived), which differs from
    // run to run, so "unchanged" means within -120 dB and "changed" more
    // than -60 dB.
    auto render = [&] (const juce::String& name, std::map<juce::String, float> values, juce::AudioBuffer<float>& out)
    {
        values["FX-ChannelEQ-1-Toggle"] = off;
        values["FX-ChannelEQ-2-Toggle"] = off;
        const auto chunk = withValues (base, values);
        if (chunk.isEmpty())
            return false;
        const auto stateFile = temp.get().getChildFile (name + ".bin");
        const auto wav = temp.get().getChildFile (name + ".wav");
        stateFile.replaceWithData (chunk.getData(), chunk.getSize());
        const auto json = root.run ({ "--seconds", "4", "--note", "0.5:41:110:0.4", "--state-in",
                                      stateFile.getFullPathName(), "--out", wav.getFullPathName() },
                                    result);
        return result.exitCode == 0 && (int) json["nan_or_inf"] == 0 && readHostWav (wav, out);
    };

    auto switches = [] (float rack, float comp, float eq, float delay, float reverb)
    {
        return std::map<juce::String, float> { { "FX-Bypassed", rack },   { "FX-Comp-Toggle", comp },
                                               { "FX-EQ-Toggle", eq },    { "FX-Delay-Toggle", delay },
                                               { "FX-Reverb-Toggle", reverb } };
    };

    // The rack in use with every effect switched off passes the instrument unchanged.
    juce::AudioBuffer<float> dry;
    ASSERT_TRUE (render ("dry", switches (on, off, off, off, off), dry)) << result.output;
    ASSERT_GT (dry.getMagnitude (0, dry.getNumSamples()), 0.01f) << "the note must sound";

    struct Case
    {
        const char* name;
        std::map<juce::String, float> values;
        bool changesSound;
    };
    const Case cases[] {
        { "compressor", switches (on, on, off, off, off), true },
        { "equaliser", switches (on, off, on, off, off), true },
        { "delay", switches (on, off, off, on, off), true },
        { "reverb", switches (on, off, off, off, on), true },
        { "rack-off-effects-on", switches (off, on, on, on, on), false },
        { "rack-off-effects-off", switches (off, off, off, off, off), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> wet;
        ASSERT_TRUE (render (c.name, c.values, wet)) << c.name << ": " << result.output;
        ASSERT_EQ (wet.getNumSamples(), dry.getNumSamples()) << c.name;
        const float difference = largestDifference (wet, dry);
        if (c.changesSound)
            EXPECT_GT (difference, 1.0e-3f) << c.name << " left the sound unchanged";
        else
            EXPECT_LT (difference, 1.0e-6f) << c.name << " changed the sound";
    }
}

namespace
{
/** Offline renders of key 51 (the full demo instrument, its recordings of that key only) in
    torvell-host, with host parameters set by name. */
class LevelRenders
{
public:
    LevelRenders()
    {
        CommandResult result;
        const auto state = root.savedState (result);
        ok = ! state.isEmpty() && defaultState.replaceWithData (state.getData(), state.getSize());
        hostIds = root.hostParameterIds (result);
        for (const char* name : { "FX-Bypassed", "FX-EQ-Toggle", "FX-ChannelEQ-1-Toggle", "FX-ChannelEQ-2-Toggle" })
            ok = ok && hostIds.count (name) == 1;
    }

    /** "--set" (at < 0) or "--set-at" arguments for one host parameter. */
    juce::StringArray set (const juce::String& name, float normalised, double at = -1.0)
    {
        const auto value = hostIds[name] + "=" + juce::String (normalised);
        return at < 0.0 ? juce::StringArray { "--set", value } : juce::StringArray { "--set-at", juce::String (at) + ":" + value };
    }

    /** Renders twice in fresh processes; the audio, or an empty buffer when a run failed or the
        two runs differ in a byte (failure then says which). */
    juce::AudioBuffer<float> render (const juce::StringArray& args, juce::String& failure)
    {
        juce::MemoryBlock bytes[2];
        juce::AudioBuffer<float> audio;
        for (int run = 0; run < 2; ++run)
        {
            const auto wav = temp.get().getChildFile ("render" + juce::String (run) + ".wav");
            wav.deleteFile();
            auto all = args;
            all.addArray ({ "--out", wav.getFullPathName() });
            CommandResult result;
            root.run (all, result);
            if (result.exitCode != 0 || ! wav.loadFileAsData (bytes[run]) || (run == 0 && ! readHostWav (wav, audio)))
            {
                failure = "the render failed: " + result.output;
                return {};
            }
        }
        if (bytes[0] != bytes[1])
        {
            failure = "two runs gave different bytes";
            return {};
        }
        return audio;
    }

    bool ok = false;
    ScopedTempDir temp;
    juce::File defaultState { temp.get().getChildFile ("default.bin") };

private:
    HostDataRoot root { DemoInstrument::full, HostDataRoot::defaultTimeoutMs, { 51 } };
    std::map<juce::String, juce::String> hostIds;
};

/** RMS in dB of channel c (-1: both) over the 10 ms from `seconds`. */
double windowDb (const juce::AudioBuffer<float>& a, int c, double seconds, double rate)
{
    const int n = (int) (rate / 100), from = (int) std::lround (seconds * rate);
    double sum = 0;
    int count = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (c < 0 || ch == c)
            for (int i = from; i < from + n && i < a.getNumSamples(); ++i, ++count)
                sum += (double) a.getSample (ch, i) * a.getSample (ch, i);
    return 10.0 * std::log10 (sum / std::max (1, count) + 1e-30);
}
} // namespace

// The note at the first block (or at an offline restore) against its round-robin twin two
// seconds later: within 3 dB in every 10 ms from 10 to 250 ms, whatever the state switches before
// the first block and at every rate; each render the same bytes run after run.
TEST (HostEffectsRack, TheFirstNoteSoundsAsItsTwin)
{
    LevelRenders renders;
    ASSERT_TRUE (renders.ok);
    struct Case
    {
        const char* what;
        std::vector<const char*> switchedOff;
        bool restoreAtTheNote;   // the default state restored offline at the note at 1 s
    };
    const Case cases[] {
        { "the default state", {}, false },
        { "the rack off", { "FX-Bypassed" }, false },
        { "the equaliser off", { "FX-EQ-Toggle" }, false },
        { "the equaliser, the rack and channel equaliser 2 off", { "FX-EQ-Toggle", "FX-Bypassed", "FX-ChannelEQ-2-Toggle" }, false },
        { "a restore at the note", {}, true },
    };
    for (const auto& c : cases)
        for (const int rate : { 44100, 48000, 96000 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (rate) + " Hz");
            juce::StringArray args { "--rate", juce::String (rate), "--seconds", "4" };
            for (const char* at : { "0", "1", "2", "3" })
                args.addArray ({ "--note", juce::String (at) + ":51:95:0.5" });
            for (const char* name : c.switchedOff)
                args.addArray (renders.set (name, 0.0f));
            if (c.restoreAtTheNote)
                args.addArray ({ "--restore-at", "1:" + renders.defaultState.getFullPathName() });
            juce::String failure;
            const auto audio = renders.render (args, failure);
            ASSERT_GT (audio.getNumSamples(), 0) << failure;
            // The notes at 0 and 2 s play one round-robin recording, those at 1 and 3 s the other.
            const double note = c.restoreAtTheNote ? 1.0 : 0.0;
            for (int ms = 10; ms < 250; ms += 10)
            {
                const double first = windowDb (audio, -1, note + ms / 1000.0, rate);
                const double twin = windowDb (audio, -1, note + 2.0 + ms / 1000.0, rate);
                EXPECT_NEAR (first, twin, 3.0) << ms << " ms into the note";
            }
        }
}

// A switch while a note is held: in every 10 ms from just before the switch to 300 ms after it,
// on each channel, the sound is never more than 3 dB below the quieter nor above the louder of
// the two steady renders (switched before the first block, one way and the other).
TEST (HostEffectsRack, ASwitchDuringAHeldNoteKeepsItsLevel)
{
    LevelRenders renders;
    ASSERT_TRUE (renders.ok);
    const double rate = 48000, switchAt = 1.5;
    for (const char* name : { "FX-EQ-Toggle", "FX-ChannelEQ-1-Toggle", "FX-ChannelEQ-2-Toggle", "FX-Bypassed" })
        for (const float from : { 1.0f, 0.0f })
        {
            SCOPED_TRACE (juce::String (name) + (from > 0.5f ? " off" : " on"));
            const auto held = [&] (const juce::StringArray& extra)
            {
                juce::StringArray args { "--rate", "48000", "--seconds", "2.2", "--note", "0.5:51:95:1.7" };
                args.addArray (extra);
                juce::String failure;
                auto audio = renders.render (args, failure);
                EXPECT_GT (audio.getNumSamples(), 0) << failure;
                return audio;
            };
            auto switched = renders.set (name, from);
            switched.addArray (renders.set (name, 1.0f - from, switchAt));
            const auto oldSound = held (renders.set (name, from)), newSound = held (renders.set (name, 1.0f - from));
            const auto mid = held (switched);
            ASSERT_TRUE (oldSound.getNumSamples() > 0 && newSound.getNumSamples() > 0 && mid.getNumSamples() > 0);
            for (int c = 0; c < 2; ++c)
                for (int ms = -20; ms < 300; ms += 10)
                {
                    const double t = switchAt + ms / 1000.0;
                    const double a = windowDb (oldSound, c, t, rate), b = windowDb (newSound, c, t, rate);
                    const double s = windowDb (mid, c, t, rate);
                    EXPECT_GE (s, std::min (a, b) - 3.0) << "channel " << c << ", " << ms << " ms from the switch";
                    EXPECT_LE (s, std::max (a, b) + 3.0) << "channel " << c << ", " << ms << " ms from the switch";
                }
        }
}

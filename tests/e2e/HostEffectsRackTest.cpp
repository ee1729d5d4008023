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

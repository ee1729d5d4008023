// Host automation of the effects' parameters whose work is deferred (filter
// redesigns, gain tables, delay lines, impulse responses) in offline renders
// through the real plug-in in torvell-host, each render a fresh process: the
// same render gives the same bytes, and each change is heard from the block
// that brings it.
#include "HostDataRoot.h"
#include "HostStateChunk.h"
#include "TestSupport.h"
#include "tools/HostWav.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
constexpr int hostRate = 48000;
constexpr double seconds = 4.0;

/** One automation point: the named host parameter's normalised value from
    the block holding `at` seconds on. */
struct Point
{
    double at;
    const char* name;
    float normalised;
};

/** The host parameters whose work is deferred, of every effect that has
    them (the delay's host parameters only store numbers; the reverb has
    none), and the equaliser's makeup gain beside them; each at a time of its
    own while notes sound. */
const std::vector<Point> automation {
    { 1.0, "FX-EQ-Freq3", 0.85f },     { 1.5, "FX-Comp-Thres", 0.15f },  { 2.0, "FX-EQ-Freq4", 0.1f },
    { 2.5, "FX-Comp-Ratio", 0.8f },    { 3.0, "FX-EQ-Gain3", 0.8f }, { 3.5, "FX-EQ-MakeupGain", 0.9f },
};

/** Renders offline in torvell-host with every effect on, a held bass line
    and the given automation; the file's bytes, empty on failure. */
class AutomatedRender
{
public:
    AutomatedRender()
    {
        CommandResult result;
        const auto base = root.savedState (result);
        if (base.isEmpty())
            return;
        const auto chunk = withValues (base, { { "FX-Bypassed", 1.0f },   { "FX-Comp-Toggle", 1.0f },
                                               { "FX-EQ-Toggle", 1.0f },  { "FX-Delay-Toggle", 1.0f },
                                               { "FX-Reverb-Toggle", 1.0f } });
        ok = ! chunk.isEmpty() && stateFile.replaceWithData (chunk.getData(), chunk.getSize());

        // The host's ids of the parameters, by name.
        hostIds = root.hostParameterIds (result);
        for (const auto& p : automation)
            ok = ok && hostIds.count (p.name) == 1;
    }

    /** The rendered file, or a file that does not exist when the run failed. */
    juce::File render (const std::vector<Point>& points, int block, const juce::String& name, juce::String& output)
    {
        const auto wav = temp.get().getChildFile (name + ".wav");
        juce::StringArray args { "--seconds", juce::String (seconds), "--rate", juce::String (hostRate),
                                 "--block", juce::String (block), "--state-in", stateFile.getFullPathName(),
                                 "--out", wav.getFullPathName() };
        // The small instrument's notes, each struck 0.1 s before a point so
        // that the dry signal through the effects is loud at every point
        // (a note has faded far below the compressor's threshold after a
        // second).
        for (const char* note : { "0.2:40:110:0.7", "0.9:41:110:0.5", "1.4:42:110:0.5", "1.9:40:110:0.5",
                                  "2.4:41:110:0.5", "2.9:42:110:0.5", "3.4:40:110:0.5" })
            args.addArray ({ "--note", note });
        for (const auto& p : points)
            args.addArray ({ "--set-at", juce::String (p.at) + ":" + hostIds[p.name] + "=" + juce::String (p.normalised) });
        CommandResult result;
        root.run (args, result);
        output = result.output;
        if (result.exitCode != 0)
            wav.deleteFile();
        return wav;
    }

    juce::MemoryBlock renderBytes (const std::vector<Point>& points, int block, const juce::String& name, juce::String& output)
    {
        juce::MemoryBlock bytes;
        render (points, block, name, output).loadFileAsData (bytes);
        return bytes;
    }

    juce::AudioBuffer<float> renderAudio (const std::vector<Point>& points, int block, const juce::String& name, juce::String& output)
    {
        juce::AudioBuffer<float> audio;
        if (! readHostWav (render (points, block, name, output), audio))
            audio.setSize (0, 0);
        return audio;
    }

    bool ok = false;

private:
    HostDataRoot root;
    ScopedTempDir temp;
    std::map<juce::String, juce::String> hostIds;
    juce::File stateFile { temp.get().getChildFile ("effects-on.bin") };
};

/** The first frame at which two renders differ in any channel; -1 when none. */
juce::int64 firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
            if (a.getSample (c, i) != b.getSample (c, i))
                return i;
    return -1;
}
} // namespace

TEST (HostOfflineAutomation, FourRendersOfOneAutomationAreTheSameBytes)
{
    AutomatedRender renders;
    ASSERT_TRUE (renders.ok);
    for (const int block : { 512, 300 })
    {
        juce::String output;
        const auto first = renders.renderBytes (automation, block, "first-" + juce::String (block), output);
        ASSERT_GT (first.getSize(), 44u) << block << ": " << output;
        for (int run = 1; run < 4; ++run)
        {
            const auto again = renders.renderBytes (automation, block, "again-" + juce::String (block), output);
            EXPECT_TRUE (again == first) << "block " << block << ", render " << run + 1 << " differs: " << output;
        }
    }
}

TEST (HostOfflineAutomation, EachChangeIsHeardFromTheBlockThatHoldsIt)
{
    AutomatedRender renders;
    ASSERT_TRUE (renders.ok);
    for (const int block : { 512, 300 })
    {
        juce::String output;
        const auto whole = renders.renderAudio (automation, block, "whole", output);
        ASSERT_GT (whole.getNumSamples(), 0) << output;
        for (size_t left = 0; left < automation.size(); ++left)
        {
            auto without = automation;
            without.erase (without.begin() + (std::ptrdiff_t) left);
            const auto& point = automation[left];
            const auto other = renders.renderAudio (without, block, "without-" + juce::String ((int) left), output);
            ASSERT_EQ (other.getNumSamples(), whole.getNumSamples()) << output;
            const auto pointFrame = (juce::int64) std::llround (point.at * hostRate);
            const auto blockStart = pointFrame / block * block;
            const auto differs = firstDifference (whole, other);
            EXPECT_GE (differs, blockStart) << point.name << " at " << point.at << " s, block " << block;
            EXPECT_LT (differs, blockStart + block) << point.name << " at " << point.at << " s, block " << block
                                                    << " (first difference " << differs << ")";
        }
    }
}

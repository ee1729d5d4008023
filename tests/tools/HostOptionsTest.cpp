#include "HostOptions.h"

#include <gtest/gtest.h>

TEST (HostOptions, ParsesEveryOption)
{
    HostOptions o;
    juce::String error;
    ASSERT_TRUE (parseHostOptions ({ "p.vst3", "--rate", "44100", "--block", "64", "--seconds", "2.5", "--tempo", "90",
                                     "--play", "--from-ppq", "8", "--midi", "in.mid", "--note", "0.5:40:100:0.25",
                                     "--note", "1:45:1:2", "--set", "12=0.75", "--state-in", "a", "--state-out", "b",
                                     "--out", "o.wav", "--midi-out", "o.mid", "--list-params", "--data-root", "/d",
                                     "--tab", "t.gp5", "--riff", "r.briff", "--restore", "c", "--list-programs" },
                                   o, error)) << error;
    EXPECT_EQ (o.pluginPath, "p.vst3");
    EXPECT_EQ (o.rate, 44100.0);
    EXPECT_EQ (o.block, 64);
    EXPECT_EQ (o.seconds, 2.5);
    EXPECT_EQ (o.tempo, 90.0);
    EXPECT_TRUE (o.play);
    EXPECT_EQ (o.fromPpq, 8.0);
    ASSERT_EQ (o.notes.size(), 2u);
    EXPECT_EQ (o.notes[0].pitch, 40);
    EXPECT_EQ (o.notes[0].lengthSeconds, 0.25);
    EXPECT_EQ (o.notes[1].velocity, 1);
    ASSERT_EQ (o.sets.size(), 1u);
    EXPECT_EQ (o.sets[0].id, "12");
    EXPECT_FLOAT_EQ (o.sets[0].value, 0.75f);
    EXPECT_TRUE (o.listParams);
    EXPECT_EQ (o.dataRoot, "/d");
    EXPECT_EQ (o.tab, "t.gp5");
    EXPECT_EQ (o.riff, "r.briff");
    EXPECT_EQ (o.restore, "c");
    EXPECT_TRUE (o.listPrograms);
}

TEST (HostOptions, RefusesBadArguments)
{
    const juce::StringArray bad[] = {
        {},
        { "p", "--rate" },
        { "p", "--rate", "0" },
        { "p", "--block", "0" },
        { "p", "--block", "1.5" },
        { "p", "--seconds", "-1" },
        { "p", "--note", "1:2:3" },
        { "p", "--note", "0:128:100:1" },
        { "p", "--note", "0:60:0:1" },
        { "p", "--note", "0:60:100:0" },
        { "p", "--note", "-1:60:100:1" },
        { "p", "--set", "5" },
        { "p", "--set", "5=1.5" },
        { "p", "--set", "=0.5" },
        { "p", "--tempo", "nan" },
        { "p", "q" },
        { "p", "--what" },
        { "p", "--tab" },
        { "p", "--riff" },
        { "p", "--restore" },
    };
    for (const auto& args : bad)
    {
        HostOptions o;
        juce::String error;
        EXPECT_FALSE (parseHostOptions (args, o, error)) << args.joinIntoString (" ");
        EXPECT_TRUE (error.isNotEmpty());
    }
}

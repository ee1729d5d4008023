/*
 * Runs the command-line parser on its own: each test hands parseHostOptions a list of arguments,
 * then reads the HostOptions it filled or the error text it left. The list starts with the plug-in
 * path, not with a program name. None of the files named here is created, so parsing has to
 * succeed or fail on the text alone. Accepted and refused values are chosen in pairs around the
 * limits, so changing a limit in the parser means changing the cases on both sides of it.
 */
#include "HostOptions.h"

#include <gtest/gtest.h>

TEST (HostOptions, ParsesEveryOption)
{
    HostOptions o;
    juce::String error;
    // A note is given as start:pitch:velocity:length, so 0.5:40:100:0.25 is pitch 40 at velocity
    // 100, lasting a quarter of a second from 0.5 s. A failed parse ends the test here, as the
    // checks below would only read unset fields.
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
    // A repeated --note adds to the list instead of replacing the earlier one. The count is
    // asserted first because the lines below index into it.
    ASSERT_EQ (o.notes.size(), 2u);
    EXPECT_EQ (o.notes[0].pitch, 40);
    EXPECT_EQ (o.notes[0].lengthSeconds, 0.25);
    // Velocity 1 is the lowest accepted; the 0 in 0:60:0:1 is refused in the next test.
    EXPECT_EQ (o.notes[1].velocity, 1);
    ASSERT_EQ (o.sets.size(), 1u);
    // The id stays text: 12=0.75 is split at the equals sign and only the right side becomes a
    // number.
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
    // The path alone is a valid command line, so beyond the empty list it is what follows "p" that
    // must be refused. Several cases sit just past a limit: pitch 128, velocity 0, a note of no
    // length. A tempo of nan needs its own case because every ordered comparison with NaN is
    // false, so a check written as "below the minimum or above the maximum" would let it through.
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
        { "p", "--set-at", "0.5" },
        { "p", "--set-at", "-0.5:12=0.5" },
        { "p", "--set-at", "x:12=0.5" },
        { "p", "--set-at", "0.5:12=1.5" },
        { "p", "--set-at", "0.5:12" },
        { "p", "--set-at", "0.5:=0.5" },
        { "p", "--set-at", ":12=0.5" },
        { "p", "--set-at" },
        { "p", "--tempo-at", "1" },
        { "p", "--tempo-at", "-1:90" },
        { "p", "--tempo-at", "1:0" },
        { "p", "--tempo-at", "1:1000" },
        { "p", "--tempo-at", "1:fast" },
        { "p", "--tempo-at", "1:90:2" },
        { "p", "--restore-at", "1:s.state", "--editor-png", "pics" },   // the editor's loop takes no restore
        { "p", "--realtime", "--restore-at", "1" },
        { "p", "--realtime", "--restore-at", "1:" },
        { "p", "--realtime", "--restore-at", "-1:s.state" },
    };
    for (const auto& args : bad)
    {
        // Fresh for each case, so a non-empty error can only come from this call.
        HostOptions o;
        juce::String error;
        EXPECT_FALSE (parseHostOptions (args, o, error)) << args.joinIntoString (" ");
        EXPECT_TRUE (error.isNotEmpty());
    }
}

TEST (HostOptions, ParsesTimedChangesInTheOrderGiven)
{
    HostOptions o;
    juce::String error;
    // The times are deliberately out of order (1.5, 0, 0.25), which would show up any sorting by
    // the parser. The spaces in "0:1666 = 1" must not end up in the id.
    ASSERT_TRUE (parseHostOptions ({ "p", "--set-at", "1.5:51=0", "--realtime", "--set-at", "0:1666 = 1", "--tempo-at",
                                     "2:60", "--set-at", "0.25:7=0.125", "--tempo-at", "0.5:999" },
                                   o, error)) << error;
    EXPECT_TRUE (o.realtime);

    struct Expected { double seconds; const char* id; float value; };
    // These values are exact in binary, so they can be compared for equality without a tolerance.
    const Expected sets[] { { 1.5, "51", 0.0f }, { 0.0, "1666", 1.0f }, { 0.25, "7", 0.125f } };
    ASSERT_EQ (o.setsAt.size(), std::size (sets));
    for (size_t i = 0; i < std::size (sets); ++i)
    {
        EXPECT_EQ (o.setsAt[i].seconds, sets[i].seconds) << i;
        EXPECT_EQ (o.setsAt[i].set.id, sets[i].id) << i;
        EXPECT_EQ (o.setsAt[i].set.value, sets[i].value) << i;
    }
    // Tempo changes collect in a list of their own, in the order given, although --set-at options
    // stand between them.
    ASSERT_EQ (o.tempoChanges.size(), 2u);
    EXPECT_EQ (o.tempoChanges[0].seconds, 2.0);
    EXPECT_EQ (o.tempoChanges[0].bpm, 60.0);
    EXPECT_EQ (o.tempoChanges[1].seconds, 0.5);
    // 999 BPM is accepted, while the 1000 in 1:1000 is refused above.
    EXPECT_EQ (o.tempoChanges[1].bpm, 999.0);

    // A new object, since o already has realtime set.
    HostOptions plain;
    ASSERT_TRUE (parseHostOptions ({ "p" }, plain, error));
    EXPECT_FALSE (plain.realtime) << "offline unless asked";

    for (const bool realtime : { true, false })
    {
        HostOptions restoring;
        // Only the first colon separates time from path: 1.25:states/a:b.state gives 1.25 s and
        // states/a:b.state, so a path may hold colons itself. A tempo change with a second colon,
        // 1:90:2, is refused instead.
        juce::StringArray args { "p", "--restore-at", "1.25:states/a:b.state" };
        if (realtime)
            args.add ("--realtime");
        ASSERT_TRUE (parseHostOptions (args, restoring, error)) << error;
        EXPECT_EQ (restoring.restoreAtSeconds, 1.25);
        EXPECT_EQ (restoring.restoreAt, "states/a:b.state");
        EXPECT_EQ (restoring.realtime, realtime);
    }
}

// --editor-png takes a folder and writes pictures, not audio: an empty
// folder or an audio or MIDI output beside it is refused, and --pictures
// names some of its pictures (none named, or no folder, is refused).
TEST (HostOptions, EditorPicturesTakeAFolderAndNoOutputs)
{
    HostOptions o;
    juce::String error;
    // --midi is an input, so it is allowed beside the picture folder.
    ASSERT_TRUE (parseHostOptions ({ "p", "--editor-png", "out/editor", "--midi", "in.mid" }, o, error)) << error;
    EXPECT_EQ (o.editorPng, "out/editor");
    EXPECT_EQ (o.midiIn, "in.mid");
    EXPECT_TRUE (o.pictures.isEmpty()) << "every picture unless named";
    HostOptions some;
    // Names are trimmed and empty entries dropped, so the doubled comma leaves three names, not
    // four.
    ASSERT_TRUE (parseHostOptions ({ "p", "--editor-png", "d", "--pictures", "main, fx-eq,,channel-eq" }, some, error));
    EXPECT_EQ (some.pictures, juce::StringArray ({ "main", "fx-eq", "channel-eq" }));

    // --out is tried both before and after --editor-png, so the conflict has to be found whichever
    // comes first. The list " , " holds nothing once trimmed and counts as naming no picture.
    const juce::StringArray bad[] = {
        { "p", "--editor-png" },
        { "p", "--editor-png", "" },
        { "p", "--editor-png", " " },
        { "p", "--editor-png", "d", "--out", "o.wav" },
        { "p", "--out", "o.wav", "--editor-png", "d" },
        { "p", "--editor-png", "d", "--midi-out", "o.mid" },
        { "p", "--pictures", "main" },
        { "p", "--editor-png", "d", "--pictures", " , " },
        { "p", "--editor-png", "d", "--pictures" },
    };
    for (const auto& args : bad)
    {
        HostOptions refused;
        EXPECT_FALSE (parseHostOptions (args, refused, error)) << args.joinIntoString (" ");
        EXPECT_TRUE (error.isNotEmpty());
    }
}

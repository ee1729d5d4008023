#include "RiffboxFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

struct ExportFixture : RiffboxFixture
{
    ExportFixture()
    {
        box.exportHumanise = false;
        box.midiExportMode = 0;
        box.setStringChannelTable (channels);
    }

    Lines events()
    {
        juce::MidiMessageSequence track;
        box.buildExportTrack (track);
        return describeEvents (track);
    }

    /** Only the lines whose kind (second word) is one of kinds. */
    Lines only (const Lines& lines, std::initializer_list<std::string> kinds)
    {
        Lines result;
        for (const auto& line : lines)
            for (const auto& kind : kinds)
                if (line.find (" " + kind + " ") != std::string::npos)
                    result.push_back (line);
        return result;
    }

    std::atomic<int> channels[4] { 0, 1, 2, 3 };
};

juce::MidiFile readMidi (const juce::File& file)
{
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    EXPECT_TRUE (in.openedOk());
    EXPECT_TRUE (midi.readFrom (in, false));
    return midi;
}
} // namespace

TEST (RiffMidiExport, OneNoteGivesTheDocumentedEventTable)
{
    ExportFixture f;
    f.add (0, 0, 0, 3);
    EXPECT_EQ (f.events(), (Lines { "0 on 24 v30 c1", "1 pw 8192", "1 on 43 v100 c1", "60 off 24 v30 c1",
                                    "118 off 43 v65 c1", "1919 cc 64 1" }));

    f.box.midiExportMode = 1;   // string-force: key switch 100 before the note
    EXPECT_EQ (f.events(), (Lines { "0 on 24 v30 c1", "0 on 100 v30 c1", "1 pw 8192", "1 on 43 v100 c1",
                                    "60 off 24 v30 c1", "60 off 100 v30 c1", "118 off 43 v65 c1", "1919 cc 64 1" }));

    f.box.exportStringNotes = false;
    EXPECT_EQ (f.only (f.events(), { "on" }), (Lines { "0 on 24 v30 c1", "1 on 43 v100 c1" }));
}

TEST (RiffMidiExport, FileIsFormat1At480TicksWithOneTrackAndNoTempo)
{
    ExportFixture f;
    ScopedTempDir maker;
    f.riff.name = "Groove n12 100*";
    f.add (0, 0, 0, 3);

    const auto path = f.box.generateFileIn (maker.get());
    EXPECT_EQ (path, maker.get().getChildFile ("Temp Mid Riff/Groove n12 100.mid").getFullPathName());

    const auto midi = readMidi (juce::File (path));
    EXPECT_EQ (midi.getTimeFormat(), 480);
    ASSERT_EQ (midi.getNumTracks(), 1);
    juce::MidiMessageSequence tempos;
    midi.findAllTempoEvents (tempos);
    midi.findAllTimeSigEvents (tempos);
    EXPECT_EQ (tempos.getNumEvents(), 0);
    // The reader puts note-offs first at equal times; the content is the table's.
    EXPECT_EQ (describeEvents (*midi.getTrack (0)),
               (Lines { "0 on 24 v30 c1", "1 pw 8192", "1 on 43 v100 c1", "60 off 24 v30 c1", "118 off 43 v65 c1",
                        "1919 cc 64 1" }));

    // Exporting again replaces the file and leaves no temporary beside it.
    EXPECT_EQ (f.box.generateFileIn (maker.get()), path);
    EXPECT_EQ (maker.get().getChildFile ("Temp Mid Riff").getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                                 | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (maker.get().getChildFile ("Temp Mid Riff").getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST (RiffMidiExport, NothingToExportGivesNoPathAndNoFile)
{
    ScopedTempDir maker;
    {
        ExportFixture f;   // no note
        EXPECT_EQ (f.box.generateFileIn (maker.get()), "");
    }
    {
        ExportFixture f;
        f.add (0, 0, 0, 3);
        f.riff.measures = 0;
        EXPECT_EQ (f.box.generateFileIn (maker.get()), "");
    }
    EXPECT_FALSE (maker.get().getChildFile ("Temp Mid Riff").getChildFile ("Groove.mid").exists());
    EXPECT_EQ (maker.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

TEST (RiffMidiExport, NamesFromOutsideStayInsideTheExportFolder)
{
    ScopedTempDir maker;
    for (const char* name : { "../../evil", "/etc/passwd", "***", "..", "a/../../b*" })
    {
        ExportFixture f;
        f.riff.name = name;
        f.add (0, 0, 0, 3);
        const juce::File written (f.box.generateFileIn (maker.get()));
        SCOPED_TRACE (name);
        EXPECT_EQ (written.getParentDirectory(), maker.get().getChildFile ("Temp Mid Riff"));
        EXPECT_TRUE (written.existsAsFile());
    }
}

TEST (RiffMidiExport, FailedWriteReturnsNoPathAndKeepsTheEarlierFile)
{
    ScopedTempDir maker;
    ExportFixture f;
    f.add (0, 0, 0, 3);
    const juce::File folder = maker.get().getChildFile ("Temp Mid Riff");

    // A file in the place of the export folder: nothing can be written.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    EXPECT_EQ (f.box.generateFileIn (maker.get()), "");
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
    ASSERT_TRUE (folder.deleteFile());

    // A folder in the place of the file is never replaced.
    f.riff.name = "Folder";
    ASSERT_TRUE (folder.getChildFile ("Folder.mid").createDirectory().wasOk());
    EXPECT_EQ (f.box.generateFileIn (maker.get()), "");
    EXPECT_TRUE (folder.getChildFile ("Folder.mid").isDirectory());

    // A write that fails half way keeps the earlier export. The process's
    // own file size limit makes it fail, which no user's rights bypass
    // (folder permissions do not stop root, as CI runs).
    f.riff.name = "Keep";
    const juce::File earlier (f.box.generateFileIn (maker.get()));
    ASSERT_TRUE (earlier.existsAsFile());
    const auto before = earlier.loadFileAsString();
    f.add (4, 4, 1, 5);
    {
        const ScopedFileSizeLimit limit (8);
        EXPECT_EQ (f.box.generateFileIn (maker.get()), "");
    }
    EXPECT_EQ (earlier.loadFileAsString(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
}

TEST (RiffMidiExport, ChordsSpreadByTwoTicksInStringForceOnly)
{
    ExportFixture f;
    f.add (4, 4, 0, 3);
    f.add (4, 4, 2, 2);
    // Channel mode: both notes on the step's time, on their strings' channels.
    EXPECT_EQ (f.only (f.events(), { "on" }), (Lines { "478 on 24 v30 c1", "480 on 43 v100 c1", "480 on 52 v100 c3" }));

    f.box.midiExportMode = 1;
    EXPECT_EQ (f.only (f.events(), { "on" }), (Lines { "478 on 24 v30 c1", "479 on 100 v30 c1", "480 on 43 v100 c1",
                                                       "481 on 102 v30 c1", "482 on 52 v100 c1" }));
}

TEST (RiffMidiExport, NoteOffTimesFollowDurationAndLegato)
{
    ExportFixture f;
    auto& half = f.add (4, 7, 0, 3);
    half.duration = 50;
    auto& slide = f.add (8, 8, 1, 2);
    slide.legato = 1;
    f.add (9, 9, 1, 4);
    auto& hammer = f.add (12, 12, 2, 2);
    hammer.legato = 2;
    f.add (13, 13, 3, 0);

    const auto lines = f.events();
    const Lines expected {
        "478 on 24 v30 c1",       // step 4: articulation key switch, K - 1
        "480 on 43 v100 c1",
        "720 off 43 v65 c1",      // 50 % of 4 steps: released at step 6
        "959 on 28 v30 c1",       // step 8: legato slide key switch, then its note
        "960 on 47 v100 c2",
        "1090 off 47 v65 c2",     // legato: 10 ticks into the next step
        "1080 on 49 v100 c2",     // step 9: no articulation key switch after 28
        "1198 off 49 v65 c2",
        "1439 on 29 v30 c1",      // step 12: hammer-on key switch
        "1440 on 52 v100 c3",
        "1570 off 52 v65 c3",
        "1580 on 24 v30 c1",      // step 13: after 29, the articulation at T + 20
        "1560 on 55 v100 c4",
    };
    for (const auto& line : expected)
        EXPECT_NE (std::find (lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_EQ (f.only (lines, { "on" }).size(), 9u);
}

TEST (RiffMidiExport, DefaultBendRisesAndReturnsToCentreBeforeTheEnd)
{
    ExportFixture f;
    auto& note = f.add (0, 3, 0, 5);
    note.setBendType (1);
    const auto wheels = f.only (f.events(), { "pw" });
    ASSERT_GE (wheels.size(), 3u);
    EXPECT_EQ (wheels.front(), "1 pw 8192");
    EXPECT_EQ (wheels[wheels.size() - 2], "241 pw 16380");   // the top reached at half the note
    EXPECT_EQ (wheels.back(), "480 pw 8192");                 // one tick before the end

    int last = -1, lastTick = -100;
    for (const auto& line : wheels)
    {
        const int tick = std::stoi (line);
        const int value = std::stoi (line.substr (line.rfind (' ') + 1));
        if (&line != &wheels.back())
        {
            EXPECT_GE (value, last);
            EXPECT_GE (tick - lastTick, 10);
        }
        last = value;
        lastTick = tick;
    }

    // Values outside the editor's range are limited to the 14-bit wheel.
    note.bendPoints[1].value = 9;
    for (const auto& line : f.only (f.events(), { "pw" }))
        EXPECT_LE (std::stoi (line.substr (line.rfind (' ') + 1)), 16383);
}

TEST (RiffMidiExport, SlideOutVibratoAndFxNotes)
{
    ExportFixture f;
    auto& note = f.add (4, 7, 0, 3);
    note.legato = 3;
    note.vibratoRange = 50;
    auto* fx = f.box.addNote (2, ZnRiff::fxLane, 0, 90);
    fx->articulation = 4;
    fx->end = 3;

    const auto lines = f.events();
    auto has = [&lines] (const std::string& s) { return std::find (lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_TRUE (has ("239 on 90 v90 c1"));    // FX sound 4 at the key-switch time of step 2
    EXPECT_TRUE (has ("479 off 90 v90 c1"));   // at the end of step 3 - 1
    EXPECT_TRUE (has ("720 on 27 v100 c1"));   // slide out at 50 % of the note
    EXPECT_TRUE (has ("780 off 27 v100 c1"));
    EXPECT_TRUE (has ("480 cc 1 63"));
    EXPECT_TRUE (has ("959 cc 1 0"));
}

TEST (RiffMidiExport, HumanisationOffStillShiftsReleasesByTheFirstOffset)
{
    ExportFixture f;
    f.box.swing = 100;
    f.add (0, 0, 0, 3);
    f.add (8, 8, 0, 5);
    ZnUtility::resetRandom();
    const int z0 = (int (ZnUtility::nextRandom() % 201) - 100) / 2;
    ZnUtility::resetRandom();
    const auto notes = f.only (f.events(), { "on", "off" });
    EXPECT_EQ (notes, (Lines { "0 on 24 v30 c1", "1 on 43 v100 c1", "60 off 24 v30 c1",
                               std::to_string (118 + z0) + " off 43 v65 c1", "960 on 45 v100 c1",
                               std::to_string (1078 + z0) + " off 45 v65 c1" }));
}

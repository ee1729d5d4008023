// Loading tab files into the tab player, and the loader's pick in tabdump.
#include "SilentBarsScore.h"
#include "TabPlayerFixture.h"
#include "TabTestSupport.h"

#include "TestSupport.h"
#include "tab/ZnGPVersion.h"

#include <optional>
#include <thread>

#include <unistd.h>

using namespace tabplay;

namespace
{
// Loads tab files into the player from a path or from memory and checks which track is picked,
// what is published and what a refusal leaves untouched. A load parses the bytes, looks for a
// playable bass track and only then swaps the song in; if any step fails, the old song and
// position stay. The swap may come from another thread while the audio side plays, so the loader
// asks for a stop, which the player carries out at its next tick. Most tests load the demo file,
// whose bass is track 3.
std::vector<uint8_t> fixtureBytes (const char* name) { return tabtest::loadBytes (name); }

// The bytes alone don't settle how they are read: the extension in the name picks the reader, so
// tests can pair content with a wrong name.
bool loadBytes (PlayerFixture& f, const std::vector<uint8_t>& bytes, const juce::String& name)
{
    return f.player.loadFromMemory (bytes.data(), bytes.size(), name);
}
} // namespace

TEST (TabLoader, TabdumpPrintsTheLoadersPickForEveryFixture)
{
    TAB_REQUIRE_DATA();
    const auto files = tabtest::dataDir().findChildFiles (juce::File::findFiles, false, "*.gp*");
    // Without a lower bound, an empty or half-filled data folder would let the loop pass having
    // checked next to nothing.
    ASSERT_GT (files.size(), 40);
    for (const auto& file : files)
    {
        const auto result = runCommand ({ TORVELL_TABDUMP_PATH, "--bass", file.getFullPathName() });
        if (file.getFileName() == "Demo v5.gp5")
        {
            ASSERT_EQ (result.exitCode, 0) << result.output;
            EXPECT_TRUE (result.output.startsWith ("bass 3 \"Bass\"\ntrack 3 \"Bass\" strings=4 tuning=43,38,33,28\n"))
                << result.output;
            continue;
        }
        // Every other fixture holds guitar tracks only (or nothing playable).
        EXPECT_EQ (result.exitCode, 1) << file.getFileName();
        EXPECT_EQ (result.output.trim(), "no playable bass track") << file.getFileName();
    }
    // A file that can't be read has its own message, distinct from one that loads but holds no
    // bass.
    const auto missing = runCommand ({ TORVELL_TABDUMP_PATH, "--bass", "/nonexistent/x.gp5" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (missing.output.trim(), "load tab failed");
}

TEST (TabLoader, LoadsTheBassTrackAndPublishesTheTrackRange)
{
    TAB_REQUIRE_DATA();
    PlayerFixture f;
    ASSERT_TRUE (f.player.load (tabtest::dataDir().getChildFile ("Demo v5.gp5").getFullPathName()));
    ASSERT_NE (f.player.getSong(), nullptr);
    EXPECT_EQ (f.player.trackIndex, 3);
    // The same address, not an equal copy: the track handed out lives inside the song.
    EXPECT_EQ (f.player.getTrack().get(), &f.player.getSong()->tracks[3]);
    EXPECT_EQ (f.engine.list->getParameter (339), 3.0f);
    auto* range = f.engine.list->getParam (339);
    // The range of parameter 339 follows the song, so its top is the last track index, and the
    // picked track becomes the default.
    EXPECT_EQ (range->max_, (float) f.player.getSong()->tracks.size() - 1.0f);
    EXPECT_EQ (range->default_, 3.0f);
    EXPECT_EQ (f.player.measureIndex, 0);
    EXPECT_EQ (f.player.beatIndex, 0);
    EXPECT_EQ (f.player.repeatCount, 0);
    EXPECT_EQ (f.player.alternateCount, 0);
    EXPECT_TRUE (f.player.positioned);
}

TEST (TabLoader, RefusalsKeepThePreviousSong)
{
    TAB_REQUIRE_DATA();
    const auto demo = fixtureBytes ("Demo v5.gp5");
    auto truncated = demo;
    truncated.resize (demo.size() / 2);
    // Trailing zeros after the last measure are read past; one byte past the
    // binary formats' size cap the file is refused.
    const auto padded = [] (std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize (size, 0);
        return bytes;
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; const char* fileName; };
    // Each case is refused at a different point: no suitable track, a reader that fails halfway,
    // an extension that sends the bytes to the wrong reader (the match is case-sensitive), no
    // bytes at all, and a size one byte over the cap.
    const Case cases[] = {
        { "guitar tracks only", fixtureBytes ("Chords.gp5"), "Chords.gp5" },
        { "a reader failure", truncated, "Demo v5.gp5" },
        { "a container named in capitals is read as a binary file", fixtureBytes ("bends.gpx"), "bends.GPX" },
        { "a binary file named as an archive", demo, "Demo v5.gp" },
        { "nothing", {}, "empty.gp5" },
        { "a binary file past its cap", padded (demo, ZnGPVersion::maxFileBytes + 1), "Demo v5.gp5" },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        ASSERT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));
        // Moves away from the start values, since a refused load that reset the position would go
        // unnoticed at 0.
        f.player.jumpToBeat (2, 1);
        f.player.repeatCount = 1;
        const auto before = f.player.getSong();
        EXPECT_FALSE (loadBytes (f, c.bytes, c.fileName)) << c.name;
        EXPECT_EQ (f.player.getSong(), before) << c.name;
        EXPECT_EQ (f.player.measureIndex, 2) << c.name;
        EXPECT_EQ (f.player.beatIndex, 1) << c.name;
        EXPECT_EQ (f.player.repeatCount, 1) << c.name;
    }
    PlayerFixture f;
    // Exactly at the cap the file still loads, so together with the refused case above this fixes
    // the limit to the byte.
    EXPECT_TRUE (loadBytes (f, padded (demo, ZnGPVersion::maxFileBytes), "Demo v5.gp5"));
    EXPECT_FALSE (f.player.load ("/nonexistent/Demo.gp5"));
    EXPECT_FALSE (f.player.load ("relative.gp5"));
}

TEST (TabLoader, AFileFromOutsideIsReadWholeUpToItsBoundThroughOneDescriptor)
{
    // A named pipe reports no size and yields whatever its writer writes: it
    // stands for a file that grows after its size was asked.
    const auto archive = silentbars::gpArchive (silentbars::Score().document());
    ScopedTempDir dir;
    const auto pipeOf = [&dir] (const char* name) { return makeNamedPipe (dir.get().getChildFile (name)); };
    // One byte past the bound, with no byte written (a sparse file).
    const auto past = dir.get().getChildFile ("past.gp");
    EXPECT_TRUE (past.create());
    // Growing the empty file this way sets its size without writing data, so the test costs no
    // disk space for the full bound.
    EXPECT_EQ (truncate (past.getFullPathName().toRawUTF8(), (off_t) ZnTabPlayer::maxFileBytes + 1), 0);
    const struct
    {
        const char* what;
        juce::File file;
        size_t pipeBytes;   // written into a pipe while it is read: the archive, over and over
        bool loads;
    } cases[] {
        { "a score through a pipe", pipeOf ("score.gp"), archive.getSize(), true },
        { "a pipe growing past the bound", pipeOf ("grows.gp"), 2 * (size_t) ZnTabPlayer::maxFileBytes, false },
        { "a file past the bound", past, 0, false },
        { "a folder", dir.get(), 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written while the player reads: the archive, over and over.
        std::optional<PipeWriter> writer;
        // The writer has to be at work before load is called, because a pipe holds only what is
        // being written to it. For the second case it offers twice the bound, so the reader must
        // stop by its own count.
        if (c.pipeBytes > 0)
            writer.emplace (c.file, archive, c.pipeBytes);
        PlayerFixture f;
        EXPECT_EQ (f.player.load (c.file.getFullPathName()), c.loads);
        if (writer)
            writer->join();
        // The title shows that the archive was really parsed. After a refusal a new player has no
        // song, hence the null test first.
        EXPECT_EQ (f.player.getSong() != nullptr && f.player.getSong()->title == "tSilent bars", c.loads);
    }
}

// Every candidate is a copy of one playable bass with a single property changed, so a skipped
// track is skipped for that property alone. The expected value is the index of the first playable
// track, or -1 if there is none.
TEST (TabLoader, PlayableTrackChoice)
{
    auto s = song ({ quarters (0) });
    auto bass = s->tracks[0];
    auto drums = bass;
    drums.percussion = true;
    auto twelve = bass;
    twelve.twelveString = true;
    auto staff = bass;
    staff.twoStaff = true;
    auto empty = bass;
    empty.measures.clear();
    auto guitar = bass;
    guitar.strings.push_back ({ 5, 23 });

    struct Case { const char* name; std::vector<ZnTabTrack> tracks; int expected; };
    const Case cases[] = {
        { "percussion first", { drums, bass }, 1 },
        { "twelve-string, two-staff, empty, six-string", { twelve, staff, empty, guitar, bass }, 4 },
        { "nothing playable", { drums, guitar }, -1 },
        { "bass first", { bass, drums }, 0 },
    };
    for (const auto& c : cases)
    {
        ZnTabSong candidate;
        candidate.tracks = c.tracks;
        EXPECT_EQ (ZnTabPlayer::findPlayableTrack (candidate), c.expected) << c.name;
    }
}

TEST (TabLoader, UntitledSongTakesTheFileName)
{
    TAB_REQUIRE_DATA();
    PlayerFixture f;
    ASSERT_TRUE (loadBytes (f, tabtest::withoutTitle (fixtureBytes ("Demo v5.gp5")), "My Song.gp5"));
    // The extension is cut off and the "t" marker put in front, so the title looks like one read
    // from a file.
    EXPECT_EQ (f.player.getSong()->title, "tMy Song");
}

TEST (TabLoader, ConcurrentLoadWhilePlayingStopsCleanly)
{
    TAB_REQUIRE_DATA();
    PlayerFixture f;
    const auto demo = fixtureBytes ("Demo v5.gp5");
    ASSERT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));
    f.start();
    ASSERT_TRUE (f.player.isOn);

    // The audio thread keeps ticking while another thread (a state restore)
    // loads songs: every swap stops play at the next tick, nothing of the old
    // song is read after it is freed.
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        while (! done.load())
        {
            f.engine.run (64);
            // Starts play again after each stop, so that later swaps also meet a playing tab and
            // not an idle one.
            if (! f.player.isOn)
                f.engine.setParameterFromAudio (337, 1.0f);
        }
    });
    for (int k = 0; k < 20; ++k)
        EXPECT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));
    // The thread must have ended before this one drives the engine again; from here on both roles
    // are played in turn.
    done = true;
    audio.join();

    // After a swap the player stopped at its next tick and ended its notes.
    f.engine.setParameterFromAudio (337, 0.0f);
    ASSERT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));
    f.start();
    f.engine.run (30000);
    ASSERT_TRUE (f.player.isOn);
    ASSERT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));
    const auto callsBefore = f.engine.calls.size();
    // The load itself only leaves a request; a single frame must be enough to carry it out. Calls
    // are searched from callsBefore on, so a release from earlier play can't satisfy the check.
    f.engine.run (1);
    EXPECT_FALSE (f.player.isOn);
    EXPECT_LE (f.engine.list->getParameter (337), 0.0f);
    bool fastRelease = false;
    for (size_t i = callsBefore; i < f.engine.calls.size(); ++i)
        fastRelease = fastRelease || f.engine.calls[i].find ("ctrl t5") != std::string::npos;
    EXPECT_TRUE (fastRelease);
    EXPECT_EQ (f.player.getModuleCount(), 0);
}

TEST (TabLoader, PlaysTheDemoBassTrackNoteForNote)
{
    TAB_REQUIRE_DATA();
    PlayerFixture f;
    ASSERT_TRUE (f.player.load (tabtest::dataDir().getChildFile ("Demo v5.gp5").getFullPathName()));
    f.start();
    // The limit on rounds makes a song that never ends fail at the next check instead of hanging.
    for (int k = 0; k < 10000 && f.player.isOn; ++k)
        f.engine.run (44100);
    EXPECT_FALSE (f.player.isOn);
    size_t struck = f.engine.callsWith ("ctrl t0").size();
    // Struck notes reach the engine in two ways, as "ctrl t0" calls and as MIDI note-ons. Of the
    // latter only pitches 34 to 79 count, which leaves out key switches; the number is read from
    // just after " n".
    for (const auto& call : f.engine.callsWith ("midi 90"))
        if (std::stoi (call.substr (call.find (" n") + 2)) >= 34 && std::stoi (call.substr (call.find (" n") + 2)) < 80)
            ++struck;
    EXPECT_EQ (struck, 393u);
}

TEST (TabLoader, SwapFollowedByAResetLeavesTheNextStartAlone)
{
    TAB_REQUIRE_DATA();
    PlayerFixture f;
    const auto demo = fixtureBytes ("Demo v5.gp5");
    ASSERT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));
    f.start();
    f.engine.run (100);
    ASSERT_TRUE (loadBytes (f, demo, "Demo v5.gp5"));   // asks the audio side to stop
    // Removing the clock must also drop the pending stop. If it survived, the first tick after the
    // new start would end play at once and no note would be struck.
    f.engine.removeClock (&f.player);                   // an instrument reset comes first
    f.engine.setParameterFromAudio (337, 1.0f);
    const auto before = f.engine.callsWith ("ctrl t0").size();
    f.engine.run (100);
    EXPECT_TRUE (f.player.isOn);
    EXPECT_GT (f.engine.callsWith ("ctrl t0").size(), before);
}

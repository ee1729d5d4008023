// What the tab page reads of the tab player: the shared song that outlives
// later loads, the install count, the published cursor and reload mark, and
// the reload's position hand-over.
#include "TabPlayerFixture.h"

#include "tab/ZnTabPlayerReader.h"

#include <thread>

using namespace tabplay;

namespace
{
/** A song titled `name` whose measures are empty (no beats) where `beats` is 0,
    else four quarter notes. */
std::unique_ptr<ZnTabSong> titled (const char* name, std::vector<int> beats = { 4, 4, 4 })
{
    std::vector<ZnTabMeasure> measures;
    // The list's length sets the number of measures, and a 0 in it leaves a gap that play and
    // jumps have to deal with. Other values are not used as a count: a 2 would also give four
    // quarters.
    for (size_t m = 0; m < beats.size(); ++m)
        measures.push_back (beats[m] == 0 ? measure ({}) : quarters ((int) m * 4));
    auto s = song (std::move (measures));
    // Expected titles below carry this prefix, so a song made from "First" is looked for as
    // "tFirst".
    s->title = juce::String ("t") + name;
    return s;
}

ZnTabPlayer::Cursor cursorOf (int m, int b, bool positioned) { return { m, b, positioned }; }

// One quarter lasts 60 / 120 = 0.5 s, and 0.5 * 44100 = 22050 frames. Tests that want the next
// beat to have started run a few frames more than this.
constexpr long quarterFrames = 22050;   // 120 bpm at 44.1 kHz
} // namespace

// Found by the comparisons of gtest through argument-dependent lookup.
static bool operator== (const ZnTabPlayer::Cursor& a, const ZnTabPlayer::Cursor& b)
{
    // All three fields count: a beat that is waiting to sound and the same beat once it has
    // sounded differ in `positioned` alone.
    return a.measure == b.measure && a.beat == b.beat && a.positioned == b.positioned;
}

// Lets a failed comparison print a readable cursor such as "(2, 3, positioned)" instead of the raw
// bytes of the struct.
static std::ostream& operator<< (std::ostream& out, const ZnTabPlayer::Cursor& c)
{
    return out << "(" << c.measure << ", " << c.beat << (c.positioned ? ", positioned)" : ")");
}

TEST (TabPlayerShare, ASharedSongOutlivesLaterLoadsAndTheCountFollowsInstalls)
{
    PlayerFixture f;
    EXPECT_EQ (f.player.shareSong(), nullptr);
    EXPECT_EQ (f.player.getSongGeneration(), 0u);

    ASSERT_TRUE (f.player.install (titled ("First"), 0, "First.gp5"));
    EXPECT_EQ (f.player.getSongGeneration(), 1u);
    // This reference plays the part of a reader that is still drawing the first song while two
    // more are installed.
    auto first = f.player.shareSong();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), f.player.getSong().get());

    ASSERT_TRUE (f.player.install (titled ("Second"), 0, "Second.gp5"));
    ASSERT_TRUE (f.player.install (titled ("Third"), 0, "Third.gp5"));
    EXPECT_EQ (f.player.getSongGeneration(), 3u);
    EXPECT_EQ (f.player.getRetiredSongCount(), 0u) << "the loads dropped what came back";
    // The reader's reference still holds the whole first song.
    EXPECT_EQ (first->title, "tFirst");
    ASSERT_EQ (first->tracks.size(), 1u);
    EXPECT_EQ (first->tracks[0].measures.size(), 3u);
    EXPECT_EQ (f.player.shareSong()->title, "tThird");

    // A refused load installs nothing and counts nothing.
    EXPECT_FALSE (f.player.loadFromMemory ("junk", 4, "junk.gp5"));
    // The count moves with successful installs alone, so a reader comparing it does not retake its
    // song after a refused load.
    EXPECT_EQ (f.player.getSongGeneration(), 3u);

    // Once no reader holds it, the song the player replaced is gone.
    std::weak_ptr<const ZnTabSong> watched = first;
    // The retired list was already empty above, so `first` is the last owner. If the player had
    // kept a hidden reference, the weak pointer would not expire here.
    first.reset();
    EXPECT_TRUE (watched.expired());
}

TEST (TabPlayerShare, TheHolderOnlySwapsAndALoadingThreadDropsTheOldSong)
{
    PlayerFixture f;
    ASSERT_TRUE (f.player.install (titled ("Old"), 0, "Old.gp5"));
    // A weak pointer does not keep the song alive, so its expiry shows the moment the player's
    // side lets go of the last reference.
    std::weak_ptr<const ZnTabSong> old = f.player.shareSong();

    // A block holds the gate on this thread: the install from the loading
    // thread waits for it.
    auto& gate = f.engine.clockGate();
    // The gate stays held across the join below. The install therefore has to queue its swap and
    // return true at once; if it blocked until the gate was free, the join would never end.
    ASSERT_TRUE (gate.tryEnter());
    std::thread loader ([&] { EXPECT_TRUE (f.player.install (titled ("New"), 0, "New.gp5")); });
    loader.join();
    EXPECT_EQ (f.player.getSongGeneration(), 1u);
    EXPECT_EQ (f.player.getSong().get(), old.lock().get());
    EXPECT_EQ (f.player.shareSong()->title, "tOld") << "readers take the song that is installed";

    // The queued swap is run by the thread that holds the gate, before it leaves. From here on the
    // count, the song and the shared reference all show the new install.
    gate.runQueued();   // the holder's block start
    gate.leave();
    EXPECT_EQ (f.player.getSongGeneration(), 2u);
    EXPECT_EQ (f.player.shareSong()->title, "tNew");
    // The replaced song is parked in the retired list instead of being destroyed during the swap,
    // which keeps the freeing of a whole song out of the block.
    EXPECT_EQ (f.player.getRetiredSongCount(), 1u);
    EXPECT_FALSE (old.expired()) << "the holder dropped a reference";

    f.player.freeRetiredSongs();   // the next loading thread
    EXPECT_TRUE (old.expired());
    EXPECT_EQ (f.player.getRetiredSongCount(), 0u);
}

TEST (TabPlayerShare, TheCursorIsTheBeatToHighlight)
{
    // Measure 1 has no beats: play steps over it.
    PlayerFixture f;
    ASSERT_TRUE (f.player.install (titled ("Cursor", { 4, 0, 4 }), 0, "Cursor.gp5"));
    EXPECT_EQ (f.player.getCursor(), cursorOf (0, 0, true)) << "after a load";

    // The steps run in order and each starts from the state the one before it left, so they can't
    // be reordered. `positioned` is true while a beat is lined up but has not sounded, and turns
    // false once a block plays it.
    struct Step { const char* what; std::function<void()> act; ZnTabPlayer::Cursor expected; };
    const Step steps[] = {
        { "a jump", [&] { ASSERT_TRUE (f.player.jumpToBeat (0, 2)); }, cursorOf (0, 2, true) },
        { "the start plays the jumped-to beat", [&] { f.start(); f.engine.run (1); }, cursorOf (0, 2, false) },
        { "the next beat sounds", [&] { f.engine.run (quarterFrames + 10); }, cursorOf (0, 3, false) },
        { "the empty measure is skipped", [&] { f.engine.run (quarterFrames + 10); }, cursorOf (2, 0, false) },
        { "a jump while playing", [&] { ASSERT_TRUE (f.player.jumpToBeat (2, 3)); }, cursorOf (2, 3, true) },
        { "which sounds at once", [&] { f.engine.run (1); }, cursorOf (2, 3, false) },
        { "a stop keeps the last beat", [&] { f.engine.setParameterFromAudio (337, 0.0f); }, cursorOf (2, 3, false) },
        { "the resumed start replays it", [&] { f.start(); }, cursorOf (2, 3, true) },
        { "the end of the song rewinds", [&] { f.engine.run (3 * quarterFrames); }, cursorOf (0, 0, true) },
        { "a refused jump changes nothing", [&] { EXPECT_FALSE (f.player.jumpToBeat (1, 0)); }, cursorOf (0, 0, true) },
    };
    // Frames add up over the steps: the start runs 1, the next step 22060, which makes 22061 and
    // passes the quarter at 22050. Another 22060 makes 44121, past 44100, where beat (2, 0)
    // follows (0, 3) because measure 1 is empty.
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (f.player.getCursor(), step.expected) << step.what;
    }
    // Play ended by itself in the step that runs three quarters from the last beat of the song;
    // the refused jump after it did not start it again.
    EXPECT_FALSE (f.player.isPlaying());
}

TEST (TabPlayerShare, TheReloadMarkAndTheRestoredPosition)
{
    // Measure 0 and 3 have no beats; measure 2 opens a repeat.
    struct Case
    {
        const char* what;
        ZnTabPlayer::ReloadMark mark;
        int measure, repeats, alternates;
    };
    // A mark's values are track, measure, repeat count and alternate count. A measure that can't
    // be played falls back to measure 1, the first with beats, and its counters are dropped, since
    // they belong to another place. Counters of -1 become 0 while the measure is kept.
    const Case cases[] = {
        { "a measure with beats keeps its counters", { 0, 2, 1, 2 }, 2, 1, 2 },
        { "the first measure with beats", { 0, 1, 0, 0 }, 1, 0, 0 },
        { "a measure without beats", { 0, 3, 1, 1 }, 1, 0, 0 },
        { "past the track", { 0, 7, 1, 1 }, 1, 0, 0 },
        { "no measure", { 0, -1, -1, -1 }, 1, 0, 0 },
        { "counters never published", { 0, 2, -1, -1 }, 2, 0, 0 },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto s = titled ("Reload", { 0, 4, 4, 0, 4 });
        s->tracks[0].measures[2].header.repeatOpen = true;
        ASSERT_TRUE (f.player.install (std::move (s), 0, "Reload.gp5"));
        // No case expects (4, 2), so a restore that returned true without moving the position
        // would fail every case.
        ASSERT_TRUE (f.player.jumpToBeat (4, 2));
        // Earlier calls may have raised flags too. Clearing them here makes the count of flag 10
        // below cover the restore alone.
        f.engine.guiFlags.clear();

        ASSERT_TRUE (f.player.restorePosition (c.mark)) << c.what;
        EXPECT_EQ (f.player.getCursor(), cursorOf (c.measure, 0, true)) << c.what;
        const auto mark = f.player.getReloadMark();
        EXPECT_EQ (mark.track, 0) << c.what;
        EXPECT_EQ (mark.measure, c.measure) << c.what;
        EXPECT_EQ (mark.repeatCount, c.repeats) << c.what;
        EXPECT_EQ (mark.alternateCount, c.alternates) << c.what;
        // The cursor is a published copy of the position. This checks that the player's own beat
        // pointer moved with it, to the first beat of the restored measure.
        EXPECT_EQ (f.player.currentBeat, &f.player.track->measures[(size_t) c.measure].beats[0]) << c.what;
        EXPECT_EQ (std::count (f.engine.guiFlags.begin(), f.engine.guiFlags.end(), 10), 1) << c.what;
    }
}

TEST (TabPlayerShare, AReloadMarkFollowsPlayAndTheRestoreWaitsForTheBlockStart)
{
    PlayerFixture f;
    ASSERT_TRUE (f.player.install (titled ("Mark", { 4, 4, 4, 4 }), 0, "Mark.gp5"));
    ASSERT_TRUE (f.player.jumpToBeat (1, 3));
    f.start();
    f.engine.run (1);   // (1, 3) sounds; the next beat is (2, 0)
    f.engine.setParameterFromAudio (337, 0.0f);
    // The position has already advanced to (2, 0), yet the mark names measure 1, the one that was
    // heard. Marking the next beat would make a reload skip ahead.
    const auto mark = f.player.getReloadMark();
    EXPECT_EQ (mark.measure, 1) << "the last measure played while not positioned";
    EXPECT_EQ (mark.repeatCount, 0);

    // Reloaded: the loader puts the position on the first measure; the
    // restore is handed over while a block holds the gate.
    ASSERT_TRUE (f.player.install (titled ("Mark", { 4, 4, 4, 4 }), 0, "Mark.gp5"));
    auto& gate = f.engine.clockGate();
    ASSERT_TRUE (gate.tryEnter());
    // True means the restore was accepted, not that it has happened: the cursor is still at (0, 0)
    // after the join, and moves when the queue is run.
    std::thread page ([&] { EXPECT_TRUE (f.player.restorePosition (mark)); });
    page.join();
    EXPECT_EQ (f.player.getCursor(), cursorOf (0, 0, true)) << "not before the block start";
    gate.runQueued();
    gate.leave();
    // The mark holds a measure but no beat, so play that stopped on (1, 3) comes back at (1, 0).
    EXPECT_EQ (f.player.getCursor(), cursorOf (1, 0, true));
}

TEST (TabPlayerShare, AReaderRetakesItsReferenceWhenAnotherSongIsInstalled)
{
    PlayerFixture f;
    ZnTabPlayerReader reader (f.player);
    EXPECT_FALSE (reader.refresh()) << "nothing installed yet";
    EXPECT_EQ (reader.getTrack(), nullptr);

    ASSERT_TRUE (f.player.install (titled ("One"), 0, "One.gp5"));
    ASSERT_TRUE (f.player.jumpToBeat (1, 2));
    // True reports that another song was taken. The second call finds the same install and returns
    // false, so a caller can rebuild its view on true alone.
    EXPECT_TRUE (reader.refresh());
    EXPECT_FALSE (reader.refresh());
    EXPECT_EQ (reader.getSong()->title, "tOne");
    EXPECT_EQ (reader.getBeat(), &reader.getTrack()->measures[1].beats[2]);

    // A raw pointer is enough for the comparison below, because the reader itself owns a reference
    // that keeps this song alive through the next install.
    const auto* held = reader.getSong();
    ASSERT_TRUE (f.player.install (titled ("Two", { 4 }), 0, "Two.gp5"));
    EXPECT_EQ (reader.getSong(), held) << "kept until the reader checks";
    EXPECT_EQ (reader.getTrack()->measures.size(), 3u);
    EXPECT_TRUE (reader.refresh());
    EXPECT_EQ (reader.getSong()->title, "tTwo");
    // The cursor moved back to the start with the install. The old cursor (1, 2) would lie outside
    // this song, which has a single measure.
    EXPECT_EQ (reader.getBeat(), &reader.getTrack()->measures[0].beats[0]);

    // A cursor outside the shown track highlights nothing.
    EXPECT_EQ (ZnTabPlayerReader::beatAt (reader.getTrack(), 1, 0), nullptr);
    // The measure has beats 0 to 3, so 4 is the first index past its end. Together with the
    // missing measure, the negative beat and the null track, this covers each bound of the lookup.
    EXPECT_EQ (ZnTabPlayerReader::beatAt (reader.getTrack(), 0, 4), nullptr);
    EXPECT_EQ (ZnTabPlayerReader::beatAt (reader.getTrack(), 0, -1), nullptr);
    EXPECT_EQ (ZnTabPlayerReader::beatAt (nullptr, 0, 0), nullptr);
}

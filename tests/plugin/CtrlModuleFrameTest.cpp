// Messages built elsewhere (editor, players, clocks), releases and their
// noises, release all and the articulation state.

#include "CtrlModuleFixture.h"

#include <thread>

TEST_F (CtrlModuleTest, EditorNoteOffOnASilentStringDoesNothing)
{
    // With nothing sounding, the request is turned back into a `fresh` message and no release
    // noise is scheduled.
    const auto message = editor (ZnCtrlMsg::noteOff, 2, 5);
    EXPECT_EQ (message.type, ZnCtrlMsg::fresh);
    EXPECT_TRUE (instrument->log.empty());
    EXPECT_EQ (instrument->running(), 0);

    // Strings are numbered 0 to 3 and frets start at 0. Fret 22 is accepted only by a module built
    // with `has22`, as the last two checks show.
    EXPECT_EQ (editor (ZnCtrlMsg::noteOn, 4, 5).type, ZnCtrlMsg::fresh);    // no such string
    EXPECT_EQ (editor (ZnCtrlMsg::noteOn, 1, 23).type, ZnCtrlMsg::fresh);   // past the neck
    EXPECT_EQ (editor (ZnCtrlMsg::noteOn, 1, -1).type, ZnCtrlMsg::fresh);
    EXPECT_EQ (editor (ZnCtrlMsg::noteOn, 1, 22).type, ZnCtrlMsg::noteOn);
    rebuild (false);
    EXPECT_EQ (editor (ZnCtrlMsg::noteOn, 1, 22).type, ZnCtrlMsg::fresh);
}

TEST_F (CtrlModuleTest, EditorNoteWithCapoAndItsRelease)
{
    // Capo 2 moves the editor's fret 3 to the played fret 5, while the release below still names
    // fret 3 and has to find the same note.
    set (18, 2);
    auto message = editor (ZnCtrlMsg::noteOn, 1, 3);
    EXPECT_EQ (message.ext.playFret, 5);
    EXPECT_EQ (message.ext.note, 50);
    take();
    message = editor (ZnCtrlMsg::noteOff, 1, 3, 30);
    // The module delivers the release itself, so the caller's message comes back empty and the log
    // holds one note-off rather than two.
    EXPECT_EQ (message.type, ZnCtrlMsg::fresh);
    const auto log = take();
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].type, ZnCtrlMsg::noteOff);
    EXPECT_EQ (log[0].ext.velocity, 100);   // the note's own velocity
    EXPECT_TRUE (module->soundingNotes.isEmpty());
}

TEST_F (CtrlModuleTest, ReleaseNoisesAndTheirTiming)
{
    set (16, 1);
    editor (ZnCtrlMsg::noteOn, 1, 5, 100);
    take();
    editor (ZnCtrlMsg::noteOff, 1, 5, 40);
    auto log = take();
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 78), nullptr);
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 11), nullptr);   // the fret noise ends with it
    // 1000 frames are 62.5 ms, enough to pass both noises, due 10 ms and 50 ms after the release.
    instrument->run (1000);
    log = take();
    const auto* finger = find (log, ZnCtrlMsg::noteOn, 42);
    ASSERT_NE (finger, nullptr);
    // No frames had run before the release, so the delay can be compared with the absolute frame:
    // 10 ms are 160 frames.
    EXPECT_EQ (finger->frame, 10 * 16);
    // The noises take the velocity of the release, 40, and not the note's 100.
    EXPECT_EQ (finger->ext.velocity, 40);
    const auto* fret = find (log, ZnCtrlMsg::noteOn, 13);
    ASSERT_NE (fret, nullptr);
    EXPECT_EQ (fret->frame, 50 * 16);
    EXPECT_EQ (fret->ext.velocity, 40);
    EXPECT_EQ (fret->ext.note, 0);
    EXPECT_FALSE (fret->ext.showOnFretboard);

    // With the hold pedal neither noise is scheduled.
    set (313, 1);
    editor (ZnCtrlMsg::noteOn, 1, 5, 100);
    editor (ZnCtrlMsg::noteOff, 1, 5, 40);
    instrument->run (1000);
    log = take();
    EXPECT_EQ (find (log, ZnCtrlMsg::noteOn, 42), nullptr);
    EXPECT_EQ (find (log, ZnCtrlMsg::noteOn, 13), nullptr);
}

TEST_F (CtrlModuleTest, ANewNoteCancelsAPendingReleaseNoise)
{
    editor (ZnCtrlMsg::noteOn, 1, 5);
    editor (ZnCtrlMsg::noteOff, 1, 5);
    // The release noise waits on a clock belonging to the string, so a new note on string 1 can
    // call it off.
    EXPECT_TRUE (module->getReleaseNoiseDelay (1).isOn);
    editor (ZnCtrlMsg::noteOn, 1, 7);
    EXPECT_FALSE (module->getReleaseNoiseDelay (1).isOn);
    // Past frame 160, where the cancelled noise would have sounded.
    instrument->run (200);
    EXPECT_EQ (find (take(), ZnCtrlMsg::noteOn, 42), nullptr);
}

TEST_F (CtrlModuleTest, HammerOnReleaseWaitsForTheStartTime)
{
    // A start time of 50 leaves nothing to wait for. With 35 the release comes 50 - 35 = 15 ms
    // later, which is 240 frames and within the 300 run below.
    for (const int startTime : { 50, 35 })
    {
        set (326, (float) startTime);
        rebuild();
        on (29);
        editor (ZnCtrlMsg::noteOn, 1, 5);
        editor (ZnCtrlMsg::noteOn, 1, 7);   // hammer-on from fret 5
        // Lets the hammer-on's own delay run out first, so that only the wait of the release is
        // measured.
        instrument->run (300);
        take();
        editor (ZnCtrlMsg::noteOff, 1, 7);
        // The frame counter has already moved on, so the expected time is relative to this point.
        const int offAt = instrument->frame;
        instrument->run (300);
        const auto log = take();
        const auto* release = find (log, ZnCtrlMsg::noteOff, 19);
        ASSERT_NE (release, nullptr) << startTime;
        EXPECT_EQ (release->frame, startTime >= 50 ? offAt : offAt + (50 - startTime) * 16) << startTime;
    }
}

TEST_F (CtrlModuleTest, ReleaseAllNotifiesAndRestoresEvenWhenSilent)
{
    on (27);   // "SIO"
    // Passed to the module without being delivered, and it keeps its type, so the caller still has
    // a release to hand to the voices.
    ZnCtrlMsg all;
    all.type = ZnCtrlMsg::releaseAll;
    module->processCtrlMsg (all);
    EXPECT_EQ (all.type, ZnCtrlMsg::releaseAll);
    ASSERT_FALSE (controller.notes.empty());
    EXPECT_EQ (controller.notes.back().type, ZnCtrlMsg::releaseAll);
    EXPECT_EQ (articulation(), 83);
}

TEST_F (CtrlModuleTest, FastReleaseAllEmptiesEveryList)
{
    on (101, 10);
    on (50);
    on (52);
    on (38);
    on (25);
    on (57);
    on (98);
    take();
    ZnCtrlMsg all;
    all.type = ZnCtrlMsg::fastReleaseAll;
    module->processCtrlMsg (all);
    // `all` itself was never delivered, so whatever is logged here was sent by the module while it
    // handled the message.
    const auto log = take();
    int groupReleases = 0;
    for (const auto& d : log)
        groupReleases += d.type == ZnCtrlMsg::groupRelease ? 1 : 0;
    // A lower bound only: the test doesn't fix how many groups are released.
    EXPECT_GE (groupReleases, 3);
    EXPECT_TRUE (module->soundingNotes.isEmpty());
    EXPECT_TRUE (module->lowNotes.isEmpty());
    EXPECT_TRUE (module->harmonicNotes.isEmpty());
    for (const auto& list : module->stringNotes)
        EXPECT_TRUE (list.isEmpty());
    EXPECT_FALSE (module->forceBuzz);
}

TEST_F (CtrlModuleTest, LegatoKeySwitchReturnsToTheSavedArticulation)
{
    // `before` is the key that selects the articulation to return to, and `expected` is that
    // articulation's number.
    struct Case { int before; int expected; };
    for (const Case c : { Case { 27, 83 }, Case { 26, 85 }, Case { 31, 90 } })
    {
        rebuild();
        on (c.before);
        on (28);
        EXPECT_EQ (articulation(), 88);
        EXPECT_TRUE (module->chordWindowOpen);
        on (50);
        // 46 ms later the chord window has closed by itself. The articulation returns only when
        // the note is released.
        instrument->run (46 * 16);
        EXPECT_FALSE (module->chordWindowOpen);
        off (50);
        EXPECT_EQ (articulation(), c.expected) << c.before;
    }
}

TEST_F (CtrlModuleTest, LegatoSlideFromTheEditorSlidesFretByFret)
{
    on (28);
    editor (ZnCtrlMsg::noteOn, 1, 3, 90);
    take();
    const auto message = editor (ZnCtrlMsg::noteOn, 1, 7, 100);
    // The slide's clock plays the frets, so the editor's own message must not sound as a further
    // note.
    EXPECT_EQ (message.type, ZnCtrlMsg::fresh);
    const auto& slide = module->getStringSlide (1);
    ASSERT_TRUE (slide.isOn);
    EXPECT_EQ (slide.interval, 112.0);
    // The slide starts from the sounding fret 3, so the first fret it plays is 4.
    EXPECT_EQ (slide.slidePosition, 4);
    EXPECT_EQ (slide.slideTarget, 7);
    EXPECT_EQ (slide.stepLength, 43);

    instrument->run (200 * 16);
    EXPECT_FALSE (slide.isOn);
    std::vector<Delivered> ons;
    for (const auto& d : take())
        if (d.type == ZnCtrlMsg::noteOn)
            ons.push_back (d);
    ASSERT_EQ (ons.size(), 4u);
    // Each step is 4 ms shorter than the one before: from a step length of 43 the gaps are 39, 35
    // and 31 ms, 105 ms together and well within the 200 ms run.
    const int gaps[] = { 39, 35, 31 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (ons[(size_t) i].ext.playFret, 4 + i);
        EXPECT_EQ (ons[(size_t) i].ext.articulation, 74);
        // The slide keeps the velocity of the note it started from, 90, not the 100 of the target.
        EXPECT_EQ (ons[(size_t) i].ext.velocity, 90);
        if (i > 0)
        {
            EXPECT_NEAR (ons[(size_t) i].frame - ons[(size_t) i - 1].frame, gaps[i - 1] * 16, 1);
        }
    }
    EXPECT_EQ (ons[0].frame, 1);
    // Each fret replaces the one before it, so only the target is left sounding.
    EXPECT_EQ (module->soundingNotes.size(), 1);
    EXPECT_EQ (module->soundingNotes[0].playFret, 7);

    // A short move is a plain legato slide.
    const auto shortMove = editor (ZnCtrlMsg::noteOn, 1, 5, 100);
    // Fret 7 to 5 is a move of two frets, answered at once by a single note, while the four frets
    // from 3 to 7 started the stepwise slide.
    EXPECT_EQ (shortMove.ext.articulation, 48);
    EXPECT_EQ (shortMove.type, ZnCtrlMsg::noteOn);
}

TEST_F (CtrlModuleTest, EditorNoteOffOfASlideTargetStopsTheSlide)
{
    on (28);
    editor (ZnCtrlMsg::noteOn, 2, 2, 90);
    editor (ZnCtrlMsg::noteOn, 2, 9, 31);   // slow slide
    // Two frames start the slide but leave it far from fret 9.
    instrument->run (2);
    // The release names the target, which isn't sounding yet, so the module has to match it
    // against the slide and not only against the sounding notes.
    editor (ZnCtrlMsg::noteOff, 2, 9);
    EXPECT_FALSE (module->getStringSlide (2).isOn);
    EXPECT_EQ (module->getStringSlide (2).slideTarget, -1);
    EXPECT_TRUE (module->soundingNotes.isEmpty());   // the fret the slide had reached was released
}

TEST_F (CtrlModuleTest, SetArticulationFromAnotherThreadQueuesTheListWork)
{
    on (26);
    std::thread restore ([this] { module->setArticulationFromOtherThread (89); });
    // Joining first makes the order certain: the number is already stored, but the remaining work
    // waits for the next call on this thread.
    restore.join();
    EXPECT_EQ (articulation(), 89);   // stored at once for a state save
    EXPECT_FALSE (module->chordWindowOpen);
    module->checkAndUpdateRiff();
    EXPECT_TRUE (module->chordWindowOpen);
    // 85 is the articulation chosen by key 26, saved as the one to return to.
    EXPECT_EQ (module->savedArticulation, 85);

    module->setArticulationFromOtherThread (40);   // not an articulation: nothing
    EXPECT_EQ (articulation(), 89);

    on (103);
    module->setArticulationFromOtherThread (84);
    on (60);   // the next audio-thread call applies the forced-string reset first
    // Read only after a further note, since the queued reset is applied at the start of that call.
    EXPECT_EQ (params.forcedString.load(), -1);
}

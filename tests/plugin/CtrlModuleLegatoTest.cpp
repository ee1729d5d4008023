// MIDI note-offs, per-string legato chains and chord legato.

#include "CtrlModuleFixture.h"

namespace
{
// Plays overlapping keys and checks which notes are started, released or moved when keys are added
// and let go. The helper keeps just the note-ons of a drained log, in order. Noises are note-ons
// too, so an empty result also rules those out. Each string keeps a chain of held keys, and a
// chord that has settled moves as a whole. Tests therefore advance the clock until the chord
// window closes before they press the key that should move something. Legato groups count down by
// string: 20 hammer-on, 32 pull-off, 75 slide up and 49 slide down, each minus the string.
std::vector<Delivered> noteOns (const std::vector<Delivered>& log)
{
    std::vector<Delivered> result;
    for (const auto& d : log)
        if (d.type == ZnCtrlMsg::noteOn)
            result.push_back (d);
    return result;
}
} // namespace

TEST_F (CtrlModuleTest, HammerOnChainWalksBackOnRelease)
{
    set (16, 1);   // fret sound
    on (24);
    on (29);       // "HP", saved "Sus"
    auto message = on (43);
    EXPECT_EQ (message.ext.string, 0);
    EXPECT_EQ (message.ext.fret, 3);
    EXPECT_EQ (message.ext.articulation, 79);
    // Once these 800 frames close the chord window, the next key moves the sounding note instead
    // of joining its chord.
    instrument->run (50 * 16);
    EXPECT_FALSE (module->chordWindowOpen);
    take();

    on (45);
    auto log = take();
    const auto* hammer = find (log, ZnCtrlMsg::noteOn, 20);
    ASSERT_NE (hammer, nullptr);
    // Key 45 could be open string 1, but legato keeps it on the string of key 43, at fret 45 - 40
    // = 5.
    EXPECT_EQ (hammer->ext.playFret, 5);
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 79), nullptr);

    on (47);
    log = take();
    hammer = find (log, ZnCtrlMsg::noteOn, 20);
    ASSERT_NE (hammer, nullptr);
    EXPECT_EQ (hammer->ext.playFret, 7);

    off (47);
    log = take();
    const auto* pull = find (log, ZnCtrlMsg::noteOn, 32);
    ASSERT_NE (pull, nullptr);
    // Keys 43 and 45 are both still held. The chain returns to the newer of them, so the pull-off
    // lands on fret 5 and not on 3.
    EXPECT_EQ (pull->ext.playFret, 5);
    EXPECT_EQ (module->lastNote.playFret, 5);

    off (45);
    const auto back = noteOns (take());
    ASSERT_EQ (back.size(), 1u);
    // The first note of the chain comes back with its plain group 79, not with a pull-off.
    EXPECT_EQ (back[0].ext.articulation, 79);
    EXPECT_EQ (back[0].ext.playFret, 3);

    off (43);
    // The last release also ends the "HP" mode and brings back the saved 83.
    EXPECT_EQ (articulation(), 83);
    EXPECT_TRUE (noteOns (take()).empty());
    const int releasedAt = instrument->frame;
    instrument->run (60 * 16);
    log = take();
    const auto* fretNoise = find (log, ZnCtrlMsg::noteOn, 13);
    ASSERT_NE (fretNoise, nullptr);
    // The fret noise is due exactly 800 frames after the release. The run of 960 frames reaches
    // past that point, and the check before it shows that nothing sounds early.
    EXPECT_EQ (fretNoise->frame, releasedAt + 50 * 16);
    EXPECT_TRUE (module->soundingNotes.isEmpty());
    for (const auto& list : module->stringNotes)
        EXPECT_TRUE (list.isEmpty());
}

TEST_F (CtrlModuleTest, ReleasingTheNewerKeyOfASustainChainOnlyDropsIt)
{
    on (101, 10);
    on (50);
    on (52);
    EXPECT_EQ (module->stringNotes[1].size(), 2);
    take();
    off (52);
    EXPECT_TRUE (noteOns (take()).empty());
    // Key 50 stays in the chain while it is held, although it is not struck again and nothing
    // sounds any more.
    EXPECT_EQ (module->stringNotes[1].size(), 1);
    EXPECT_TRUE (module->soundingNotes.isEmpty());
    off (50);
    EXPECT_TRUE (module->stringNotes[1].isEmpty());
}

// Automatic legato: two overlapping keys on one string make a legato note
// ("LS" a slide, "HP" a hammer-on or pull-off). Releasing the older key while
// the newer one is held only drops it from the chain: nothing is delivered,
// no release and no noise, and the legato note sounds on.
TEST_F (CtrlModuleTest, ReleasingTheOlderKeyUnderALegatoNoteSendsNothing)
{
    struct Case { const char* name; float autoLegato; int older, newer, group; };
    const Case cases[] = {
        { "LS up", 2, 47, 49, 75 - 1 },
        { "LS down", 2, 49, 47, 49 - 1 },
        { "HP up", 1, 47, 49, 20 - 1 },
        { "HP down", 1, 49, 47, 32 - 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set (315, c.autoLegato);
        set (325, 1);   // the plug-in's capo logic
        set (16, 1);    // fret sound
        rebuild();
        on (c.older);
        // This outlasts the chord window, so the newer key makes a legato move and not a chord.
        instrument->run (100 * 16);
        on (c.newer);
        instrument->run (100 * 16);
        auto log = take();
        ASSERT_NE (find (log, ZnCtrlMsg::noteOn, c.group), nullptr);
        ASSERT_EQ (module->stringNotes[1].size(), 2);

        off (c.older);
        instrument->run (100 * 16);
        log = take();
        // The streamed text is evaluated only if the check fails, so log[0] is not read from an
        // empty log.
        EXPECT_TRUE (log.empty()) << log.size() << " messages, the first of group " << log[0].ext.articulation;
        ASSERT_EQ (module->soundingNotes.size(), 1);
        EXPECT_EQ (module->soundingNotes[0].articulation, c.group);
        EXPECT_EQ (module->stringNotes[1].size(), 1);
    }

    // "LS" follows the slide with the hand: after 46 slid to 49 the position
    // is fret 3, where key 47 lies on string 0 (fret 7) and key 49 on string
    // 1 (fret 4). No legato joins them, and releasing 47 is a plain note's
    // release, its finger noise 10 ms later included.
    set (315, 2);
    rebuild();
    on (46);
    on (49);
    off (46);
    off (49);
    EXPECT_EQ (position(), 3);
    on (47);
    on (49);
    take();
    EXPECT_EQ (module->stringNotes[0].size(), 1);
    EXPECT_EQ (module->stringNotes[1].size(), 1);
    off (47);
    // 320 frames cover the finger noise after 10 ms but stop short of the 800 frames that a fret
    // noise waits.
    instrument->run (20 * 16);
    const auto log = take();
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 79), nullptr);
    const auto* finger = find (log, ZnCtrlMsg::noteOn, 43);
    EXPECT_NE (finger, nullptr);
}

// Adds a chord with a known shape to the fixture. playChord() leaves all three keys held and the
// log drained, so whatever a test drains next was caused by its own key.
class ChordLegatoTest : public CtrlModuleTest
{
protected:
    /** "LS" chord 43, 48, 53 (frets 3 on strings 0..2), window closed. */
    void playChord()
    {
        on (28);
        on (43);
        on (48);
        on (53);
        instrument->run (50 * 16);
        // A failed ASSERT leaves only this helper and the calling test runs on, so its later
        // checks may then fail as well.
        ASSERT_FALSE (module->chordWindowOpen);
        ASSERT_EQ (module->chordNotes.size(), 3);
        EXPECT_EQ (module->chordPitchMin, 43);
        EXPECT_EQ (module->chordPitchMax, 53);
        EXPECT_EQ (module->chordFretMin, 3);
        EXPECT_EQ (module->chordFretMax, 3);
        take();
    }
};

TEST_F (ChordLegatoTest, ShortMoveSlidesEveryNote)
{
    playChord();
    // 55 is 2 above the highest note 53, so every note moves up two frets, from 3 to 5. The key
    // only steers the move and starts no note of its own.
    const auto message = on (55);
    EXPECT_EQ (message.type, ZnCtrlMsg::fresh);
    const auto moved = noteOns (take());
    ASSERT_EQ (moved.size(), 3u);
    for (const auto& d : moved)
    {
        EXPECT_EQ (d.ext.playFret, 5);
        EXPECT_EQ (d.ext.articulation, 75 - d.ext.string);
        EXPECT_EQ (d.ext.playedNote, 55);
    }
    // The range moves with the chord and is now 45 to 55. The keys that follow are measured
    // against it and not against the chord first played.
    EXPECT_EQ (module->chordPitchMax, 55);
    EXPECT_EQ (module->chordFretMin, 5);

    on (50);   // inside the chord's range: nothing
    EXPECT_TRUE (take().empty());

    on (51);   // down by 4 from 45... inside again
    EXPECT_TRUE (take().empty());
    on (44);   // 1 below the lowest: legato slide down
    const auto down = noteOns (take());
    ASSERT_EQ (down.size(), 3u);
    for (const auto& d : down)
    {
        EXPECT_EQ (d.ext.playFret, 4);
        EXPECT_EQ (d.ext.articulation, 49 - d.ext.string);
    }
}

TEST_F (ChordLegatoTest, LongMoveSlidesKeyByKey)
{
    playChord();
    // A distance of 5 is too long for one legato slide. Nothing is delivered at once, and the
    // clock then carries the chord from 54 to 58.
    on (58, 127);
    EXPECT_TRUE (take().empty());
    // The reference shows the module's live slide state, so the same name can be read again after
    // the clock has run.
    const auto& slide = module->getKeySlide();
    ASSERT_TRUE (slide.isOn);
    EXPECT_EQ (slide.slidePosition, 54);
    EXPECT_EQ (slide.slideTarget, 58);
    EXPECT_EQ (slide.stepLength, 16);
    // -1 stands for no single string: the slide carries the whole chord.
    EXPECT_EQ (slide.slideString, -1);

    instrument->run (200 * 16);
    EXPECT_FALSE (slide.isOn);
    EXPECT_EQ (module->chordPitchMax, 58);
    EXPECT_EQ (module->chordFretMax, 8);
    // All three notes must arrive together: fret 3 plus the distance of 5 is fret 8.
    int fretEight = 0;
    for (const auto& n : module->soundingNotes)
        fretEight += n.playFret == 8 ? 1 : 0;
    EXPECT_EQ (fretEight, 3);
}

TEST_F (ChordLegatoTest, MovesPastTheNeckAreRefused)
{
    for (const bool has22 : { true, false })
    {
        rebuild (has22);
        on (29);
        on (100, 10);
        on (60);   // string 0, fret 20
        instrument->run (50 * 16);
        take();
        // A refused move must leave the note at fret 20, since the next key is measured from
        // there.
        on (63);   // fret 23: refused
        EXPECT_TRUE (take().empty());
        on (62);   // fret 22
        // Fret 22 exists only on the longer neck, so the same key slides nothing on the shorter
        // one.
        EXPECT_EQ (noteOns (take()).size(), has22 ? 1u : 0u);
    }
}

TEST_F (ChordLegatoTest, OpenStringChordInLsPlaysPlainNotes)
{
    on (28);
    on (45);   // string 1 open
    instrument->run (50 * 16);
    take();
    // An open string cannot be slid, so the key plays a note of its own and not group 74, the
    // upward slide on string 1.
    const auto message = on (47);
    EXPECT_EQ (message.type, ZnCtrlMsg::noteOn);
    EXPECT_NE (message.ext.articulation, 75 - 1);
}

TEST_F (CtrlModuleTest, ReleaseVelocityServesOnlyTheNoises)
{
    for (const bool autoOff : { false, true })
    {
        set (344, autoOff ? 1.0f : 0.0f);
        set (16, 1);
        rebuild();
        on (101, 10);
        on (50, 100);
        take();
        off (50, 10);
        auto log = take();
        const auto* release = find (log, ZnCtrlMsg::noteOff, 78);
        ASSERT_NE (release, nullptr);
        // The note-off carries the velocity of the strike, 100, although the key was released at
        // 10.
        EXPECT_EQ (release->ext.velocity, 100);
        instrument->run (60 * 16);
        log = take();
        const auto* finger = find (log, ZnCtrlMsg::noteOn, 42);
        ASSERT_NE (finger, nullptr);
        // With parameter 344 on, the noises take the strike velocity too. Otherwise they follow
        // the release velocity of 10.
        EXPECT_EQ (finger->ext.velocity, autoOff ? 100 : 10);
        const auto* fret = find (log, ZnCtrlMsg::noteOn, 13);
        ASSERT_NE (fret, nullptr);
        EXPECT_EQ (fret->ext.velocity, autoOff ? 100 : 10);
    }
    set (344, 0);
}

TEST_F (CtrlModuleTest, NoteOffWithVelocityZeroNoteOn)
{
    on (101, 10);
    on (50);
    take();
    // By MIDI convention a note-on with velocity 0 is a release, so it must free the note just as
    // off() does.
    midi (0x90, 50, 0);
    EXPECT_NE (find (take(), ZnCtrlMsg::noteOff, 78), nullptr);
    EXPECT_TRUE (module->soundingNotes.isEmpty());
}

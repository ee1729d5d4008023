// String and fret choice, group choice, the push with its legato and
// companions, natural harmonics and low notes.

#include "CtrlModuleFixture.h"

// The expected places rest on open notes 40, 45, 50 and 55 for strings 0 to 3: key 57 on string 2
// is fret 7, key 77 on string 3 is fret 22. Parameter 325 selects the logic that picks among the
// strings able to hold a key.
TEST_F (CtrlModuleTest, AutomaticStringChoiceByLogic)
{
    struct Case { int logic; int key; int string; int fret; };
    const Case cases[] = { { 1, 45, 1, 0 }, { 1, 44, 0, 4 }, { 1, 59, 3, 4 }, { 0, 57, 2, 7 },
                           { 0, 59, 3, 4 }, { 0, 44, 0, 4 }, { 0, 51, 1, 6 }, { 0, 77, 3, 22 } };
    for (const auto& c : cases)
    {
        set (325, (float) c.logic);
        // Without the rebuild the previous key would still be sounding, and the position it left
        // could sway the next choice.
        rebuild();
        const auto message = on (c.key);
        EXPECT_EQ (message.type, ZnCtrlMsg::noteOn) << c.key;
        EXPECT_EQ (message.ext.string, c.string) << "logic " << c.logic << " key " << c.key;
        EXPECT_EQ (message.ext.fret, c.fret) << "logic " << c.logic << " key " << c.key;
        // Sustain groups count down by string, from 79 on string 0 to 76 on string 3; later tests
        // look for 76, 77 and 78 on that basis.
        EXPECT_EQ (message.ext.articulation, 79 - c.string);
        EXPECT_TRUE (message.ext.showOnFretboard);
    }
    set (325, 0);
}

TEST_F (CtrlModuleTest, WindowFollowsNotesOutsideIt)
{
    // Key 70 is fret 15 on string 3 (55 + 15). With nine frets above the position, the window must
    // move to 15 - 9 = 6, which also lifts its low note to 40 + 6 = 46. Key 41 then needs fret 1
    // on string 0, so the position drops to 1.
    on (70);   // above the window's high note 64
    EXPECT_EQ (position(), 6);
    EXPECT_EQ (module->windowHighNote.load(), 70);
    on (41);   // below the window's low note 46
    EXPECT_EQ (position(), 1);
}

TEST_F (CtrlModuleTest, OpenStringsFirst)
{
    set (312, 1);
    set (346, 1);   // string 1 takes part
    on (34);
    // Position 7 is where string 0 holds this key, 40 + 7.
    on (47);        // position 7
    EXPECT_EQ (position(), 7);
    auto message = on (45);
    EXPECT_EQ (message.ext.string, 1);
    EXPECT_EQ (message.ext.fret, 0);

    off (45);
    // With string 1 no longer offered as an open string, the same key lands on string 0 at 40 + 5,
    // and the position comes down from 7 to reach it.
    set (346, 0);
    message = on (45);
    EXPECT_EQ (message.ext.string, 0);
    EXPECT_EQ (message.ext.fret, 5);
    EXPECT_EQ (position(), 5);
}

// The played fret is the chosen fret minus 2, but not below 1, and the shift carries what the
// clamp cut off. Fret 1 would become -1, so fret 1 is played with shift -2; fret 5 becomes 3 with
// no shift. In each row note plus shift is 40 plus the chosen fret, for example 43 - 2 = 41.
TEST_F (CtrlModuleTest, DetunedStringChangesFretAndShift)
{
    set (308, -2);
    struct Case { int fret; int playedFret; int shift; int note; };
    const Case cases[] = { { 1, 1, -2, 43 }, { 2, 1, -1, 43 }, { 5, 3, 0, 45 } };
    for (const auto& c : cases)
    {
        const auto message = editor (ZnCtrlMsg::noteOn, 0, c.fret);
        EXPECT_EQ (message.ext.fret, c.playedFret) << c.fret;
        EXPECT_EQ (message.ext.pitchShift, c.shift) << c.fret;
        EXPECT_EQ (message.ext.note, c.note) << c.fret;
        EXPECT_EQ (message.ext.playFret, c.fret);
        editor (ZnCtrlMsg::noteOff, 0, c.fret);
    }
}

// Velocities 63 and 64 sit on either side of the split for keys 26 and 31, while key 24 changes
// group at 127. Key 101 puts each note on string 1, so the groups in the table are that string's.
TEST_F (CtrlModuleTest, GroupChoiceByArticulationAndVelocity)
{
    struct Case { int key; int velocity; int group; int note; };
    const Case cases[] = {
        { 24, 100, 78, 50 }, { 24, 127, 35, 50 }, { 25, 100, -2, 0 },   // NH: no string-1 harmonic at 50
        { 26, 64, 27, 50 }, { 26, 63, 7, 50 }, { 31, 64, 58, 50 }, { 31, 63, 66, 0 },
    };
    for (const auto& c : cases)
    {
        rebuild();
        on (c.key);
        on (101, 10);
        const auto message = on (50, c.velocity);
        // A group of -2 marks a row without a playable result, so the key is pressed but nothing
        // is compared.
        if (c.group == -2)
            continue;
        EXPECT_EQ (message.ext.articulation, c.group) << c.key << "/" << c.velocity;
        EXPECT_EQ (message.ext.note, c.note) << c.key << "/" << c.velocity;
    }

    // Sus&PM and SIO on strings 2 and 3.
    rebuild();
    // Pressing key 26 after 24 combines the two. Velocity 64 gives the sustain of string 3 (79 - 3
    // = 76) and 63 its palm mute, 25, two below string 1's 27 in the table above.
    on (24);
    on (26);
    on (103, 10);
    EXPECT_EQ (on (60, 64).ext.articulation, 76);
    EXPECT_EQ (on (62, 63).ext.articulation, 25);
    rebuild();
    on (27);
    on (102, 10);
    EXPECT_EQ (on (51).ext.articulation, 77);   // fret 1: plain sustain
    EXPECT_EQ (on (53).ext.articulation, 55);   // fret 3: slide in
}

// Harmonic keys are looked up by their distance from 52, the octave of the low string: key 53 is
// index 1, and 51 would be -1 and is refused. Index 1 is the harmonic at 52 raised by a shift of
// 1, and a shifted harmonic stays off the fretboard.
TEST_F (CtrlModuleTest, KeyboardHarmonics)
{
    on (25);
    const auto message = on (53);
    EXPECT_EQ (message.type, ZnCtrlMsg::noteOn);
    EXPECT_EQ (message.ext.string, 0);
    EXPECT_EQ (message.ext.fret, 12);
    EXPECT_EQ (message.ext.pitchShift, 1);
    EXPECT_EQ (message.ext.note, 52);
    EXPECT_EQ (message.ext.articulation, 24);
    EXPECT_FALSE (message.ext.showOnFretboard);
    EXPECT_TRUE (message.ext.sendToMidiOut);
    EXPECT_EQ (module->harmonicNotes.size(), 1);
    // The last note is the harmonic that sounds, 52, not the key pressed, 53.
    EXPECT_EQ (module->lastNote.note, 52);

    const auto shown = on (57);   // index 5: string 1 fret 12, no shift
    EXPECT_TRUE (shown.ext.showOnFretboard);
    EXPECT_EQ (shown.ext.articulation, 23);

    EXPECT_EQ (on (51).type, ZnCtrlMsg::fresh);   // below the octave harmonic of the low string
    take();
    // The release is given by the key, 53, although note 52 sounds. Key 57 is still held, so one
    // harmonic remains.
    off (53);
    ASSERT_NE (find (take(), ZnCtrlMsg::noteOff, 24), nullptr);
    EXPECT_EQ (module->harmonicNotes.size(), 1);
}

// Detuning by two adds 2 to the index: key 78 gives 78 - 52 + 2 = 28, one past the last entry, and
// key 77 gives 27. The refused key must leave neither a stored harmonic nor a message behind.
TEST_F (CtrlModuleTest, KeyboardHarmonicPastTheTableIsIgnored)
{
    set (310, -2);   // string 2 two semitones down: key 78 would read index 28
    on (25);
    EXPECT_EQ (on (78).type, ZnCtrlMsg::fresh);
    EXPECT_TRUE (module->harmonicNotes.isEmpty());
    EXPECT_TRUE (instrument->log.empty());
    EXPECT_EQ (on (77).type, ZnCtrlMsg::noteOn);   // index 27 stays playable
}

// Only frets with a harmonic are accepted, and one may be played at another place of equal pitch:
// string 0 fret 5 (40 + 24 = 64) is taken from string 1 fret 7 (45 + 19 = 64).
TEST_F (CtrlModuleTest, EditorHarmonics)
{
    on (25);
    struct Case { int string; int fret; bool accepted; int mappedString; int mappedFret; int note; };
    const Case cases[] = { { 3, 9, false, 0, 0, 0 }, { 2, 3, false, 0, 0, 0 }, { 0, 4, false, 0, 0, 0 },
                           { 0, 3, true, 0, 3, 71 }, { 0, 5, true, 1, 7, 64 }, { 3, 5, true, 3, 5, 79 },
                           { 2, 12, true, 2, 12, 62 } };
    for (const auto& c : cases)
    {
        const auto message = editor (ZnCtrlMsg::noteOn, c.string, c.fret);
        EXPECT_EQ (message.type == ZnCtrlMsg::noteOn, c.accepted) << c.string << "/" << c.fret;
        if (! c.accepted)
            continue;
        EXPECT_EQ (message.ext.string, c.mappedString);
        EXPECT_EQ (message.ext.fret, c.mappedFret);
        EXPECT_EQ (message.ext.note, c.note);
        // The chosen place is kept beside the mapped one, because the release names the place the
        // user chose.
        EXPECT_EQ (message.ext.playString, c.string);
        EXPECT_EQ (message.ext.playFret, c.fret);
        EXPECT_EQ (message.ext.articulation, 24 - c.mappedString);
        EXPECT_TRUE (message.ext.showOnFretboard);
    }
    // This finds the harmonic that was mapped to string 1 fret 7. Four rows were accepted, so
    // three are left.
    editor (ZnCtrlMsg::noteOff, 0, 5);
    EXPECT_EQ (module->harmonicNotes.size(), 3);
}

// Legato applies when a second note follows on the same string, here string 1. The slide rows keep
// the first note's velocity, 90, while the hammer-on and pull-off rows take the new one, 110. In
// keyboard mode the first note is neither released nor replaced, so two notes sound.
TEST_F (CtrlModuleTest, AutomaticLegato)
{
    struct Case { int autoLegato; int playMode; int secondKey; int group; int velocity; bool oldReleased; };
    const Case cases[] = {
        { 2, 0, 52, 74, 90, true },    // LS up
        { 2, 0, 48, 48, 90, true },    // LS down
        { 1, 0, 52, 19, 110, true },   // HP up
        { 1, 0, 48, 31, 110, true },   // HP down
        { 0, 0, 52, 78, 110, true },   // off: plain replacement
        { 2, 1, 52, 78, 110, false },  // keyboard mode: both sound
    };
    for (const auto& c : cases)
    {
        set (315, (float) c.autoLegato);
        set (314, (float) c.playMode);
        rebuild();
        on (101, 10);
        on (50, 90);
        take();
        const auto message = on (c.secondKey, 110);
        const auto log = take();
        EXPECT_EQ (message.ext.articulation, c.group) << c.autoLegato << "/" << c.playMode << "/" << c.secondKey;
        EXPECT_EQ (message.ext.velocity, c.velocity) << c.autoLegato << "/" << c.secondKey;
        EXPECT_EQ (find (log, ZnCtrlMsg::noteOff, 78) != nullptr, c.oldReleased);
        EXPECT_EQ (module->soundingNotes.size(), c.oldReleased ? 1 : 2);
    }
    set (315, 0);
    set (314, 0);
}

TEST_F (CtrlModuleTest, ShortStartTimeDelaysHammerOns)
{
    set (315, 1);
    set (326, 35);
    on (101, 10);
    on (50);
    take();
    const auto message = on (52);
    EXPECT_EQ (message.type, ZnCtrlMsg::fresh);   // the push scheduled it
    EXPECT_TRUE (take().empty());                  // the old note's release waits too
    // The hammer-on is due at frame 240, so the run needs 241 frames to include it. The old note
    // must be released on that same frame, or the two would overlap or leave a gap.
    instrument->run (15 * 16 + 1);
    const auto log = take();
    const auto* hammer = find (log, ZnCtrlMsg::noteOn, 19);
    ASSERT_NE (hammer, nullptr);
    EXPECT_EQ (hammer->frame, 15 * 16);
    const auto* release = find (log, ZnCtrlMsg::noteOff, 78);
    ASSERT_NE (release, nullptr);
    EXPECT_EQ (release->frame, 15 * 16);
}

// Repeating one place cycles through its own fret, the one below and the one above, each shifted
// back to the same pitch: 44 + 1 and 46 - 1 are both 45.
TEST_F (CtrlModuleTest, CyclePlusRotatesNeighbourFrets)
{
    set (323, 1);
    struct Expected { int fret; int note; int shift; };
    const Expected expected[] = { { 5, 45, 0 }, { 4, 44, 1 }, { 6, 46, -1 }, { 5, 45, 0 } };
    for (const auto& e : expected)
    {
        const auto message = editor (ZnCtrlMsg::noteOn, 0, 5);
        EXPECT_EQ (message.ext.fret, e.fret);
        EXPECT_EQ (message.ext.note, e.note);
        EXPECT_EQ (message.ext.pitchShift, e.shift);
        EXPECT_EQ (message.ext.note + message.ext.pitchShift, 45);
        // The release names fret 5 even when fret 4 or 6 sounds, and must still empty the list.
        editor (ZnCtrlMsg::noteOff, 0, 5);
        EXPECT_TRUE (module->soundingNotes.isEmpty());
    }
    // At the low edge the rotation alternates with the fret above.
    const auto first = editor (ZnCtrlMsg::noteOn, 1, 1);
    editor (ZnCtrlMsg::noteOff, 1, 1);
    // Fret 0 is left out of the rotation, so fret 1 is followed by fret 2 with a shift of -1.
    const auto second = editor (ZnCtrlMsg::noteOn, 1, 1);
    EXPECT_EQ (first.ext.fret, 1);
    EXPECT_EQ (second.ext.fret, 2);
    EXPECT_EQ (second.ext.pitchShift, -1);
}

TEST_F (CtrlModuleTest, FretNoiseBuzzAndAccentCompanions)
{
    set (16, 1);   // fret sound
    set (10, 1);   // buzz toggle
    set (9, 50);   // buzz when the digit is below 5
    set (8, 1);    // accent toggle
    set (7, 100);  // accent whenever the velocity is above 63

    // The first draw is read ahead and the generator reset, so the note meets the same number and
    // the expected buzz is known. A further draw before the note's own would break this
    // prediction.
    ZnUtility::resetRandom();
    const bool buzzExpected = ZnUtility::nextRandom() % 10 < 5;
    ZnUtility::resetRandom();

    on (101, 10);
    const auto message = on (50, 100);
    const auto log = take();
    const auto* fretNoise = find (log, ZnCtrlMsg::noteOn, 11);
    ASSERT_NE (fretNoise, nullptr);
    EXPECT_FALSE (fretNoise->ext.showOnFretboard);
    EXPECT_EQ (find (log, ZnCtrlMsg::noteOn, 2) != nullptr, buzzExpected);
    EXPECT_EQ (message.ext.buzzOn, buzzExpected);
    const auto* accent = find (log, ZnCtrlMsg::noteOn, 64);
    ASSERT_NE (accent, nullptr);
    EXPECT_EQ (accent->ext.note, 0);

    set (10, 0);
    on (55, 60);   // same string, quiet: no accent
    EXPECT_EQ (find (take(), ZnCtrlMsg::noteOn, 64), nullptr);

    on (50, 100);
    take();
    on (26);
    set (10, 1);
    // At 100 any digit from 0 to 9 passes, so the missing buzz is due to the palm mute and not to
    // chance.
    set (9, 100);
    on (52, 100);
    const auto muted = take();
    EXPECT_EQ (find (muted, ZnCtrlMsg::noteOn, 2), nullptr);
    EXPECT_EQ (find (muted, ZnCtrlMsg::noteOn, 64), nullptr);
    EXPECT_NE (find (muted, ZnCtrlMsg::noteOn, 11), nullptr);   // loud palm mute keeps its fret noise
}

// Keys that end up below 40 use groups one above string 0's: 80 against 79, and 37 against 36 at
// velocity 127. A capo of 2 lifts key 38 to note 40, which brings it back to group 79.
TEST_F (CtrlModuleTest, LowNotes)
{
    struct Case { int capo; int key; int velocity; int group; };
    const Case cases[] = { { 0, 38, 100, 80 }, { 0, 38, 127, 37 }, { 2, 38, 100, 79 }, { 2, 39, 127, 36 } };
    for (const auto& c : cases)
    {
        rebuild();
        set (18, (float) c.capo);
        const auto message = on (c.key, c.velocity);
        EXPECT_EQ (message.type, ZnCtrlMsg::noteOn);
        EXPECT_EQ (message.ext.articulation, c.group) << c.capo << "/" << c.key;
        EXPECT_EQ (message.ext.note, c.key + c.capo);
        EXPECT_EQ (message.ext.string, -1);
        EXPECT_EQ (module->lowNotes.size(), 1);
        take();
        // The release uses the key without the capo, though the sounding note includes it.
        off (c.key);
        ASSERT_NE (find (take(), ZnCtrlMsg::noteOff, c.group), nullptr);
        EXPECT_TRUE (module->lowNotes.isEmpty());
    }
    set (18, 0);
}

// Pitch bend and modulation are decided separately: a note above another sounding string loses
// only the bend, while one outside the modulated set loses both.
TEST_F (CtrlModuleTest, PolyBenderRule)
{
    on (101, 10);
    const auto first = on (50);   // sustain is in the pitch-modulated set
    EXPECT_TRUE (first.ext.followsPitchBend);
    EXPECT_TRUE (first.ext.followsModulation);
    on (103, 10);
    const auto above = on (60);   // string 1 sounds lower: no bend without the poly bender
    EXPECT_FALSE (above.ext.followsPitchBend);
    EXPECT_TRUE (above.ext.followsModulation);
    on (102, 10);
    const auto open = on (50);    // open string
    EXPECT_FALSE (open.ext.followsPitchBend);
    // String 1 still sounds below key 62, so this bend comes from the poly bender alone.
    set (317, 1);
    const auto poly = on (62);
    EXPECT_TRUE (poly.ext.followsPitchBend);
    on (26);
    const auto muted = on (64, 100);   // palm mute: outside the set
    EXPECT_FALSE (muted.ext.followsPitchBend);
    EXPECT_FALSE (muted.ext.followsModulation);
}

TEST_F (CtrlModuleTest, RiffRecordCaptureSetsTheDiceKey)
{
    FakeRiffbox riff;
    module->attachRiffPlayer (&riff);
    on (45);
    EXPECT_EQ (riff.getDiceScaleId(), ZnRiffbox::initialScalePreset);   // panel closed: nothing
    riff.dicePanelOpen = true;
    riff.diceRecord = true;
    on (52);
    EXPECT_EQ (riff.getDiceScaleId(), 121);
    // Key and flags are pitch classes: the held 45 gives 45 % 12 = 9, and 52 gives bit 4. The key
    // is also passed on as parameter 36.
    EXPECT_EQ (riff.getDiceKey(), 9);
    EXPECT_TRUE (riff.getDiceScaleFlags() & (1u << 9));
    EXPECT_TRUE (riff.getDiceScaleFlags() & (1u << 4));
    EXPECT_FALSE (riff.getDiceScaleFlags() & 1u);
    EXPECT_EQ (api.sets.back().first, 36);
    EXPECT_EQ (api.sets.back().second, 9.0f);
    EXPECT_TRUE (controller.raised (ZnPluginController::diceKeyChanged));

    module->checkAndUpdateRiff();
    EXPECT_EQ (riff.drains, 1);
}

// A fret past the window moves the position just far enough: 17 - 9 = 8. A fret below it becomes
// the position itself.
TEST_F (CtrlModuleTest, PositionFollowsTheHand)
{
    on (101, 100);
    on (62);   // fret 17, past the window's top fret 9
    EXPECT_EQ (position(), 8);
    on (47);   // fret 2, below the position
    EXPECT_EQ (position(), 2);
    // Forced to string 3, fret 15 gives 15 - 9 + 1 = 7, where the automatic choice earlier stops
    // at 6.
    on (103, 100);
    on (70);   // string 3, fret 15: one fret more on the top string
    EXPECT_EQ (position(), 7);

    rebuild();
    on (29);
    editor (ZnCtrlMsg::noteOn, 1, 5);
    // Fret 5 lies inside the window and leaves position 0; fret 12 needs 12 - 9 = 3.
    editor (ZnCtrlMsg::noteOn, 1, 12);   // "HP": only past the window's top
    EXPECT_EQ (position(), 3);
    on (28);
    // Sliding from fret 12 to 14 carries the position along by 2, from 3 to 5.
    editor (ZnCtrlMsg::noteOn, 1, 14);   // "LS": by the fret distance
    EXPECT_EQ (position(), 5);
    editor (ZnCtrlMsg::noteOn, 1, 13, 60);   // quiet: the position stays
    EXPECT_EQ (position(), 5);
}

// With the pedal down a released note rings on, so the next note on its string must end it. The
// cut names the old note by its fret, 5, and by string 1's sustain group, 78.
TEST_F (CtrlModuleTest, HoldPedalCutsTheLastReleasedNoteOnItsString)
{
    set (313, 1);
    editor (ZnCtrlMsg::noteOn, 1, 5);
    editor (ZnCtrlMsg::noteOff, 1, 5);
    take();
    editor (ZnCtrlMsg::noteOn, 1, 7);
    const auto log = take();
    const auto* cut = find (log, ZnCtrlMsg::groupRelease, 78);
    ASSERT_NE (cut, nullptr);
    EXPECT_EQ (cut->ext.playFret, 5);

    editor (ZnCtrlMsg::noteOff, 1, 7);
    take();
    editor (ZnCtrlMsg::noteOn, 2, 7);   // another string: nothing cut
    EXPECT_EQ (find (take(), ZnCtrlMsg::groupRelease, 78), nullptr);
    set (313, 0);
}

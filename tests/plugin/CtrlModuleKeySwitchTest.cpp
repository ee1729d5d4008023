// Key switches, effect keys, toggles, MIDI guitar mode and the controller map.

#include "CtrlModuleFixture.h"

// Sends key and controller events to a module and checks three results: the message that on()
// hands back, the deliveries that take() drains from the instrument, and the state left in the
// module and params. A key switch that starts no note of its own turns its message into fresh,
// while one that plays something becomes a noteOn whose articulation field holds a group number.
// The expected frets rest on strings tuned in fourths from 40, so string 1 opens at 45 and string
// 2 at 50. Where a check counts or indexes log entries, take() first drains what the preparing
// presses delivered.
TEST_F (CtrlModuleTest, ConstructionState)
{
    EXPECT_EQ (articulation(), 83);
    EXPECT_EQ (position(), 0);
    EXPECT_EQ (params.forcedString.load(), -1);
    EXPECT_EQ (module->windowLowNote.load(), 40);
    EXPECT_EQ (module->windowTopFret.load(), 9);
    // The window covers four strings up to fret 9. String 0 opens at 40, the low end, and string 3
    // opens at 55, so the high end is 55 + 9 = 64.
    EXPECT_EQ (module->windowHighNote.load(), 64);
    EXPECT_EQ (module->lastNote.note, -1);
    EXPECT_EQ (params.controlModule, module.get());
    EXPECT_EQ (instrument->controlModule, module.get());
    EXPECT_TRUE (controller.raised (ZnPluginController::articulationChanged));
}

TEST_F (CtrlModuleTest, ArticulationKeysSelectArticulations)
{
    struct Case { int key; int expected; };
    const Case cases[] = { { 24, 83 }, { 25, 84 }, { 26, 85 }, { 27, 87 }, { 28, 88 }, { 29, 89 },
                           { 30, 83 }, { 31, 90 } };
    for (const auto& c : cases)
    {
        // The loop never releases its keys, so each case needs a fresh module. A key still held
        // could combine with the next one, as 24 and 26 do to give 86.
        rebuild();
        const auto message = on (c.key);
        EXPECT_EQ (articulation(), c.expected) << "key " << c.key;
        EXPECT_EQ (message.type, ZnCtrlMsg::fresh) << "key " << c.key;
        EXPECT_TRUE (instrument->log.empty()) << "key " << c.key;
    }
}

TEST_F (CtrlModuleTest, SustainAndPalmMuteKeysTogetherGiveSusPm)
{
    on (24);
    on (26);
    EXPECT_EQ (articulation(), 86);
    off (24);
    // Releasing either key of the pair clears the held key, although the other one is still down.
    EXPECT_EQ (module->heldArticulationKey, -1);

    rebuild();
    on (26);
    on (24);
    EXPECT_EQ (articulation(), 86);
    off (26);
    EXPECT_EQ (module->heldArticulationKey, -1);
    // With the held key cleared by the release of 26, key 24 no longer finds a partner and selects
    // plain 83 instead of 86.
    on (24);
    EXPECT_EQ (articulation(), 83);
}

TEST_F (CtrlModuleTest, SlideInKeyMovesThePositionUp)
{
    on (27);
    EXPECT_EQ (articulation(), 87);
    EXPECT_EQ (position(), 2);

    set (18, 4);   // capo 4: the position is never below the capo
    rebuild();
    set (18, 4);
    on (27);
    // The move to position 2 seen above would end below capo 4, so the capo itself is the result.
    EXPECT_EQ (position(), 4);
}

TEST_F (CtrlModuleTest, AutoLegatoKeyVelocityRule)
{
    // 63 and 64 are the two sides of the velocity split: the softer press writes 1 and the harder
    // one 2.
    on (99, 63);
    EXPECT_EQ (params.getParameter (315), 1.0f);
    on (99, 64);
    EXPECT_EQ (params.getParameter (315), 2.0f);
}

TEST_F (CtrlModuleTest, ToggleKeys)
{
    struct Case { int key; int id; };
    for (const Case c : { Case { 104, 312 }, Case { 105, 337 }, Case { 106, 336 }, Case { 107, 325 } })
    {
        on (c.key, 100);
        EXPECT_EQ (params.getParameter (c.id), 1.0f) << c.key;
        // 63 is the highest velocity on the soft side of the split that key 99 uses. It must write
        // 0 with no note-off in between.
        on (c.key, 63);
        EXPECT_EQ (params.getParameter (c.id), 0.0f) << c.key;
    }
}

TEST_F (CtrlModuleTest, EffectKeysPlayTheirGroupsWithoutFastRelease)
{
    // The last field marks the keys that silence everything first: for 94 to 97 a fastReleaseAll
    // must be delivered ahead of the effect's own note.
    struct Case { int key; int group; bool fastReleaseFirst; };
    const Case cases[] = { { 80, 15, false }, { 81, 16, false }, { 82, 14, false }, { 89, 44, false },
                           { 90, 45, false }, { 92, 60, false }, { 93, 61, false }, { 94, 51, true },
                           { 95, 50, true }, { 96, 53, true }, { 97, 52, true } };
    for (const auto& c : cases)
    {
        rebuild();
        const auto message = on (c.key, 77);
        const auto log = take();
        ASSERT_FALSE (log.empty());
        // Only the order in the log shows the silencing step, because the returned message
        // describes just the effect note.
        EXPECT_EQ (log.front().type == ZnCtrlMsg::fastReleaseAll, c.fastReleaseFirst) << c.key;
        EXPECT_EQ (message.type, ZnCtrlMsg::noteOn);
        EXPECT_EQ (message.ext.articulation, c.group) << c.key;
        // The group alone selects the sound. Note 0 is no played pitch, which fits the flags below
        // that keep it off the fretboard and the MIDI output.
        EXPECT_EQ (message.ext.note, 0);
        EXPECT_EQ (message.ext.velocity, 77);
        EXPECT_FALSE (message.ext.allowFastRelease);
        EXPECT_FALSE (message.ext.showOnFretboard);
        EXPECT_FALSE (message.ext.sendToMidiOut);
    }
}

TEST_F (CtrlModuleTest, EffectSlideKeyStopsSoundingNotesAndHasANoteOff)
{
    on (101);    // forced string 1
    on (50);     // string 1, fret 5
    take();
    on (95);
    auto log = take();
    ASSERT_GE (log.size(), 3u);
    EXPECT_EQ (log[0].type, ZnCtrlMsg::groupRelease);   // the sounding note, fast release
    // Plain notes use group 79 minus the string, so the note on string 1 is released through group
    // 78.
    EXPECT_EQ (log[0].ext.articulation, 78);
    EXPECT_EQ (log[1].type, ZnCtrlMsg::fastReleaseAll);
    EXPECT_EQ (log.back().ext.articulation, 50);
    EXPECT_TRUE (module->soundingNotes.isEmpty());

    // Key 96 was never pressed here, yet its note-off is delivered with its group 53: the release
    // goes by the key number, not by a record of held keys.
    off (96);
    log = take();
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].type, ZnCtrlMsg::noteOff);
    EXPECT_EQ (log[0].ext.articulation, 53);

    on (92);
    take();
    off (92);
    EXPECT_TRUE (take().empty());
}

TEST_F (CtrlModuleTest, StringSlapKeyUsesTheLastNotesString)
{
    auto message = on (91);
    // Groups count down from 65 by string. Without a last note the key falls back to 65, the group
    // of string 0, and string 2 gives 65 - 2 = 63.
    EXPECT_EQ (message.ext.articulation, 65);
    on (102);    // forced string 2
    on (55);
    message = on (91);
    EXPECT_EQ (message.ext.articulation, 63);
}

TEST_F (CtrlModuleTest, ReplayKeys)
{
    // A replay moves the last note by a fixed shape. One string up is 5 semitones, so two strings
    // and two frets up make 12 (45 to 57), one string and two frets up make 7 (45 to 52), and one
    // string down at the same fret makes -5 (60 to 55). On an edge string, where that shape has no
    // string to go to, the key uses another interval.
    struct Case { int forced; int key; int replayKey; int string; int fret; int note; int positionAfter; };
    const Case cases[] = {
        { 0, 45, 88, 2, 7, 57, 5 },   // octave: string 0 fret 5 -> string 2 fret 7
        { 2, 55, 88, 2, 5, 55, 0 },   // string 2: unchanged
        { 0, 45, 86, 1, 7, 52, 5 },   // fifth above
        { 3, 60, 86, 2, 5, 55, 0 },   // string 3: fourth below
        { 1, 50, 83, 0, 5, 45, 0 },   // fourth below
        { 0, 45, 83, 1, 7, 52, 0 },   // string 0: fifth above
        { 1, 50, 84, 1, 5, 50, 0 },   // unchanged
    };
    for (const auto& c : cases)
    {
        rebuild();
        // Velocity 10 forces the string with followPosition off, so a position that has changed
        // afterwards points to the replay key and not to the played note.
        on (100 + c.forced, 10);
        on (c.key);
        const auto message = on (c.replayKey, 90);
        EXPECT_EQ (message.type, ZnCtrlMsg::noteOn) << c.replayKey;
        EXPECT_EQ (message.ext.string, c.string) << c.replayKey;
        EXPECT_EQ (message.ext.fret, c.fret) << c.replayKey;
        EXPECT_EQ (message.ext.note, c.note) << c.replayKey;
        EXPECT_EQ (message.ext.articulation, 79 - c.string) << c.replayKey;
        // The note is stored under the replay key, which is how that key's note-off finds it
        // later.
        EXPECT_EQ (message.ext.playedNote, c.replayKey);
        EXPECT_EQ (message.ext.velocity, 90);
        EXPECT_EQ (position(), c.positionAfter) << c.replayKey;
    }

    rebuild();
    EXPECT_EQ (on (88).type, ZnCtrlMsg::fresh);   // no last note: nothing
    EXPECT_TRUE (instrument->log.empty());
}

TEST_F (CtrlModuleTest, ReplayedNoteIsReleasedByItsKey)
{
    on (100);
    on (45);
    on (88);
    take();
    off (88);
    const auto log = take();
    // 77 is 79 minus string 2, where the octave of key 45 landed.
    ASSERT_NE (find (log, ZnCtrlMsg::noteOff, 77), nullptr);
}

TEST_F (CtrlModuleTest, PositionSelection)
{
    set (18, 3);
    on (34);
    EXPECT_TRUE (params.positionSelectArmed.load());
    const auto message = on (40, 70);
    // Key 40 would choose position 0, but capo 3 is the lower limit.
    EXPECT_EQ (position(), 3);
    EXPECT_FALSE (params.positionSelectArmed.load());
    EXPECT_EQ (message.type, ZnCtrlMsg::noteOn);
    // The confirming sound is group 44, the one that effect key 89 plays, at the velocity of the
    // selecting key.
    EXPECT_EQ (message.ext.articulation, 44);
    EXPECT_EQ (message.ext.velocity, 70);
    take();
    off (40);   // the swallowed key's note-off does nothing
    EXPECT_TRUE (take().empty());
    EXPECT_EQ (module->swallowedKey, -1);

    on (34);
    EXPECT_EQ (on (60).type, ZnCtrlMsg::fresh);   // outside 40..53: ignored
    EXPECT_TRUE (params.positionSelectArmed.load());
    on (53);
    // The position is the key minus 40, so 53 gives 13.
    EXPECT_EQ (position(), 13);

    // With parameter 325 on, the accepted range reaches beyond 53: key 58 selects 58 - 40 = 18.
    set (325, 1);
    on (34);
    on (58);
    EXPECT_EQ (position(), 18);
}

TEST_F (CtrlModuleTest, ForcedStringKeys)
{
    on (102, 100);
    EXPECT_EQ (params.forcedString.load(), 2);
    // The velocity of a forced string key also decides followPosition: 100 turns it on, and 10
    // turns it off further down.
    EXPECT_TRUE (module->followPosition);
    auto message = on (50);
    EXPECT_EQ (message.ext.string, 2);
    EXPECT_EQ (message.ext.fret, 0);
    EXPECT_EQ (on (45).type, ZnCtrlMsg::fresh);   // below the forced string
    EXPECT_EQ (on (73).type, ZnCtrlMsg::fresh);   // above fret 22

    on (34);
    // A forced string key pressed while a position is awaited cancels the selection instead of
    // being ignored.
    on (101, 10);
    EXPECT_FALSE (params.positionSelectArmed.load());
    EXPECT_FALSE (module->followPosition);

    on (25);
    // Under the articulation of key 25, key 103 clears the forced string, whereas under 83 it
    // forces string 3 as in the replay cases.
    on (103);
    EXPECT_EQ (params.forcedString.load(), -1);
}

TEST_F (CtrlModuleTest, MidiGuitarModeSelectsTheStringOfTheChannel)
{
    params.midiGuitarMode = true;
    for (int s = 0; s < 4; ++s)
        params.midiOutChannels[s] = 4 + s;
    // Channel 6 is the entry 4 + 2, so string 2 is forced, and 60 - 50 gives fret 10.
    const auto message = on (60, 100, 6);
    EXPECT_EQ (params.forcedString.load(), 2);
    EXPECT_EQ (message.ext.string, 2);
    EXPECT_EQ (message.ext.fret, 10);
    // A note on another channel is not released by this channel's key.
    take();
    off (60, 64, 7);
    EXPECT_EQ (module->soundingNotes.size(), 1);
    off (60, 64, 6);
    EXPECT_TRUE (module->soundingNotes.isEmpty());
}

TEST_F (CtrlModuleTest, SlideOutKeySlidesSoundingNotesOut)
{
    on (100);
    on (44);     // string 0, fret 4, pitch 44: offset 1
    on (101);
    on (47);     // string 1, fret 2: dropped
    // Put a second note on string 2 at fret 5 (pitch 55: offset 1? index 12 -> 0).
    on (102);
    on (55);
    take();
    const auto message = on (27, 90);
    EXPECT_EQ (message.type, ZnCtrlMsg::fresh);
    EXPECT_EQ (articulation(), 83);

    const auto log = take();
    const auto* s0 = find (log, ZnCtrlMsg::noteOn, 71);
    ASSERT_NE (s0, nullptr);
    // The slide-out starts from fret 3 and is shifted by 1 to keep the pitch: 40 + 3 + 1 = 44. Key
    // 55 needs no shift, since 50 + 5 is already its pitch.
    EXPECT_EQ (s0->ext.fret, 3);
    EXPECT_EQ (s0->ext.pitchShift, 1);
    EXPECT_EQ (s0->ext.note, 43);
    EXPECT_EQ (s0->ext.velocity, 90);
    const auto* s2 = find (log, ZnCtrlMsg::noteOn, 69);
    ASSERT_NE (s2, nullptr);
    EXPECT_EQ (s2->ext.fret, 5);
    EXPECT_EQ (s2->ext.pitchShift, 0);
    EXPECT_EQ (find (log, ZnCtrlMsg::noteOn, 70), nullptr);   // fret 2 stays released
    // The slide-outs go on as sounding notes, but the string chains are emptied, so a later key
    // release has no older note to return to.
    EXPECT_EQ (module->soundingNotes.size(), 2);
    for (const auto& list : module->stringNotes)
        EXPECT_TRUE (list.isEmpty());

    // One slide-out is still sounding after this release, so the noise is due only when key 44
    // goes up as well.
    off (55);
    off (44);   // the last slide-out: fret-release noise at once
    const auto after = take();
    const auto* noise = find (after, ZnCtrlMsg::noteOn, 13);
    ASSERT_NE (noise, nullptr);
    EXPECT_EQ (noise->ext.note, 0);
}

TEST_F (CtrlModuleTest, BuzzKeyAddsAndRemovesBuzzCompanions)
{
    on (101);
    on (50);
    on (38);     // a low note
    take();
    on (98);
    auto log = take();
    // Buzz groups count down from 3 by string, giving 2 for string 1 and 1 for string 2. Key 38,
    // below the lowest open string, has group 4 of its own.
    EXPECT_NE (find (log, ZnCtrlMsg::noteOn, 2), nullptr);
    EXPECT_NE (find (log, ZnCtrlMsg::noteOn, 4), nullptr);
    EXPECT_TRUE (module->forceBuzz);

    on (102);
    on (55);     // every new note buzzes while the key is held
    log = take();
    EXPECT_NE (find (log, ZnCtrlMsg::noteOn, 1), nullptr);

    off (98);
    log = take();
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 2), nullptr);
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 1), nullptr);
    EXPECT_NE (find (log, ZnCtrlMsg::noteOff, 4), nullptr);
    EXPECT_FALSE (module->forceBuzz);
    for (const auto& n : module->soundingNotes)
        EXPECT_FALSE (n.buzzOn);
}

TEST_F (CtrlModuleTest, RestrikeKeys)
{
    on (101);
    on (50, 100);
    take();
    on (85, 70);   // muted re-strike
    auto log = take();
    // The original note gets no note-off: the re-strike is delivered as a single extra note-on
    // with the velocity of key 85.
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].type, ZnCtrlMsg::noteOn);
    EXPECT_EQ (log[0].ext.articulation, 7);
    EXPECT_EQ (log[0].ext.velocity, 70);
    off (85);
    log = take();
    ASSERT_NE (find (log, ZnCtrlMsg::noteOff, 7), nullptr);
    // The re-strike has ended, but its list entry must remain, or key 87 would have nothing to
    // strike again.
    EXPECT_EQ (module->restruckNotes.size(), 1);

    on (87, 60);   // the list is used again
    log = take();
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].ext.articulation, 7);

    on (52);       // the next push releases and empties the list
    EXPECT_TRUE (module->restruckNotes.isEmpty());
}

TEST_F (CtrlModuleTest, ControllerMapAndLearning)
{
    midi (0xE0, 127, 127);
    ASSERT_FALSE (api.sets.empty());
    // Status 0xE0 is pitch bend, and both data bytes at 127 are its upper end, which becomes 1.0.
    EXPECT_EQ (api.sets.back().first, 19);
    EXPECT_FLOAT_EQ (api.sets.back().second, 1.0f);

    midi (0xB0, 64, 127);
    EXPECT_EQ (api.sets.back().first, 313);
    EXPECT_FLOAT_EQ (api.sets.back().second, 1.0f);

    // The count is taken before the messages that must have no effect, so one wrongly forwarded
    // value would show.
    const auto count = api.sets.size();
    midi (0xB0, 6, 127);      // never offered
    midi (0xB0, 99, 127);
    midi (0xD0, 50, 0);       // slot 2 unassigned
    params.controllerMap[3] = -1;
    midi (0xE0, 127, 127);
    EXPECT_EQ (api.sets.size(), count);

    params.learnTarget = 7;
    on (30);                  // not offered: learning stays pending
    EXPECT_EQ (params.learnTarget.load(), 7);
    midi (0xB0, 11, 100);
    EXPECT_EQ (params.learnTarget.load(), -1);
    // Controllers start at slot 4, so controller 11 is stored in slot 15. Slots 0 to 3 serve
    // note-on, note-off, channel pressure and pitch bend.
    EXPECT_EQ (params.controllerMap[15].load(), 7);
    EXPECT_EQ (api.sets.size(), count);   // learning sets nothing
    midi (0xB0, 11, 127);
    EXPECT_EQ (api.sets.back().first, 7);

    params.learnTarget = 8;
    on (60, 100);
    EXPECT_EQ (params.controllerMap[0].load(), 8);
    params.controllerMap[1] = 9;
    off (60, 127);
    EXPECT_EQ (api.sets.back().first, 9);
    midi (0x90, 61, 0);       // a note-on with velocity 0 is not offered as a note-off
    EXPECT_EQ (api.sets.back().first, 9);
    // The two additions are controller 11 at 127 and the note-off at 127. Learning from key 60 and
    // the zero-velocity note-on add none.
    EXPECT_EQ (api.sets.size(), count + 2);
}

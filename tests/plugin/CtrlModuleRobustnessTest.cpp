// Any MIDI sequence, with any settings, keeps the module inside its tables:
// extreme keys and velocities, every key switch at once, detuned strings,
// capo, and a long seeded random stream of events and clock frames.

#include "CtrlModuleFixture.h"

#include <random>

namespace
{
// Drives the module with dense or random input and checks limits instead of exact results. Each
// run ends the same way: the clock advances so that delayed events come out, then one helper
// checks the delivered messages and the other the module's own lists. A message may carry string
// -1, but a sounding note must lie on strings 0 to 3. The two release-all types skip the group and
// velocity checks. Where runs share a test, log and consumed are reset together before the next
// one.
void expectSane (const std::vector<Delivered>& log)
{
    for (const auto& d : log)
    {
        const auto& e = d.ext;
        ASSERT_GE (e.playString, -1);
        ASSERT_LE (e.playString, 3);
        ASSERT_GE (e.string, -1);
        ASSERT_LE (e.string, 3);
        if (d.type == ZnCtrlMsg::releaseAll || d.type == ZnCtrlMsg::fastReleaseAll)
            continue;
        ASSERT_GE (e.articulation, 0) << "type " << d.type;
        ASSERT_LE (e.articulation, 80) << "type " << d.type;
        ASSERT_GE (e.velocity, 0);
        ASSERT_LE (e.velocity, 127);
    }
}

void expectBounded (const XRDLocalCtrlModule& m)
{
    for (const auto& n : m.soundingNotes)
    {
        ASSERT_GE (n.playString, 0);
        ASSERT_LE (n.playString, 3);
    }
    // A chain grows with the keys held on its string, so pressing every key is what puts its fixed
    // capacity to the test.
    for (const auto& list : m.stringNotes)
        ASSERT_LE (list.size(), ZnNoteList::capacity);
}
} // namespace

TEST_F (CtrlModuleTest, EveryKeyAndVelocityUnderEverySetting)
{
    // The rows join opposite ends, such as capo 0 and 12, tuning 0 and -2, and start times from 0
    // to 50, so that low pitches and high frets both occur.
    struct Setting { int capo; int tuner; int logic; int playMode; int autoLegato; int startTime; int hold; };
    const Setting settings[] = { { 0, 0, 0, 0, 0, 50, 0 }, { 12, -2, 1, 0, 2, 0, 1 }, { 5, -1, 0, 2, 1, 20, 0 },
                                 { 0, -2, 1, 1, 2, 49, 1 } };
    for (const auto& s : settings)
    {
        for (int articulationKey : { 24, 25, 26, 27, 28, 29, 31 })
        {
            rebuild();
            set (18, (float) s.capo);
            for (int id = 308; id <= 311; ++id)
                set (id, (float) s.tuner);
            set (325, (float) s.logic);
            set (314, (float) s.playMode);
            set (315, (float) s.autoLegato);
            set (326, (float) s.startTime);
            set (313, (float) s.hold);
            set (323, 1);
            set (16, 1);
            set (10, 1);
            set (9, 50);
            set (8, 1);
            set (7, 50);
            on (articulationKey);
            // Both ends of the note-on range, and both sides of the split between 63 and 64 that
            // some key switches use.
            for (int velocity : { 1, 63, 64, 127 })
            {
                // The sweep also presses the key switches, so the articulation chosen above is
                // only the starting state.
                for (int key = 0; key < 128; ++key)
                    on (key, velocity);
                instrument->run (100);
                // Releasing from the top lets go of the newest key first, which makes the chains
                // walk back through their older notes.
                for (int key = 127; key >= 0; --key)
                    off (key, velocity);
                instrument->run (2000);
                // These keys are already up, so the module must also cope with releases that match
                // no note, at both ends of the key range.
                midi (0x90, 0, 0);
                midi (0x90, 127, 0);
            }
            expectSane (instrument->log);
            expectBounded (*module);
            instrument->log.clear();
            consumed = 0;
        }
    }
    for (int id : { 18, 308, 309, 310, 311, 325, 314, 315, 313, 323, 16, 10, 9, 8, 7 })
        set (id, 0);
    set (326, 50);
}

TEST_F (CtrlModuleTest, AllKeySwitchesAtOnce)
{
    // Notes must sound before the switches are pressed, or the slide-out, buzz and re-strike keys
    // would have nothing to act on.
    on (101);
    on (50);
    on (38);
    for (int key = 24; key <= 34; ++key)
        on (key);
    for (int key = 80; key <= 107; ++key)
        on (key);
    instrument->run (5000);
    for (int key = 24; key <= 34; ++key)
        off (key);
    for (int key = 80; key <= 107; ++key)
        off (key);
    instrument->run (5000);
    expectSane (instrument->log);
    expectBounded (*module);
    EXPECT_EQ (module->heldArticulationKey, -1);
}

TEST_F (CtrlModuleTest, RandomStreamsStayInsideTheTables)
{
    // The fixed seed makes a failure repeatable with the same compiler and library. The
    // distribution, and the order in which call arguments are drawn, can differ elsewhere.
    std::mt19937 random (12345);
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

    for (int round = 0; round < 20; ++round)
    {
        rebuild (round % 2 == 0);
        set (18, (float) pick (0, 12));
        for (int id = 308; id <= 311; ++id)
            set (id, (float) -pick (0, 2));
        for (int id : { 312, 313, 317, 323, 325, 344, 345, 346, 347, 348, 16, 10, 8 })
            set (id, (float) pick (0, 1));
        set (314, (float) pick (0, 2));
        set (315, (float) pick (0, 2));
        set (326, (float) pick (0, 100));
        set (9, (float) pick (0, 100));
        set (7, (float) pick (0, 100));
        params.midiGuitarMode = pick (0, 1) == 1;

        for (int step = 0; step < 1500; ++step)
        {
            // Of ten kinds, four press and three release, so notes tend to pile up. The rest are
            // editor events, raw messages from 0xA0 to 0xE0, and clock runs.
            const int kind = pick (0, 9);
            if (kind < 4)
                on (pick (0, 127), pick (1, 127), pick (0, 5));
            else if (kind < 7)
                off (pick (0, 127), pick (0, 127), pick (0, 5));
            else if (kind == 7)
            {
                // Editor note-offs may leave the velocity at -1 (the note's own).
                const bool noteOn = pick (0, 1) == 0;
                // Strings -1 to 4 and frets -2 to 24 reach past both ends of the neck on purpose.
                editor (noteOn ? ZnCtrlMsg::noteOn : ZnCtrlMsg::noteOff, pick (-1, 4), pick (-2, 24),
                        noteOn ? pick (1, 127) : pick (-1, 127));
            }
            else if (kind == 8)
                midi (uint8_t (0xA0 + 0x10 * pick (0, 4)), pick (0, 127), pick (0, 127));
            else
                instrument->run (pick (1, 2000));
            // One step in 201 on average, about seven times a round, so the lists usually fill up
            // again in between.
            if (pick (0, 200) == 0)
            {
                ZnCtrlMsg all;
                all.type = pick (0, 1) == 0 ? ZnCtrlMsg::releaseAll : ZnCtrlMsg::fastReleaseAll;
                module->processCtrlMsg (all);
                instrument->deliver (all);
            }
        }
        instrument->run (20000);
        expectSane (instrument->log);
        expectBounded (*module);
        // Checked after the long run, so the whole round's delayed events must have fitted into
        // the pool.
        EXPECT_EQ (module->delayPoolExhausted(), 0);
        instrument->log.clear();
        consumed = 0;
    }
    for (int id = 0; id < 354; ++id)
        params.values.erase (id);
    set (326, 50);
}

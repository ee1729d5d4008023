// The instrument's clock gate: changes from a thread that does not hold it
// wait for the next block and keep their order, a block that finds it taken
// defers instead of waiting, and the reserved lists drop and count.
#include "engine/ZnClock.h"
#include "engine/ZnControlModule.h"
#include "engine/ZnInstrument.h"
#include "realtime/RealTimeDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** A clock that never fires by itself; counts its ticks and stops. */
struct CountingClock : ZnClock
{
    CountingClock() { turnOn (1.0e9, 1.0, &increment, 0.0, false, false, true); }
    bool tick() override
    {
        ++ticks;
        return ZnClock::tick();
    }
    bool onHit() override { return false; }
    void turnOff() override
    {
        ++offs;
        ZnClock::turnOff();
    }
    static inline double increment = 1.0;
    int ticks = 0;
    int offs = 0;
};

/** Turns every event into a note-off flagged for MIDI out; keeps a count. */
struct NoteOffModule : ZnControlModule
{
    void processMidi (ZnMidiEvent& e, ZnCtrlMsg& m) override
    {
        ++seen;
        m.type = ZnCtrlMsg::noteOff;
        m.ext.note = e.data1;
        m.ext.velocity = 64;
        m.ext.playString = 0;
        m.ext.sendToMidiOut = true;
    }
    void processCtrlMsg (ZnCtrlMsg&) override {}
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}
    int seen = 0;
};

struct Fixture
{
    Fixture() : instrument (2, false, 8192, nullptr, nullptr, channelMap, 0) { instrument.controlModule = &module; }

    void addEvent (int key, int offset)
    {
        ZnMidiEvent e;
        const uint8_t bytes[] { 0x90, (uint8_t) key, 100 };
        ZnMidiEvent::fromBytes (bytes, 3, offset, true, e);
        instrument.addMidiEvent (e);
    }

    /** Renders frames in an audio span and returns the peak of the output
        (1 where nothing was written). */
    float run (int frames)
    {
        left.assign ((size_t) frames, 1.0f);
        right.assign ((size_t) frames, 1.0f);
        float* ch[] { left.data(), right.data() };
        {
            const realtime_check::AudioSpan span;
            instrument.processAudio (ch, 2, frames);
        }
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i)
            peak = std::max ({ peak, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
        return peak;
    }

    /** Runs fn on another thread and waits for it. */
    static void onOtherThread (const std::function<void()>& fn) { std::thread (fn).join(); }

    /** The listed clocks (a removed one leaves an empty entry until the next walk). */
    std::vector<ZnClock*> listed() const
    {
        std::vector<ZnClock*> found;
        for (auto* clock : instrument.clocks)
            if (clock != nullptr)
                found.push_back (clock);
        return found;
    }

    std::atomic<int32_t> channelMap[4] { 0, 1, 2, 15 };
    NoteOffModule module;
    ZnInstrument instrument;
    std::vector<float> left, right;
};
} // namespace

TEST (ZnClockHandOver, ChangesFromAnotherThreadWaitForTheNextBlockInOrder)
{
    // While this thread holds a block open, another thread changes the list;
    // nothing moves until the next block starts, then the changes run in order.
    struct Step { char op; int clock; };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;       // 'a' add, 'r' remove, 'x' reset
        std::vector<int> listAfter;    // clock indices in the list at the next block
        std::vector<int> offsAfter;    // turnOff calls per clock
    };
    const Case cases[] {
        { "add two", { { 'a', 0 }, { 'a', 1 } }, { 0, 1 }, { 0, 0, 0 } },
        { "add then remove", { { 'a', 0 }, { 'a', 1 }, { 'r', 0 } }, { 1 }, { 1, 0, 0 } },
        { "remove before add", { { 'r', 2 }, { 'a', 2 } }, { 2 }, { 0, 0, 0 } },
        { "reset ends what came before", { { 'a', 0 }, { 'x', 0 }, { 'a', 1 } }, { 1 }, { 1, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        Fixture f;
        CountingClock clocks[3];
        ASSERT_TRUE (f.instrument.beginBlock());
        Fixture::onOtherThread ([&]
        {
            for (const auto& s : c.steps)
            {
                if (s.op == 'a')
                    f.instrument.addClock (&clocks[s.clock]);
                else if (s.op == 'r')
                    f.instrument.removeClock (&clocks[s.clock]);
                else
                    f.instrument.reset();
            }
        });
        EXPECT_TRUE (f.listed().empty()) << c.name;
        EXPECT_EQ (f.instrument.clockGate.numQueued(), c.steps.size()) << c.name;
        f.instrument.endBlock();

        realtime_check::reset();
        {
            const realtime_check::AudioSpan span;
            ASSERT_TRUE (f.instrument.beginBlock());
        }
        EXPECT_TRUE (realtime_check::noViolation()) << c.name;
        std::vector<int> listed;
        for (auto* clock : f.listed())
            listed.push_back ((int) (static_cast<CountingClock*> (clock) - clocks));
        EXPECT_EQ (listed, c.listAfter) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (clocks[k].offs, c.offsAfter[(size_t) k]) << c.name << " clock " << k;
        EXPECT_EQ (f.instrument.clockGate.numQueued(), 0u) << c.name;
        f.instrument.endBlock();
        f.instrument.reset();
    }
}

TEST (ZnClockHandOver, WithNoBlockOpenAnotherThreadChangesTheListAtOnce)
{
    Fixture f;
    CountingClock clock;
    Fixture::onOtherThread ([&] { f.instrument.addClock (&clock); });
    ASSERT_EQ (f.listed().size(), 1u);
    Fixture::onOtherThread ([&] { f.instrument.removeClock (&clock); });
    EXPECT_TRUE (f.listed().empty());
    EXPECT_EQ (clock.offs, 1);
    EXPECT_EQ (f.instrument.clockGate.numQueued(), 0u);
}

TEST (ZnClockHandOver, ABlockThatFindsTheGateTakenDefersWithoutWaiting)
{
    Fixture f;
    CountingClock clock;
    f.instrument.addClock (&clock);
    f.addEvent (60, 3);

    std::atomic<bool> taken { false }, release { false };
    std::thread other ([&]
    {
        ASSERT_TRUE (f.instrument.clockGate.tryEnter());
        taken = true;
        while (! release.load())
            std::this_thread::yield();
        f.instrument.clockGate.leave();
    });
    while (! taken.load())
        std::this_thread::yield();

    realtime_check::reset();
    const float peak = f.run (16);
    EXPECT_TRUE (realtime_check::noViolation());
    EXPECT_EQ (peak, 0.0f);                       // silence written
    EXPECT_EQ (clock.ticks, 0);                   // the list was not touched
    EXPECT_EQ (f.module.seen, 0);                 // the event waits
    EXPECT_EQ (f.instrument.midiEvents[0].sampleOffset, 3);
    EXPECT_EQ (f.instrument.getDeferredBlocks(), 1);

    release = true;
    other.join();
    f.run (16);
    EXPECT_EQ (clock.ticks, 16);
    EXPECT_EQ (f.module.seen, 1);
    EXPECT_EQ (f.instrument.getDeferredBlocks(), 1);
    f.instrument.removeClock (&clock);
}

TEST (ZnClockHandOver, ReservedRoomIsNeverExceededAndOverflowIsCounted)
{
    // The clock list and the event list.
    {
        Fixture f;
        std::vector<CountingClock> many ((size_t) ZnInstrument::reservedClocks + 3);
        for (auto& clock : many)
            f.instrument.addClock (&clock);
        EXPECT_EQ (f.instrument.clocks.size(), (size_t) ZnInstrument::reservedClocks);
        EXPECT_EQ (f.instrument.getDroppedClocks(), 3);
        EXPECT_EQ (many.back().offs, 0);   // a dropped clock is left alone
        f.instrument.reset();

        for (int k = 0; k < ZnInstrument::reservedEvents + 2; ++k)
            f.addEvent (40 + k % 20, k % 64);
        EXPECT_EQ (f.instrument.midiEvents.size(), (size_t) ZnInstrument::reservedEvents);
        EXPECT_EQ (f.instrument.getDroppedEvents(), 2);
    }
    // MIDI out: every note-off takes 9 bytes of the reserved room.
    {
        Fixture f;
        const int fit = ZnInstrument::reservedMidiOutBytes / 9;
        for (int k = 0; k < fit + 5; ++k)
            f.addEvent (40 + k % 20, k % 64);
        realtime_check::reset();
        f.run (64);
        EXPECT_TRUE (realtime_check::noViolation());
        EXPECT_EQ (f.module.seen, fit + 5);
        EXPECT_EQ (f.instrument.midiOut.getNumEvents(), fit);
        EXPECT_EQ (f.instrument.getDroppedMidiOut(), 5);
    }
}

TEST (ZnClockHandOver, AFullQueueDropsAndCounts)
{
    Fixture f;
    std::vector<CountingClock> many (ZnClockGate::queueCapacity + 4);
    ASSERT_TRUE (f.instrument.beginBlock());
    Fixture::onOtherThread ([&]
    {
        for (auto& clock : many)
            f.instrument.addClock (&clock);
    });
    EXPECT_EQ (f.instrument.clockGate.numQueued(), ZnClockGate::queueCapacity);
    EXPECT_EQ (f.instrument.clockGate.getDropped(), 4);
    f.instrument.endBlock();
    ASSERT_TRUE (f.instrument.beginBlock());
    EXPECT_EQ (f.instrument.clocks.size(), ZnClockGate::queueCapacity);
    f.instrument.endBlock();
    f.instrument.reset();
}

// While blocks keep coming, another thread never takes the gate between two
// of them: its changes wait in the queue, so no block is ever deferred.
TEST (ZnClockHandOverConcurrent, ChangesWhileBlocksKeepComingNeverDeferABlock)
{
    Fixture f;
    std::vector<CountingClock> clocks (64);
    std::atomic<bool> started { false }, done { false };
    std::thread audio ([&]
    {
        while (! done.load())
        {
            f.run (16);
            started = true;
        }
        f.run (16);   // runs what the last changes queued
    });
    while (! started.load())
        std::this_thread::yield();
    for (int round = 0; round < 200; ++round)
        for (auto& clock : clocks)
        {
            if (round % 2 == 0)
                f.instrument.addClock (&clock);
            else
                f.instrument.removeClock (&clock);
        }
    done = true;
    audio.join();
    EXPECT_EQ (f.instrument.getDeferredBlocks(), 0);
    EXPECT_EQ (f.instrument.clockGate.numQueued(), 0u);
    if (f.instrument.clockGate.getDropped() == 0)
    {
        EXPECT_TRUE (f.listed().empty());   // every add was taken out again
    }
}

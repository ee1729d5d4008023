/*
 * Drives an instrument one audio block at a time and checks what reaches the objects attached to
 * it. A fixture plugs a recording control module and a counting configurator into the instrument,
 * queues raw note-on bytes as events, then calls processAudio on buffers it owns. The tests
 * compare what those two recorded with the instrument's own lists, levels and MIDI output. Clocks
 * and level coefficients are tested through the same fixture, without events.
 */
#include "engine/ZnClock.h"
#include "engine/ZnConfigurator.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnControlModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
/** Records the chunk frame of every event it sees; shapes nothing. */
struct RecordingModule : ZnControlModule
{
    void processMidi (ZnMidiEvent& e, ZnCtrlMsg& m) override
    {
        // currentFrame is relative to the chunk, while sampleCounter holds the frames of the
        // chunks before it, so their sum gives back the event's offset in the first block.
        seen.push_back ({ e.data1, owner->currentFrame, sampleCounter });
        if (makeNoteOff)
        {
            m.type = ZnCtrlMsg::noteOff;
            m.ext.note = e.data1;
            // 200 lies above the 7-bit MIDI maximum, so the 127 expected in the output shows that
            // the velocity is limited.
            m.ext.velocity = 200;
            // Entry 3 of the fixture's channelMap is 15, which gives the status byte 0x8F, a
            // note-off on the sixteenth channel.
            m.ext.playString = 3;
            m.ext.sendToMidiOut = true;
        }
    }
    void processCtrlMsg (ZnCtrlMsg& m) override { ctrlTypes.push_back (m.type); }
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}

    struct Seen { int key; int frame; int counter; };
    std::vector<Seen> seen;
    std::vector<int> ctrlTypes;
    ZnInstrument* owner = nullptr;
    bool makeNoteOff = false;
};

struct CountingHooks : ZnConfigurator
{
    void configComplementInstSamples1 (float&, float&, int bus) override { buses.push_back (bus); }
    void configInstSamples1 (float&, float&) override { ++outputFrames; }
    std::vector<int> buses;
    int outputFrames = 0;
};

struct OneShot : ZnClock
{
    bool onHit() override { ++hits; return true; }
    int hits = 0;
    int offs = 0;
    // Counts the call before passing it to the base class, so a test can tell a clock that was
    // turned off from one that was left alone.
    void turnOff() override { ++offs; ZnClock::turnOff(); }
};

struct Fixture
{
    explicit Fixture (int coms = 0) : instrument (2, false, 8192, nullptr, nullptr, channelMap, coms)
    {
        module.owner = &instrument;
        instrument.controlModule = &module;
        instrument.configurator = &hooks;
    }

    void addEvent (int key, int offset)
    {
        ZnMidiEvent e;
        const uint8_t bytes[] { 0x90, (uint8_t) key, 100 };
        ZnMidiEvent::fromBytes (bytes, 3, offset, true, e);
        instrument.addMidiEvent (e);
    }

    void run (int frames, int channels = 2)
    {
        // Filled with 1.0 so that silence written by the instrument can be told from a buffer it
        // never touched.
        left.assign ((size_t) frames, 1.0f);
        right.assign ((size_t) frames, 1.0f);
        float* ch[] { left.data(), right.data() };
        instrument.processAudio (ch, channels, frames);
    }

    // Declared before the instrument, like the hooks and the module, so that all three outlive it:
    // members are destroyed in reverse order.
    std::atomic<int32_t> channelMap[4] { 0, 1, 2, 15 };
    CountingHooks hooks;
    RecordingModule module;
    ZnInstrument instrument;
    std::vector<float> left, right;
};
} // namespace

TEST (ZnInstrument, ChunksOf512CarryEventOffsets)
{
    Fixture f;
    // Queued later event first, yet key 61 is seen first. Frame 600 falls in the second chunk at
    // 600 - 512 = 88.
    f.addEvent (60, 600);
    f.addEvent (61, 512);
    f.run (1100);
    ASSERT_EQ (f.module.seen.size(), 2u);
    EXPECT_EQ (f.module.seen[0].key, 61);   // frame 0 of the second chunk
    EXPECT_EQ (f.module.seen[0].frame, 0);
    EXPECT_EQ (f.module.seen[1].frame, 88);
    EXPECT_EQ (f.module.seen[1].counter, 512);
    // The block's length has been taken off the offset: 600 - 1100 = -500.
    EXPECT_EQ (f.instrument.midiEvents[0].sampleOffset, -500);
    EXPECT_EQ (f.module.sampleCounter, 1100);
    EXPECT_EQ (f.left[3], 0.0f);   // silence written over the buffer

    Fixture g;
    // An offset equal to the block length lies one past its last frame, 511, so the event is not
    // delivered in this block.
    g.addEvent (62, 512);
    g.run (512);
    EXPECT_TRUE (g.module.seen.empty());
}

TEST (ZnInstrument, BusHooksPerFrameAndStereoOutputOnly)
{
    Fixture none (0);
    none.run (10);
    EXPECT_TRUE (none.hooks.buses.empty());
    EXPECT_EQ (none.hooks.outputFrames, 10);

    // Each bus's hook once per frame (a span of steady voices runs bus by bus).
    Fixture two (2);
    two.run (4);
    auto buses = two.hooks.buses;
    // Sorted because the order of calls across buses is not part of what is tested; four frames on
    // buses 0 to 2 give twelve calls.
    std::sort (buses.begin(), buses.end());
    EXPECT_EQ (buses, (std::vector<int> { 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2 }));

    Fixture mono (0);
    // A marker value: a mono block must leave the stereo level follower as it was.
    mono.instrument.leftLevel.level = 0.5f;
    mono.run (10, 1);
    EXPECT_EQ (mono.hooks.outputFrames, 0);
    EXPECT_EQ (mono.instrument.leftLevel.level.load(), 0.5f);

    Fixture many (9);
    EXPECT_EQ (many.instrument.numComs, 5);
}

TEST (ZnInstrument, MidiOutOfAFlaggedNoteOffOnChannel16)
{
    Fixture f;
    f.module.makeNoteOff = true;
    f.addEvent (40, 7);
    f.run (16);
    ASSERT_EQ (f.instrument.midiOut.getNumEvents(), 1);
    for (const auto meta : f.instrument.midiOut)
    {
        const auto m = meta.getMessage();
        EXPECT_EQ (m.getRawData()[0], 0x8F);
        EXPECT_EQ (m.getRawData()[2], 127);
        EXPECT_EQ (meta.samplePosition, 7);
    }
}

TEST (ZnInstrument, ClockWalkRemoveAndReset)
{
    Fixture f;
    // Clocks keep this address. Being static, it stays valid while the fixture, declared earlier
    // than any local here, frees its last clock.
    static double increment = 1.0;
    auto* once = new OneShot;
    once->turnOn (3.0, 1.0, &increment, 0.0, false, true, true);   // deleted by the instrument
    OneShot member;
    member.turnOn (1000.0, 1.0, &increment, 0.0, false, false, true);
    OneShot unlisted;
    f.instrument.addClock (once);
    f.instrument.addClock (&member);
    // Five frames at an increment of 1.0 take the first clock past its length of 3, so it leaves
    // the list, while the one of 1000 stays.
    f.run (5);
    EXPECT_EQ (f.instrument.clocks.size(), 1u);

    f.instrument.removeClock (&unlisted);
    EXPECT_EQ (unlisted.offs, 0);

    // Reset turns the listed clock off without firing it and tells the module to release
    // everything. It also empties the list before the stack-allocated clock goes out of scope.
    f.instrument.reset();
    EXPECT_EQ (member.offs, 1);
    EXPECT_EQ (member.hits, 0);
    EXPECT_TRUE (f.instrument.clocks.empty());
    EXPECT_EQ (f.module.ctrlTypes, (std::vector<int> { ZnCtrlMsg::releaseAll }));
    EXPECT_EQ (f.instrument.midiOut.getNumEvents(), 0);

    auto* leftOver = new OneShot;   // freed with the instrument, not leaked
    leftOver->turnOn (1000.0, 1.0, &increment, 0.0, false, true, true);
    f.instrument.addClock (leftOver);
}

TEST (ZnInstrument, LevelFollowerCoefficients)
{
    // The coefficients apply per sample, so a lower rate needs larger ones: 0.0049762 / 0.0045728
    // is close to 48000 / 44100.
    Fixture f;
    f.instrument.setSamplerate (48000.0f);
    EXPECT_NEAR (f.instrument.leftLevel.attack, 0.0045728f, 1e-6f);
    EXPECT_NEAR (f.instrument.leftLevel.release, 0.00015277f, 1e-7f);
    f.instrument.setSamplerate (44100.0f);
    EXPECT_NEAR (f.instrument.rightLevel.attack, 0.0049762f, 1e-6f);
    EXPECT_NEAR (f.instrument.rightLevel.release, 0.00016627f, 1e-7f);
    EXPECT_EQ (f.instrument.velocityGain[0].load(), 0.0f);
    EXPECT_FLOAT_EQ (f.instrument.velocityGain[127].load(), 1.0f);
}

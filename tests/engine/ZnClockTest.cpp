// The clock arithmetic and the three clocks the control module arms.

#include "engine/ZnAutoModWheelV1.h"
#include "engine/ZnCtrlMsgDelay.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSlideSmoother.h"
#include "engine/ZnStateToggle.h"
#include "engine/ZnControlModule.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What a and b hold depends on kind: the two data bytes for 'm', fret and velocity for 'c', zero
// for 'a'. For 'm' the type is the raw status byte, such as 0x90.
struct Call
{
    char kind;   // 'm' processMidi, 'c' processCtrlMsg, 'a' delayedAction
    int type;
    int a;
    int b;
};

class RecordingModule : public ZnControlModule
{
public:
    void processMidi (ZnMidiEvent& event, ZnCtrlMsg& message) override
    {
        calls.push_back ({ 'm', event.status, event.data1, event.data2 });
        // The message leaves as a noteOn even for a 0x80 event, so tests tell starts from ends by
        // the recorded status byte.
        message.type = ZnCtrlMsg::noteOn;
    }
    void processCtrlMsg (ZnCtrlMsg& message) override
    {
        calls.push_back ({ 'c', message.type, message.ext.fret, message.ext.velocity });
    }
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}
    void delayedAction() override { calls.push_back ({ 'a', 0, 0, 0 }); }
    std::vector<Call> calls;
};

class CountingInstrument : public ZnInstrument
{
public:
    void addClock (ZnClock*) override {}
    void removeClock (ZnClock* clock) override { clock->turnOff(); }
    void convertMessageToMidi (const ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg& message) override { delivered.push_back (message); }
    std::vector<ZnCtrlMsg> delivered;
};

/** Ticks until the clock finishes; returns the frame of each hit. */
std::vector<int> runClock (ZnClock& clock, int frames)
{
    std::vector<int> hits;
    double last = clock.stepCount;
    for (int f = 1; f <= frames && clock.isOn; ++f)
    {
        const bool done = clock.tick();
        // A hit shows as a changed stepCount; the finishing tick counts even when it leaves
        // stepCount alone.
        if (done || clock.stepCount != last)
            hits.push_back (f);
        last = clock.stepCount;
        // The end is reported through the return value, and switching the clock off here is what
        // ends the loop.
        if (done)
            clock.turnOff();
    }
    return hits;
}

/** A slide smoother whose notes reach a recording module through a counting
    instrument. */
struct SlideRig
{
    SlideRig()
    {
        instrument.controlModule = &module;
        slide.instrument = &instrument;
    }

    /** Arms the slide (steps of 112 x 1/64 quarter at 1/1024 quarter a frame,
        the first step at once) and ticks it until it ends; returns the frame
        of each hit. */
    std::vector<int> run()
    {
        // A full step is 112 / 64 = 1.75 quarters, or 1792 frames, so one unit of step length
        // lasts 16 frames. The cap of 10000 frames only stops a slide that fails to end.
        slide.turnOn (112.0, 1.0 / 64.0, &increment, 0.0, true, false, true);
        return runClock (slide, 10000);
    }

    RecordingModule module;
    CountingInstrument instrument;
    ZnSlideSmoother slide;
    double increment = 1.0 / 1024.0;
};
} // namespace

TEST (ZnClock, DelayedMessageFiresOneIntervalAfterArming)
{
    RecordingModule module;
    CountingInstrument instrument;
    instrument.controlModule = &module;
    ZnCtrlMsgDelay delay (&instrument);
    const double increment = 1.0 / 22050.0;   // 120 bpm at 44100 Hz
    delay.message.type = ZnCtrlMsg::noteOn;
    delay.message.preProcessed = true;
    // 30 x 0.002 = 0.06 quarter, and 0.06 x 22050 = 1323 frames; the check below allows one frame
    // for rounding.
    delay.turnOn (30.0, 0.002, &increment, 0.0, false, false, true);
    int frame = 0;
    while (delay.isOn && frame < 5000)
    {
        ++frame;
        if (delay.tick())
            delay.turnOff();
    }
    EXPECT_NEAR (frame, 1323, 1);
    ASSERT_EQ (instrument.delivered.size(), 1u);
    EXPECT_TRUE (module.calls.empty());   // pre-processed: straight to the voices

    delay.message.preProcessed = false;
    delay.turnOn (0.0, 0.002, &increment, 0.0, true, false, true);
    EXPECT_TRUE (delay.tick());
    ASSERT_EQ (module.calls.size(), 1u);
    EXPECT_EQ (module.calls[0].kind, 'c');

    // With actionCode at 0 the clock calls delayedAction() instead of sending its message. The
    // message count stays at 2: one from the pre-processed firing and one from the firing that
    // also went to processCtrlMsg().
    delay.actionCode = 0;
    delay.turnOn (0.0, 0.002, &increment, 0.0, true, false, true);
    EXPECT_TRUE (delay.tick());
    EXPECT_EQ (module.calls.back().kind, 'a');
    EXPECT_EQ (instrument.delivered.size(), 2u);
}

TEST (ZnClock, StateToggleFlipsOnce)
{
    bool flag = true;
    ZnStateToggle toggle (&flag);
    const double increment = 1.0 / 1024.0;
    toggle.turnOn (45.0, 1.0 / 64.0, &increment, 0.0, false, false, true);
    const auto hits = runClock (toggle, 2000);
    ASSERT_EQ (hits.size(), 1u);
    // 45 / 64 quarter at 1 / 1024 a frame is 720 frames. Interval and increment are sums of powers
    // of two, so adding up loses nothing and the frame can be checked exactly.
    EXPECT_EQ (hits[0], 45 * 16);
    EXPECT_FALSE (flag);
}

// The instrument renders its voices on through frames at which no clock may act, so the look
// ahead must never miss a tick that acts: checked frame by frame on clocks that hit now and then,
// on rounding-prone steps, with and without a first hit at once, and on the vibrato's end.
TEST (ZnClock, TheLookAheadSeesEveryTickThatActs)
{
    struct StepClock : ZnClock
    {
        bool onHit() override
        {
            stepCount += 1.0;
            return ++hits == 6;
        }
        int hits = 0;
    };
    struct Case
    {
        double interval, multiplier, increment, stepOffset;
        bool fireAtStart;
    };
    // In the third case 0.3 x 1/3 = 0.1 quarter takes 4.8 frames, so hits fall at uneven
    // distances. The second needs 1792 frames a hit, which keeps six hits well inside the 20000
    // frame limit below.
    const Case cases[] = {
        { 1.0, 1.0, 0.1, 0.0, false },          // 0.1 sums to just under 1 after ten frames
        { 112.0, 1.0 / 64.0, 1.0 / 1024.0, 0.0, true },
        { 0.3, 1.0 / 3.0, 1.0 / 48.0, 0.5, false },
        { 1.0, 1.0, 1.0, 0.0, true },           // a hit on every frame
    };
    for (const auto& c : cases)
    {
        StepClock clock;
        clock.stepOffset = c.stepOffset;
        clock.turnOn (c.interval, c.multiplier, &c.increment, 0.0, c.fireAtStart, false, true);
        int looksThatSaidYes = 0;
        for (int frame = 0; frame < 20000 && clock.isOn; ++frame)
        {
            const bool mayAct = clock.mayActAtNextTick();
            const int hitsBefore = clock.hits;
            const bool finished = clock.tick();
            // The promise runs one way: after a no, the tick must neither hit nor finish, while a
            // yes may turn out idle. That is why the count of yeses is checked as at least 6.
            if (! mayAct)
                ASSERT_TRUE (! finished && clock.hits == hitsBefore) << "frame " << frame << ", interval " << c.interval;
            looksThatSaidYes += mayAct ? 1 : 0;
            if (finished)
                clock.turnOff();
        }
        EXPECT_EQ (clock.hits, 6) << "interval " << c.interval;
        EXPECT_GE (looksThatSaidYes, 6);
        EXPECT_TRUE (clock.mayActAtNextTick()) << "a clock that is off is dropped at its next tick";
    }

    ZnAutoModWheelV1 wheel;
    static const double quarter = 0.25;
    wheel.turnOn (2.0, 1.0, &quarter, 0.0, true, false, true);
    int frames = 0;
    // frames counts the ticks up to and including the one that fires: 2.0 quarters at 0.25 a frame
    // make 8.
    for (bool fired = false; ! fired; ++frames)
    {
        const bool mayAct = wheel.mayActAtNextTick();
        fired = wheel.tick();
        ASSERT_TRUE (mayAct || ! fired) << "frame " << frames;
    }
    EXPECT_EQ (frames, 8);
}

TEST (ZnClock, SetPpqStartKeepsProgress)
{
    ZnStateToggle toggle;
    const double increment = 0.01;
    toggle.turnOn (1.0, 1.0, &increment, 0.0, false, false, true);
    toggle.tickPosition = 0.5;
    toggle.setPpqStart (0.45);   // 0.05 behind: only the position moves
    EXPECT_DOUBLE_EQ (toggle.start, 0.0);
    EXPECT_DOUBLE_EQ (toggle.tickPosition, 0.45);
    toggle.setPpqStart (0.25);   // 0.2 behind: the start moves with it
    // Position goes from 0.45 to 0.25 and start from 0 to -0.2, so the distance between them, the
    // progress made, stays 0.45.
    EXPECT_DOUBLE_EQ (toggle.start, 0.25 - 0.45);
    // Once followHost is off, a new host position is ignored and tickPosition keeps its 0.25.
    toggle.followHost = false;
    toggle.setPpqStart (5.0);
    EXPECT_DOUBLE_EQ (toggle.tickPosition, 0.25);
}

TEST (ZnClock, StringSlideFromThreeToFive)
{
    SlideRig rig;
    auto& slide = rig.slide;
    slide.slidePosition = 3;
    slide.slideTarget = 5;
    slide.upward = true;
    slide.slideString = 1;
    slide.slideVelocity = 80;
    slide.finalVelocity = 100;
    slide.stepLength = 112;
    const auto hits = rig.run();
    const auto& module = rig.module;
    ASSERT_EQ (hits.size(), 3u);
    EXPECT_EQ (hits[0], 1);
    // Each step is 4 units shorter than the one before: 112, then 108 (1728 frames), then 104
    // (1664 frames).
    EXPECT_NEAR (hits[1] - hits[0], 108 * 16, 1);
    EXPECT_NEAR (hits[2] - hits[1], 104 * 16, 1);

    struct Expected { int type; int fret; int velocity; };
    // Type 0 for the new fret comes before type 1 for the fret being left. Only the step onto the
    // target carries finalVelocity, in both of its calls.
    const Expected expected[] = { { 0, 3, 80 }, { 0, 4, 80 }, { 1, 3, 80 }, { 0, 5, 100 }, { 1, 4, 100 } };
    ASSERT_EQ (module.calls.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (module.calls[i].type, expected[i].type) << i;
        EXPECT_EQ (module.calls[i].a, expected[i].fret) << i;
        EXPECT_EQ (module.calls[i].b, expected[i].velocity) << i;
    }
    EXPECT_EQ (slide.slideTarget, -1);
}

// Unlike the fret slide above, this one sets no slideString, and its steps arrive as note events
// with status bytes.
TEST (ZnClock, NoteSlideSendsMidiEvents)
{
    SlideRig rig;
    auto& slide = rig.slide;
    slide.slidePosition = 60;
    slide.slideTarget = 58;
    slide.upward = false;
    slide.slideVelocity = 70;
    slide.finalVelocity = 70;
    slide.stepLength = 16;
    const auto hits = rig.run();
    const auto& module = rig.module;
    ASSERT_EQ (hits.size(), 3u);
    EXPECT_NEAR (hits[2] - hits[1], 16 * 16, 1);
    ASSERT_EQ (module.calls.size(), 5u);
    EXPECT_EQ (module.calls[0].type, 0x90);
    EXPECT_EQ (module.calls[0].a, 60);
    EXPECT_EQ (module.calls[2].type, 0x80);
    EXPECT_EQ (module.calls[2].a, 60);
    EXPECT_EQ (module.calls[3].a, 58);
    EXPECT_EQ (rig.instrument.delivered.size(), 5u);
}

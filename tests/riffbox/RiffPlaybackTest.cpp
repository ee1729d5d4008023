#include "RiffTestEngine.h"

#include "foundation/ZnUtility.h"
#include "riffbox/XRDRiffbox.h"

#include <gtest/gtest.h>

namespace
{
// 87.890625 BPM at 48 kHz is 2^-15 quarter notes per frame: a 1/16 step
// (0.25 quarter note) is exactly 8192 frames.
constexpr double hostTempo = 87.890625;
constexpr double engineRate = 48000.0;
constexpr long syncStep = 8192;
constexpr long freeStep = 6000;   // riff tempo 120, sync off
constexpr long firstFrame = 10;

ZnRiffNote stringNote (int begin, int end, int fret, int velocity, int offVelocity)
{
    ZnRiffNote n;
    n.begin = begin;
    n.end = end;
    n.fret = fret;
    n.velocity = velocity;
    n.offVelocity = offVelocity;
    return n;
}

/** One riff player on a recording engine, playing a 4/4 riff at 1/16. */
struct RiffPlayer
{
    RiffPlayer()
    {
        ZnUtility::resetRandom();
        riff.measures = 1;
        riff.timeSignature = 2;   // 4/4
        riff.quantize = 2;        // 1/16
        riff.tempo = 120;
        box.setEditedRiff (&riff);
    }

    /** Hands the riff to the player as a load would, and starts play. */
    void play (bool sync)
    {
        box.riffInital (true);
        box.retime (sync, hostTempo);
        box.checkAndUpdateRiff();
        box.turnOn (box.stepLengthFactor (sync, hostTempo), box.multiplier, &increment, 0.0, true, false, true);
        engine.addClock (&box);
    }

    void stop() { engine.removeClock (&box); }

    /** Recorded calls between two frames, both included. */
    std::vector<std::string> callsBetween (long from, long to) const
    {
        std::vector<std::string> result;
        for (auto& c : engine.calls)
        {
            const long f = std::stol (c);
            if (f >= from && f <= to)
                result.push_back (c);
        }
        return result;
    }

    double increment = hostTempo / 60.0 / engineRate;
    int openStrings[4] { 40, 45, 50, 55 };
    RiffTestEngine engine;
    ZnRiff riff;
    XRDRiffbox box { engine, openStrings };
};

std::string at (long frame, const std::string& what) { return std::to_string (frame) + " " + what; }

/** A bar that shows every playback rule once:
    string 0: A 0..1 fret 3, then B at 2 on the same fret (no note-off for A);
    string 1: C 4..7 at 50 % duration (delayed note-off, note-on velocity);
    string 2: D 8..9 with legato slide into E 10..11;
    string 3: F 14..17, past the riff's end (released at the wrap). */
void fillBar (ZnRiff& riff)
{
    riff.stringNotes[0] = { stringNote (0, 1, 3, 100, 60), stringNote (2, 2, 3, 90, 61) };
    auto c = stringNote (4, 7, 5, 80, 62);
    c.duration = 50;
    riff.stringNotes[1] = { c };
    auto d = stringNote (8, 9, 2, 70, 63);
    d.legato = 1;
    riff.stringNotes[2] = { d, stringNote (10, 11, 4, 75, 64) };
    riff.stringNotes[3] = { stringNote (14, 17, 7, 110, 65) };
}

std::vector<std::string> expectedBar (long step, long firstOf)
{
    auto f = [&] (long n) { return firstOf + step * n; };
    const std::string ks24 = "midi 90 n24 v80", ks24off = "midi 80 n24 v80";
    return {
        at (f (0), ks24), at (f (0), ks24off), at (f (0), "ctrl t0 s0 f3 v100"),
        at (f (0), "ctrl t1 s3 f7 v65"),   // F reaches past the end: due off at every pos 0, even the first
        at (f (2), ks24), at (f (2), ks24off), at (f (2), "ctrl t0 s0 f3 v90"),
        at (f (3), "ctrl t1 s0 f3 v61"),
        at (f (4), ks24), at (f (4), ks24off), at (f (4), "ctrl t0 s1 f5 v80"),
        at (f (4), "midi 90 n80 v100"),    // metronome
        at (f (6), "ctrl t1 s1 f5 v80"),   // 50 % of 4 steps, with the note-on velocity
        at (f (8), ks24), at (f (8), ks24off), at (f (8), "ctrl t0 s2 f2 v70"),
        at (f (8), "midi 90 n28 v80"),
        at (f (10), "ctrl t0 s2 f4 v75"),  // no key switch after a legato
        at (f (10) + 1, "ctrl t1 s2 f2 v63"),
        at (f (12), "ctrl t1 s2 f4 v64"), at (f (12), "midi 90 n80 v100"),
        at (f (14), ks24), at (f (14), ks24off), at (f (14), "ctrl t0 s3 f7 v110"),
        at (f (16), ks24), at (f (16), ks24off), at (f (16), "ctrl t0 s0 f3 v100"),
        at (f (16), "ctrl t1 s3 f7 v65"),  // released at the wrap
    };
}
} // namespace

TEST (RiffPlayback, OneBarIsSampleExactWithAndWithoutSync)
{
    for (const bool sync : { true, false })
    {
        SCOPED_TRACE (sync ? "sync on" : "sync off");
        const long step = sync ? syncStep : freeStep;

        RiffPlayer p;
        fillBar (p.riff);
        p.box.metronomeOn = true;
        p.play (sync);
        p.engine.run (firstFrame + 16 * step);

        EXPECT_EQ (p.callsBetween (0, firstFrame + 16 * step), expectedBar (step, firstFrame));
        EXPECT_EQ (p.engine.midiOutCalls, (int) p.engine.calls.size());
        EXPECT_EQ (p.engine.voiceCalls, (int) p.engine.calls.size());
        EXPECT_EQ (p.box.getDroppedDelays(), 0);

        p.engine.run (1);
        const long stopFrame = p.engine.frame;
        p.stop();
        EXPECT_EQ (p.callsBetween (stopFrame, stopFrame),
                   (std::vector<std::string> { at (stopFrame, "ctrl t5 s-1 f-1 v-1"), at (stopFrame, "midi 90 n24 v80"),
                                               at (stopFrame, "midi 80 n24 v80") }));
        EXPECT_FALSE (p.box.isPlaying());
        p.engine.run (step * 4);
        EXPECT_EQ (p.callsBetween (stopFrame + 1, p.engine.frame).size(), 0u);
    }
}

namespace
{
ZnRiffNote fxNote (int begin, int end, int sound, int velocity)
{
    ZnRiffNote n;
    n.kind = ZnRiffNote::fxNote;
    n.begin = begin;
    n.end = end;
    n.articulation = sound;
    n.velocity = velocity;
    return n;
}

/** Lanes an edit may leave: notes that overlap, a list out of begin order,
    and notes reaching past the riff's end (16 steps) on the FX lane and on
    string 2. */
void fillOverlappingLanes (ZnRiff& riff)
{
    riff.fxNotes = { fxNote (0, 0, 3, 100), fxNote (14, 17, 4, 101), fxNote (0, 15, 5, 102) };
    riff.stringNotes[1] = { stringNote (3, 5, 3, 90, 63), stringNote (0, 5, 1, 91, 61) };
    riff.stringNotes[2] = { stringNote (10, 20, 4, 92, 64), stringNote (12, 15, 5, 93, 65),
                            stringNote (14, 18, 6, 94, 66) };
}

/** The calls of two passes through the riff and the first step of a third,
    without the sustain key switches. */
std::vector<std::string> playTwice (RiffPlayer& p)
{
    p.play (true);
    p.engine.run (firstFrame + 32 * syncStep);
    std::vector<std::string> calls;
    for (auto& c : p.engine.calls)
        if (c.find (" n24 ") == std::string::npos)
            calls.push_back (c);
    return calls;
}
} // namespace

// Each step sends the messages of the notes that begin or end on it in list
// order, whether or not the notes of a lane overlap or follow in begin order;
// at position 0 the notes reaching past the end go off among those that end
// on the last step, and an FX note's off comes before its on.
TEST (RiffPlayback, StepsPlayTheirNotesInListOrderAndNotesPastTheEndAreSilent)
{
    RiffPlayer p;
    fillOverlappingLanes (p.riff);
    const auto calls = playTwice (p);
    const auto f = [] (long n) { return firstFrame + n * syncStep; };
    // The first step: no step before it, so only the notes reaching past the end go off.
    std::vector<std::string> expected {
        at (f (0), "midi 90 n89 v100"), at (f (0), "midi 80 n90 v101"), at (f (0), "midi 90 n91 v102"),
        at (f (0), "ctrl t0 s1 f1 v91"), at (f (0), "ctrl t1 s2 f4 v64"), at (f (0), "ctrl t1 s2 f6 v66"),
    };
    for (const long pass : { 0, 16 })
    {
        const auto g = [&f, pass] (long n) { return f (pass + n); };
        expected.insert (expected.end(), {
            at (g (1), "midi 80 n89 v100"),
            at (g (3), "ctrl t0 s1 f3 v90"),
            at (g (6), "ctrl t1 s1 f3 v63"), at (g (6), "ctrl t1 s1 f1 v61"),   // list order, not begin order
            at (g (10), "ctrl t0 s2 f4 v92"),
            at (g (12), "ctrl t0 s2 f5 v93"),
            at (g (14), "midi 90 n90 v101"), at (g (14), "ctrl t0 s2 f6 v94"),
            // Position 0 again: the notes ending on the last step and those reaching past the end go off.
            at (g (16), "midi 90 n89 v100"), at (g (16), "midi 80 n90 v101"),
            at (g (16), "midi 80 n91 v102"), at (g (16), "midi 90 n91 v102"),
            at (g (16), "ctrl t0 s1 f1 v91"),
            at (g (16), "ctrl t1 s2 f4 v64"), at (g (16), "ctrl t1 s2 f5 v65"), at (g (16), "ctrl t1 s2 f6 v66"),
        });
    }
    EXPECT_EQ (calls, expected);

    // Notes that lie wholly past the end, wherever they stand in a list,
    // short or long, change nothing.
    RiffPlayer q;
    fillOverlappingLanes (q.riff);
    for (int lane = 0; lane <= ZnRiff::fxLane; ++lane)
    {
        auto& list = *q.riff.listForLane (lane);
        const auto past = [lane] (int begin, int end)
        {
            return lane == ZnRiff::fxLane ? fxNote (begin, end, 6, 70) : stringNote (begin, end, 7, 70, 60);
        };
        list.push_front (past (40, 2047));
        for (int step = 16; step < 200; ++step)
            list.push_back (past (step, step + step % 3));
    }
    EXPECT_EQ (playTwice (q), calls);
}

TEST (RiffPlayback, StartsAtThePlayStartStep)
{
    RiffPlayer p;
    p.riff.stringNotes[0] = { stringNote (0, 0, 1, 100, 64), stringNote (5, 5, 2, 100, 64) };
    p.box.playStartStep = 5;
    p.play (true);
    p.engine.run (firstFrame + 11 * syncStep);

    EXPECT_EQ (p.engine.calls[2], at (firstFrame, "ctrl t0 s0 f2 v100"));
    EXPECT_EQ (p.callsBetween (firstFrame + 11 * syncStep, firstFrame + 11 * syncStep)[2],
               at (firstFrame + 11 * syncStep, "ctrl t0 s0 f1 v100"));
}

TEST (RiffPlayback, StepsFollowTheRiffTempoWithoutSync)
{
    // Host 120, riff 60: a step lasts twice as long as with sync.
    RiffPlayer p;
    p.riff.tempo = 60;
    EXPECT_DOUBLE_EQ (p.box.stepLengthFactor (false, 120.0), 2.0);
    EXPECT_DOUBLE_EQ (p.box.stepLengthFactor (true, 120.0), 1.0);

    // Hostile tempos never give a zero or negative step.
    for (int tempo : { 0, -120 })
    {
        p.riff.tempo = tempo;
        EXPECT_GT (p.box.stepLengthFactor (false, 120.0), 0.0);
        EXPECT_LT (p.box.stepLengthFactor (false, 120.0), 1000.0);
    }
}

TEST (RiffPlayback, OnlyOneSlideOutPerStep)
{
    RiffPlayer p;
    auto low = stringNote (0, 3, 1, 90, 64);
    low.legato = 3;
    low.expressionPos = 50;
    auto high = stringNote (0, 3, 2, 91, 64);
    high.legato = 3;
    p.riff.stringNotes[0] = { low };
    p.riff.stringNotes[2] = { high };
    p.play (true);
    p.engine.run (firstFrame + 4 * syncStep - 1);

    std::vector<std::string> slideOuts;
    for (auto& c : p.engine.calls)
        if (c.find ("n27") != std::string::npos)
            slideOuts.push_back (c);
    // 50 % of 4 steps after the step, with the lowest string's velocity.
    EXPECT_EQ (slideOuts, (std::vector<std::string> { at (firstFrame + 2 * syncStep, "midi 90 n27 v90") }));
}

TEST (RiffPlayback, FxNotesMetronomeAndVelocityProportion)
{
    RiffPlayer p;
    ZnRiffNote fx;
    fx.kind = ZnRiffNote::fxNote;
    fx.begin = 1;
    fx.end = 2;
    fx.articulation = 3;   // "Scratch 1", MIDI 89
    fx.velocity = 100;
    p.riff.fxNotes = { fx };
    p.riff.stringNotes[0] = { stringNote (0, 0, 0, 100, 64) };
    p.box.velocityProportion = 10;   // "R-Vel Prop" 0
    p.box.metronomeOn = true;
    p.box.metronomeSound = 3;        // "Slap Left", MIDI 92
    p.box.metronomeVelocity = 50;
    p.play (true);
    p.engine.run (firstFrame + 4 * syncStep);

    EXPECT_EQ (p.engine.calls[2], at (firstFrame, "ctrl t0 s0 f0 v10"));
    EXPECT_EQ (p.callsBetween (firstFrame + syncStep, firstFrame + 3 * syncStep)[0], at (firstFrame + syncStep, "midi 90 n89 v100"));
    EXPECT_EQ (p.callsBetween (firstFrame + 2 * syncStep, firstFrame + 3 * syncStep),
               (std::vector<std::string> {
                                           at (firstFrame + 3 * syncStep, "midi 80 n89 v100") }));
    EXPECT_EQ (p.callsBetween (firstFrame + 4 * syncStep, firstFrame + 4 * syncStep),
               (std::vector<std::string> { at (firstFrame + 4 * syncStep, "midi 90 n92 v50") }));
}

TEST (RiffPlayback, VibratoEndsWithTheNoteAndOnStop)
{
    RiffPlayer p;
    auto n = stringNote (0, 1, 0, 100, 64);
    n.vibratoRange = 40;
    p.riff.stringNotes[0] = { n };
    p.play (true);
    p.engine.run (firstFrame);

    ASSERT_FALSE (p.engine.calls.empty());
    EXPECT_EQ (p.engine.calls.back(), at (firstFrame, "ctrl t0 s0 f0 v100 vib"));
    ASSERT_FALSE (p.engine.params.empty());
    EXPECT_EQ (p.engine.params.back().id, 20);
    EXPECT_FLOAT_EQ (p.engine.params.back().value, 0.4f);

    // Stopping while the vibrato runs returns "M-Vibrato" to 0.
    p.stop();
    EXPECT_EQ (p.engine.params.back().id, 20);
    EXPECT_EQ (p.engine.params.back().value, 0.0f);

    // Left alone, it ends after the note's sounding length (2 steps).
    RiffPlayer q;
    q.riff.stringNotes[0] = { n };
    q.play (true);
    q.engine.run (firstFrame + 2 * syncStep);
    EXPECT_EQ (q.engine.params.back().id, 20);
    EXPECT_EQ (q.engine.params.back().value, 0.0f);
    EXPECT_EQ (q.engine.params.back().frame, firstFrame + 2 * syncStep);
}

TEST (RiffPlayback, BendDrawsTheCurveAndBendsWithoutPointsPlayFlat)
{
    RiffPlayer p;
    auto bent = stringNote (0, 0, 5, 100, 64);
    bent.setBendType (1);   // (0, 0) (0.5, 4)
    auto flat = stringNote (2, 2, 5, 100, 64);
    flat.bendType = 2;      // a bend type read without points
    auto odd = stringNote (4, 4, 5, 100, 64);
    odd.bendType = 1;       // edited points outside the curve's domain
    odd.bendPointCount = 3;
    odd.bendPoints = { { { 0.5, -5 }, { 0.5, 4 }, { 0.2, 2 }, {} } };
    p.riff.stringNotes[0] = { bent, flat, odd };
    p.play (true);
    p.engine.run (firstFrame + 5 * syncStep);

    float highest = -1.0f;
    for (auto& change : p.engine.params)
    {
        if (change.id != 19)
            continue;
        EXPECT_TRUE (std::isfinite (change.value));
        highest = std::max (highest, change.value);
    }
    EXPECT_FLOAT_EQ (highest, 1.0f);
    EXPECT_EQ (p.callsBetween (firstFrame + 2 * syncStep, firstFrame + 2 * syncStep).back(),
               at (firstFrame + 2 * syncStep, "ctrl t0 s0 f5 v100 bend"));
    // Each curve ends back at 0; the pointless bend sets nothing in between.
    for (auto& change : p.engine.params)
        if (change.id == 19 && change.frame > firstFrame + syncStep + 1 && change.frame < firstFrame + 4 * syncStep)
            ADD_FAILURE() << "bend set at frame " << change.frame;
    p.engine.run (2 * syncStep);
    EXPECT_EQ (p.engine.params.back().id, 19);
    EXPECT_EQ (p.engine.params.back().value, 0.0f);
}

TEST (RiffPlayback, SwingMovesStepsByAtMostHalfTheSwingInTicks)
{
    RiffPlayer p;
    for (int s = 0; s < 16; ++s)
        p.riff.stringNotes[0].push_back (stringNote (s, s, s % 2, 100, 64));
    p.box.swing = 100;
    p.play (true);
    p.engine.run (firstFrame + 16 * syncStep);

    const long maxShift = 50 * syncStep / 120;   // 50 riff ticks of a 120-tick step
    int noteOns = 0;
    bool anyShifted = false;
    for (auto& c : p.engine.calls)
    {
        if (c.find ("ctrl t0") == std::string::npos)
            continue;
        const long nominal = firstFrame + noteOns * syncStep;
        const long frame = std::stol (c);
        EXPECT_LE (std::abs (frame - nominal), maxShift + 1) << c;
        anyShifted = anyShifted || frame != nominal;
        ++noteOns;
    }
    EXPECT_GE (noteOns, 15);
    EXPECT_TRUE (anyShifted);
}

TEST (RiffPlayback, WithoutASnapshotStepsWaitAndDoNotAdvance)
{
    RiffPlayer p;
    p.box.setTimeSignature (2);
    p.box.turnOn (1.0, p.box.multiplier, &p.increment, 0.0, true, false, true);
    p.engine.addClock (&p.box);
    p.engine.run (firstFrame + 2 * syncStep);
    EXPECT_TRUE (p.engine.calls.empty());
    EXPECT_EQ (p.box.stepCount, 0.0);
}

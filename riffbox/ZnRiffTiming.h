#pragma once

/** Riff step arithmetic: steps per measure, step length in riff ticks
    (1/480 quarter note) and the metronome rule. Pure functions; any thread,
    real-time safe. */
class ZnRiffTiming
{
public:
    static constexpr int ticksPerQuarter = 480;
    static constexpr int maxStepsPerMeasure = 32;

    /** Steps per measure of TIME_SIGNATURES[index]; an index outside the
        table is limited to it. */
    static int stepsPerMeasure (int timeSignature) noexcept;

    /** 30 riff ticks per step, 20 for a triplet signature, shifted left by
        the quantize index (limited to 0..6). */
    static int ticksPerStep (int timeSignature, int quantize) noexcept;

    /** True when the metronome clicks on this step of a riff (any step
        number; the position within its measure is taken here). */
    static bool metronomeClicks (int step, int timeSignature, int quantize) noexcept;
};

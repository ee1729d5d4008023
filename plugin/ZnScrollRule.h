#pragma once

/** Where a horizontally scrolled view moves so that a target position stays
    in sight, with margins; and the target of the riff note map. Pure
    functions, any thread. Positions and widths in pixels. */
struct ZnScrollRule
{
    static constexpr double margin = 40.0;
    static constexpr double riffStepWidth = 34.0;

    /** The new view position for target x, viewport width w, current view
        position v and content width W. */
    static double viewPosition (double x, double w, double v, double W) noexcept
    {
        if (x > v + w - margin)
            return W - x >= w / 2.0 + margin ? x - w / 2.0 : x - margin;
        if (x < v + margin)
            return x >= w / 2.0 + margin ? x - w / 2.0 : 0.0;
        return v;
    }

    /** The riff note map's target: while the player runs, the step before
        its step count (wrapped into the riff's length); otherwise the first
        selected note's begin step, or 0 without a selection (-1). */
    static double riffTarget (bool playerOn, double stepCount, int lengthInSteps, int firstSelectedBegin) noexcept
    {
        if (playerOn && lengthInSteps > 0)
        {
            int step = ((int) stepCount - 1) % lengthInSteps;
            if (step < 0)
                step += lengthInSteps;
            return step * riffStepWidth;
        }
        return firstSelectedBegin >= 0 ? firstSelectedBegin * riffStepWidth : 0.0;
    }
};

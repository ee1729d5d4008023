#pragma once

/** One second-order section in Direct Form I with its own history. Coefficients are divided by
    a0. A new section has every coefficient and its history at 0 (it outputs silence).
    Single-threaded; `filter` is real-time safe. */
class RBJBiquad
{
public:
    virtual ~RBJBiquad() = default;

    /** Clears the history; coefficients stay. */
    virtual void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    /** One sample: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
    virtual double filter (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void setCoefficients (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
    {
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
        a1 = newA1;
        a2 = newA2;
    }

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double y1 = 0.0, y2 = 0.0, x1 = 0.0, x2 = 0.0;
    /** Hz: the rate of the last design. */
    float sampleRate = 44100.0f;
};

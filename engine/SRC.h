#pragma once

/** One stage of the host-rate conversion chain. Stages keep their state
    from call to call, so a signal cut into blocks converts seamlessly.
    Audio thread: the interpolate calls neither allocate nor lock; a call
    asked for 0 outputs writes nothing and keeps the stage's state. */
class SRC
{
public:
    virtual ~SRC() = default;

    /** One channel (the left channel's state). */
    virtual void interpolate (const float* input, int inputCount, float* output, int outputCount) noexcept = 0;

    /** Two channels, each with its own state. */
    virtual void interpolate (const float* const* inputs, int inputCount, float* const* outputs,
                              int outputCount) noexcept = 0;

    /** The input frames needed, in the current state, to write outputCount
        frames; never negative. Changes nothing. */
    virtual int getExpectedInputNumber (int outputCount) const noexcept = 0;

    /** Back to the state of a new stage: nothing of the signal converted so
        far comes out later. Audio thread; no allocation. */
    virtual void reset() noexcept = 0;
};

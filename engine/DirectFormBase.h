#pragma once

/** One FIR branch of a polyphase stage: one input in, one output kept. */
class DirectFormBase
{
public:
    virtual ~DirectFormBase() = default;
    virtual void process (float input) noexcept = 0;
    virtual float getOutput() const noexcept = 0;
    /** Forgets every input: the branch as built. */
    virtual void reset() noexcept = 0;
};

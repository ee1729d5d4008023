#pragma once

/** A per-frame timer in the instrument's clock list.

    The owner arms a clock with turnOn() and then hands it to the instrument's
    addClock(); a member clock is re-armed only once it is out of the list.
    The instrument calls tick() once per engine frame on the holder of its
    clock gate (the audio thread in its block), and drops the clock (calling turnOff(), deleting it when
    autoDelete is set) when tick() returns true or isOn is false after a tick.

    Time is counted in the owner's unit (quarter notes per engine frame for
    every owner in this program): `increment` points at the owner's per-frame
    step and is read on every tick, so a tempo change reaches running clocks at
    once; one step of the clock spans interval x multiplier.
    Nothing here allocates or locks. */
class ZnClock
{
public:
    ZnClock() = default;
    virtual ~ZnClock() = default;

    /** One engine frame: advances tickPosition by *increment and calls onHit()
        when the next hit time is reached. Returns true when the clock has
        finished and is to leave the instrument's list. */
    virtual bool tick()
    {
        if (! isOn)
            return false;
        tickPosition += *increment;
        return reachesHit (tickPosition) ? onHit() : false;
    }

    /** Whether the next tick() may do more than advance the position: hit, finish, or find the
        clock off (the instrument then drops it). The same test as tick()'s, on the same numbers,
        without changing anything; a subclass whose tick() tests more than reachesHit() overrides
        it (answering true is always safe). The instrument renders its voices on through frames
        at which no clock may act. */
    virtual bool mayActAtNextTick() const noexcept { return ! isOn || reachesHit (tickPosition + *increment); }

    /** Whether the clock at this position has reached its next hit time. */
    virtual bool reachesHit (double position) const noexcept
    {
        return position >= (stepCount + stepOffset) * (multiplier * interval) + start;
    }

    /** The host position p in the owner's unit at the start of a host block.
        With followHost, when the clock is ahead by more than 0.1 its start
        moves so that it keeps its progress; the position then becomes p.
        Does nothing unless followHost is set. */
    virtual void setPpqStart (double p)
    {
        if (! followHost)
            return;
        if (tickPosition - p > (double) 0.1f)
            start = p - (tickPosition - start);
        tickPosition = p;
    }

    /** Arms the clock: one step spans newInterval x newMultiplier position
        units from newStart; with fireAtStart the first hit comes at the first
        tick, otherwise one step later. stepOffset keeps its value.
        `inc` must stay valid while the clock runs. */
    virtual void turnOn (double newInterval, double newMultiplier, const double* inc, double newStart,
                         bool fireAtStart, bool deleteWhenDone, bool followsHost)
    {
        interval = newInterval;
        multiplier = newMultiplier;
        increment = inc;
        start = newStart;
        tickPosition = newStart;
        stepCount = fireAtStart ? 0.0 : 1.0;
        autoDelete = deleteWhenDone;
        followHost = followsHost;
        isOn = true;
    }

    /** Stops the clock; the instrument calls it when the clock leaves its list. */
    virtual void turnOff() { isOn = false; }

    /** The clock's action at a hit; returns true when the clock has finished. */
    virtual bool onHit() = 0;

    double tickPosition = 0.0;
    double interval = -1.0;
    double multiplier = -1.0;
    const double* increment = nullptr;
    double start = 0.0;
    double stepOffset = 0.0;
    double stepCount = 0.0;
    bool isOn = false;
    bool autoDelete = false;
    bool followHost = true;
};

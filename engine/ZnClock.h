#pragma once

/** Abstract per-sample timer of the instrument's clock list.

    The owner arms a clock with turnOn, then appends it to the instrument's
    clock list; the instrument calls tick once per engine frame under its
    clock lock, and drops the clock (calling turnOff, deleting it when
    autoDelete is set) when tick returns true or isOn is false after a tick.

    Times are in the unit of the value behind increment (quarter notes per
    engine frame for every owner in this program). Audio thread, under the
    instrument's clock lock; real-time safe. */
class ZnClock
{
public:
    virtual ~ZnClock() = default;

    /** One engine frame: advances tickPosition by *increment and calls onHit
        when the next hit time is reached. Returns true when the clock has
        finished and is to leave the clock list. */
    virtual bool tick()
    {
        if (! isOn)
            return false;
        tickPosition += *increment;
        const double nextHit = (stepCount + stepOffset) * (multiplier * interval) + start;
        if (tickPosition >= nextHit)
            return onHit();
        return false;
    }

    /** Follows a host position ppq (quarter notes): when the clock is ahead
        by more than 0.1 its start moves so that it keeps its progress; the
        position then becomes ppq. Does nothing unless followHost is set. */
    virtual void setPpqStart (double ppq)
    {
        if (! followHost)
            return;
        if (tickPosition - ppq > (double) 0.1f)
            start = ppq - (tickPosition - start);
        tickPosition = ppq;
    }

    /** Arms the clock: one step spans newInterval x newMultiplier position
        units from newStart; with fireAtStart the first hit comes at the
        first tick, otherwise one step later. stepOffset keeps its value.
        newIncrement must stay valid while the clock runs. */
    virtual void turnOn (double newInterval, double newMultiplier, double* newIncrement, double newStart,
                         bool fireAtStart, bool newAutoDelete, bool newFollowHost)
    {
        interval = newInterval;
        multiplier = newMultiplier;
        increment = newIncrement;
        start = newStart;
        tickPosition = newStart;
        stepCount = fireAtStart ? 0.0 : 1.0;
        autoDelete = newAutoDelete;
        followHost = newFollowHost;
        isOn = true;
    }

    /** Stops the clock; the instrument calls it when the clock leaves its list. */
    virtual void turnOff() { isOn = false; }

    /** The clock's action at a hit; returns true when the clock has finished. */
    virtual bool onHit() = 0;

    double tickPosition = 0.0;
    double interval = -1.0;
    double multiplier = -1.0;
    double* increment = nullptr;
    double start = 0.0;
    double stepOffset = 0.0;
    double stepCount = 0.0;
    bool isOn = false;
    bool autoDelete = false;
    bool followHost = true;
};

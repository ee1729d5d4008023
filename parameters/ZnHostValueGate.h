#pragma once

class ZnParam;
class ZnParamFloat;
class ZnParamInt;
class ZnParamBool;

/** The host-parameter adapters' shared handling of a value the host set.

    A value is dropped when it is the program's own report coming back
    (programSetting_), while the user drags the parameter (gestureOpen_), or
    when it equals the current value; otherwise it goes to the bound
    parameter's valueCallback_ (the list's dispatch) with hostSetting_ raised,
    so that it is not reported back, and the parameter's controls are marked
    for refresh. Any thread; no allocation, no lock. */
struct ZnHostValueGate
{
    /** Floats and frequencies: equal within 2^-23 (absolute) of the value the
        host sees (the list's getParameter, a percentage for "M-Width"). */
    static void applyFloat (ZnParamFloat& param, float value);
    /** Integers: equal when exactly equal; dispatched as a whole float. */
    static void applyInt (ZnParamInt& param, int value);
    /** Switches: dispatched as +1 (on) or -1 (off), never 0. */
    static void applyBool (ZnParamBool& param, bool on);

private:
    static bool blocked (const ZnParam& param);
    static void deliver (ZnParam& param, float value);
};

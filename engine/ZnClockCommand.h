#pragma once

class ZnClockCommandTarget;

/** One change to the clock list or to a player, handed to whichever thread
    holds the clock gate (see ZnClockGate). A plain value: it is copied into
    a fixed queue and never owns what `object` points at; the target says
    what its codes mean and who owns `object` afterwards. */
struct ZnClockCommand
{
    ZnClockCommandTarget* target = nullptr;
    int code = 0;
    int a = 0;
    int b = 0;
    double value = 0.0;
    void* object = nullptr;
    int c = 0;
    double value2 = 0.0;
};

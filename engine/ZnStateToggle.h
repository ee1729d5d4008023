#pragma once

#include "engine/ZnClock.h"

/** Flips one flag once, when its interval has passed (audio thread). The
    target must outlive the clock's time in the list. */
class ZnStateToggle : public ZnClock
{
public:
    explicit ZnStateToggle (bool* target = nullptr) : toggleTarget (target) {}

    bool onHit() override
    {
        *toggleTarget = ! *toggleTarget;
        return true;
    }

    bool* toggleTarget = nullptr;
};

#pragma once

#include "engine/ZnClock.h"

class ZnPluginExtAPI;

/** Ends a vibrato after a time: fires once when its position has advanced
    interval x multiplier (start and step count do not enter the test), and
    its turnOff sets "M-Vibrato" (parameter 20) back to 0, so the vibrato ends
    when the clock fires, is removed or the instrument resets. Audio thread. */
class ZnAutoModWheelV1 : public ZnClock
{
public:
    explicit ZnAutoModWheelV1 (ZnPluginExtAPI* api = nullptr) : extApi (api) {}

    bool reachesHit (double position) const noexcept override { return position >= interval * multiplier; }
    bool onHit() override { return true; }
    void turnOff() override;

    ZnPluginExtAPI* extApi = nullptr;
};

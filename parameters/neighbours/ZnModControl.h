#pragma once

#include <array>
#include <atomic>

class ZnInstrument;
class ZnParameterList;
class ZnParamFloat;
class ZnParamBool;

/** Stand-in for the engine's modulation control, reduced to the table and
    flags that the parameter list fills and raises. Owned by the list. */
class ZnModControl
{
public:
    ZnModControl (ZnInstrument* instrument, ZnParameterList* list)
        : instrument_ (instrument), list_ (list) {}

    ZnInstrument* instrument_;
    ZnParameterList* list_;

    /** Nine float parameters filled by the list (ten places), then the
        automatic-modulation switch. */
    std::array<ZnParamFloat*, 10> floatParams_ {};
    ZnParamBool* autoModParam_ = nullptr;

    std::atomic<bool> vibratoChanged_ { false };
    std::atomic<bool> timeChanged_ { false };
    std::atomic<bool> volumeRangeChanged_ { false };
    std::atomic<bool> pitchRangeChanged_ { false };
};

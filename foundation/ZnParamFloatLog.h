#pragma once

#include "foundation/ZnParamFloat.h"

/** A frequency parameter: always 20 to 20000 Hz, default 1000 Hz, resettable,
    whatever numbers its definition gives. The host shows it on a logarithmic
    scale; without a host parameter it maps normalised numbers linearly. */
class ZnParamFloatLog : public ZnParamFloat
{
public:
    ZnParamFloatLog();
    ~ZnParamFloatLog() override;

    float convertFromNormValue (float normalised) override;

    /** As ZnParam::assignParam, but with min 20, max 20000, default 1000 and
        resettable, whatever it is given. */
    void assignParam (juce::String name, int id, float min, float max, float defaultValue,
                      juce::String tooltip, ZnParam** table);
};

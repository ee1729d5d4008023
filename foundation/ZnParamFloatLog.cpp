/*
 * Pins a frequency parameter's range and default, leaving storage and host reporting to
 * ZnParamFloat.
 */
#include "foundation/ZnParamFloatLog.h"

ZnParamFloatLog::ZnParamFloatLog() : ZnParamFloat (kindFloatLog, 1.0f) {}

ZnParamFloatLog::~ZnParamFloatLog() = default;

float ZnParamFloatLog::convertFromNormValue (float normalised)
{
    if (hostParameter_ != nullptr)
        return hostParameter_->convertFrom0to1 (normalised);
    // Here 0.5 gives 20 + 19980 x 0.5 = 10010, far above the logarithmic midpoint near 632.
    return min_ + (max_ - min_) * normalised;
}

void ZnParamFloatLog::assignParam (juce::String name, int id, float, float, float,
                                   juce::String tooltip, ZnParam** table)
{
    ZnParam::assignParam (std::move (name), id, 20.0f, 20000.0f, 1000.0f, std::move (tooltip), table, true);
}

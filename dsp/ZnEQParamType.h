#pragma once

/** The band property an equaliser's `setParam` changes. */
enum ZnEQParamType
{
    eqType = 0,
    eqQ = 1,
    eqGain = 2,
    eqOrder = 3,
    eqFrequency = 4,
    eqActivated = 5,
    eqEnabled = 6
};

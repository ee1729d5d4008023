#include "engine/ZnAutoModWheelV1.h"

#include "engine/ZnPluginExtAPI.h"

bool ZnAutoModWheelV1::tick()
{
    if (! isOn)
        return false;
    tickPosition += *increment;
    return tickPosition >= interval * multiplier ? onHit() : false;
}

void ZnAutoModWheelV1::turnOff()
{
    isOn = false;
    if (extApi != nullptr)
        extApi->setParameterFromAudio (20, 0.0f);
}

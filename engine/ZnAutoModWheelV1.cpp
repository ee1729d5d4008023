/*
 * Ends the vibrato by returning parameter 20 to zero.
 */
#include "engine/ZnAutoModWheelV1.h"

#include "engine/ZnPluginExtAPI.h"

void ZnAutoModWheelV1::turnOff()
{
    isOn = false;
    if (extApi != nullptr)
        extApi->setParameterFromAudio (20, 0.0f);
}

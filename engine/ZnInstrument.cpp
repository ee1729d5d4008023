#include "engine/ZnInstrument.h"

#include "engine/ZnDSHelper.h"
#include "plugin/ZnPluginExtAPI.h"

juce::CriticalSection ZnInstrument::instrumentCreateFinishCS_;

ZnInstrument::ZnInstrument()
    : dsHelper (&ZnDSHelper::getInstance())
{
    velocityGain[0] = 0.0f;
    for (int v = 1; v < 128; ++v)
        velocityGain[(size_t) v] = (float) v / 127.0f;
}

bool ZnInstrument::isHostNonRealtime() const noexcept
{
    if (renderingOffline.load (std::memory_order_relaxed))
        return true;
    return extApi != nullptr && extApi->isHostNonRealtime();
}

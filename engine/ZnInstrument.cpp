#include "engine/ZnInstrument.h"

juce::CriticalSection ZnInstrument::instrumentCreateFinishCS_;

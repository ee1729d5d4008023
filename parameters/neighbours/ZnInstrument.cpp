/*
 * Defines the single lock that all instances in the process share.
 */
#include "parameters/neighbours/ZnInstrument.h"

juce::CriticalSection ZnInstrument::instrumentCreateFinishCS_;

#pragma once

#include <juce_core/juce_core.h>

/** Stand-in for the engine root, reduced to what the parameter list touches
    while it is built. */
class ZnInstrument
{
public:
    /** Sample layer boundaries; the parameter list appends its defaults when
        it is built. Message thread while the processor is built. */
    juce::Array<int> layerList_;

    /** Held by a standalone build around every parameter change. */
    static juce::CriticalSection instrumentCreateFinishCS_;
};

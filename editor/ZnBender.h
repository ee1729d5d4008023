#pragma once

#include "ui/ZnKnob.h"

/** The pitch-bend wheel: a knob that springs back to the middle of its
    range when released. The centre is set (with synchronous notification,
    so the listener sends it) before the framework's release ends the drag,
    so the return lies inside the drag gesture. Message thread only. */
class ZnBender : public ZnKnob
{
public:
    using ZnKnob::ZnKnob;
    ~ZnBender() override = default;

    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnBender)
};

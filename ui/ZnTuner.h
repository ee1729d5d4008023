#pragma once

#include "ui/ZnKnob.h"
#include "ui/ZnLabel.h"

#include <vector>

/** A string-tuner knob (interval 1, 20 pixels for the full range) that shows
    its linked labels while pressed and sends a change message on press so
    that the owner can fill them first. Labels are not owned; null entries
    are skipped. Message thread only. */
class ZnTuner : public ZnKnob
{
public:
    /** value has no effect. */
    ZnTuner (juce::Slider::Listener* listener, double value, const char* imageData, int imageSize,
             ZnParameterList* list, int id);
    ~ZnTuner() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::vector<ZnLabel*> linkedLabels { nullptr, nullptr };

private:
    void showLabels (bool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTuner)
};

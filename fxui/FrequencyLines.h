#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The frequency grid under an equaliser graph: 28 vertical lines (20, 30,
    .. 100, 200, .. 1000, 2000, .. 10000, 20000 Hz) across a 1002 x 188
    area, drawn faintly in white. Message thread only. */
class FrequencyLines : public juce::Component
{
public:
    FrequencyLines();
    ~FrequencyLines() override = default;

    void paint (juce::Graphics&) override;

    /** The column of grid frequency f in a grid 1002 pixels wide. */
    static float columnOf (int frequency);

    static const std::array<int, 28> frequencies;
    std::array<juce::Path, 28> lines;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyLines)
};

/*
 * Lays out the grid's vertical lines once, at construction, on a logarithmic frequency axis;
 * paint() just strokes them. The columns are fixed pixels, so resizing the component does not move
 * them.
 */
#include "fxui/FrequencyLines.h"

#include <cmath>

const std::array<int, 28> FrequencyLines::frequencies { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200,
                                                        300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000,
                                                        4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };

float FrequencyLines::columnOf (int f)
{
    // Three decades share 1002 pixels, 334 each: 20 Hz falls at 0, 200 Hz at 334, 2000 Hz at 668.
    return (float) (std::log10 ((double) f / 20.0) / (std::log10 (20000.0) - std::log10 (20.0)) * 1002.0);
}

FrequencyLines::FrequencyLines()
{
    setInterceptsMouseClicks (false, false);
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const float x = columnOf (frequencies[i]);
        lines[i].startNewSubPath (x, 0.0f);
        lines[i].lineTo (x, 187.0f);
    }
}

void FrequencyLines::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x0fffffff));
    for (const auto& line : lines)
        g.strokePath (line, juce::PathStrokeType (1.0f));
}

/*
 * Gives the host a logarithmic view of one parameter: the constructor hands the framework a range
 * whose conversions call the two static mappings here, and a text function that calls
 * frequencyText. Values the host sets come back through valueChanged and go on to the shared gate.
 */
#include "parameters/juceParameterFloatLog.h"

#include "parameters/ZnHostValueGate.h"
#include "foundation/ZnParamFloatLog.h"

#include <cmath>

namespace
{
juce::NormalisableRange<float> logRange (float start, float end)
{
    // The third function takes the place of step snapping: a value is only clamped to the range.
    return { start, end,
             [] (float s, float e, float n) { return juceParameterFloatLog::frequencyFromNormalised (s, e, n); },
             [] (float s, float e, float f) { return juceParameterFloatLog::normalisedFromFrequency (s, e, f); },
             [] (float s, float e, float f) { return juce::jlimit (s, e, f); } };
}
} // namespace

juceParameterFloatLog::juceParameterFloatLog (ZnParamFloatLog& bound, const juce::String& idText,
                                              const juce::String& name, float start, float end, float defaultValue)
    : juce::AudioParameterFloat (juce::ParameterID { idText, 1 }, name, logRange (start, end), defaultValue,
                                 juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                     [] (float value, int maximumLength) { return frequencyText (value, maximumLength); })),
      bound_ (bound)
{
}

juceParameterFloatLog::~juceParameterFloatLog() = default;

float juceParameterFloatLog::frequencyFromNormalised (float start, float end, float normalised) noexcept
{
    // With 20 to 20000, normalised 0.5 gives 10^(1.301 + 0.5 x 3), about 632.46.
    const float lowLog = std::log10 (start);
    return std::pow (10.0f, lowLog + normalised * (std::log10 (end) - lowLog));
}

float juceParameterFloatLog::normalisedFromFrequency (float start, float end, float frequency) noexcept
{
    // Both limits must be above 0 and differ, because the difference of their logarithms is the
    // divisor.
    const float lowLog = std::log10 (start);
    return (std::log10 (frequency) - lowLog) / (std::log10 (end) - lowLog);
}

juce::String juceParameterFloatLog::frequencyText (float value, int maximumLength)
{
    const juce::String text ((double) value, 2, false);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

void juceParameterFloatLog::valueChanged (float newValue)
{
    ZnHostValueGate::applyFloat (bound_, newValue);
}

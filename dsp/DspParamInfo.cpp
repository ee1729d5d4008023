/*
 * Describes design parameters and converts them between native units, a 0..1 control value and
 * text. The constructor picks one conversion pair and one text function as member pointers, and
 * toControlValue, toNativeValue and toString call through them. No conversion clamps its input, so
 * a value outside the range maps outside 0..1.
 */
#include "dsp/DspParamInfo.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Dsp
{
namespace
{
// Natural logarithm of 1.5; it turns std::log into base 1.5, matching the std::pow in logToNative.
constexpr double ln1_5 = 0.4054651081081644;
}

ParamInfo::ParamInfo()
{
    throw std::logic_error ("invalid usage of ParamInfo");
}

ParamInfo::ParamInfo (int id, std::string label, std::string name, double minimum, double maximum,
                      double defaultValue, Mapping mapping, Text text)
    : id_ (id), label_ (std::move (label)), name_ (std::move (name)), min_ (minimum), max_ (maximum), default_ (defaultValue)
{
    switch (mapping)
    {
        case Mapping::Int:  toControl_ = &ParamInfo::intToControl;  toNative_ = &ParamInfo::intToNative;  break;
        case Mapping::Real: toControl_ = &ParamInfo::realToControl; toNative_ = &ParamInfo::realToNative; break;
        case Mapping::Log:  toControl_ = &ParamInfo::logToControl;  toNative_ = &ParamInfo::logToNative;  break;
        case Mapping::Pow2: toControl_ = &ParamInfo::pow2ToControl; toNative_ = &ParamInfo::pow2ToNative; break;
    }
    switch (text)
    {
        case Text::Int:  toText_ = &ParamInfo::intToText;  break;
        case Text::Hz:   toText_ = &ParamInfo::hzToText;   break;
        case Text::Real: toText_ = &ParamInfo::realToText; break;
    }
}

ParamInfo ParamInfo::sampleRate() { return { 0, "Fs", "Sample Rate", 11025, 192000, 44100, Mapping::Real, Text::Hz }; }
ParamInfo ParamInfo::order() { return { 7, "Order", "Order", 1, 6, 2, Mapping::Int, Text::Int }; }
ParamInfo ParamInfo::frequency (const std::string& name) { return { 1, "Fc", name, 10, 22040, 2000, Mapping::Log, Text::Hz }; }
// With Pow2 the range holds exponents but the default is native: Q runs from 1/16 to 16, and the
// default 1 maps to control 0.5.
ParamInfo ParamInfo::resonance() { return { 2, "Q", "Resonance", -4, 4, 1, Mapping::Pow2, Text::Real }; }
ParamInfo ParamInfo::bandwidth() { return { 4, "BW", "Bandwidth (Hz)", 10, 22040, 1720, Mapping::Log, Text::Hz }; }

ParamInfo ParamInfo::butterworth (int index, bool bandPass)
{
    // The index is a table position, not the parameter id: index 1 gives the order, whose id is 7.
    switch (index)
    {
        case 0: return sampleRate();
        case 1: return order();
        case 2: return frequency (bandPass ? "Center Frequency" : "Cutoff Frequency");
        case 3: return bandPass ? bandwidth() : resonance();
        default: break;
    }
    throw std::logic_error ("invalid usage of ParamInfo");
}

double ParamInfo::intToControl (double x) const { return (x - min_) / (max_ - min_); }
double ParamInfo::intToNative (double c) const { return std::floor ((max_ - min_) * c + min_ + 0.5); }
double ParamInfo::realToControl (double x) const { return (x - min_) / (max_ - min_); }
double ParamInfo::realToNative (double c) const { return (max_ - min_) * c + min_; }

double ParamInfo::logToControl (double x) const
{
    const double l0 = std::log (min_) / ln1_5;
    const double l1 = std::log (max_) / ln1_5;
    // Equal frequency ratios take equal control steps: 2000 Hz in 10..22040 maps to about 0.688.
    // The minimum and x must be above 0 for the logarithm.
    return (std::log (x) / ln1_5 - l0) / (l1 - l0);
}

double ParamInfo::logToNative (double c) const
{
    const double l0 = std::log (min_) / ln1_5;
    const double l1 = std::log (max_) / ln1_5;
    return std::pow (1.5, l0 + c * (l1 - l0));
}

double ParamInfo::pow2ToControl (double x) const { return (std::log2 (x) - min_) / (max_ - min_); }
double ParamInfo::pow2ToNative (double c) const { return std::pow (2.0, min_ + c * (max_ - min_)); }

// The cast drops the fraction, so 2.9 reads "2".
std::string ParamInfo::intToText (double x) const { return std::to_string ((int) x); }
std::string ParamInfo::hzToText (double x) const { return std::to_string ((int) x) + " Hz"; }

std::string ParamInfo::realToText (double x) const
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.3f", x);
    return text;
}
} // namespace Dsp

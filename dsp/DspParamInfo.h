#pragma once

#include <string>

namespace Dsp
{
/** The description of one design parameter: id, label, name, range, default and its mappings
    between native units and a 0..1 control value. A default-constructed description is invalid
    and raises std::logic_error("invalid usage of ParamInfo"). Any thread. */
class ParamInfo
{
public:
    enum class Mapping { Int, Real, Log, Pow2 };
    enum class Text { Int, Hz, Real };

    ParamInfo();
    ParamInfo (int id, std::string label, std::string name, double minimum, double maximum,
               double defaultValue, Mapping mapping, Text text);

    int getId() const noexcept { return id_; }
    const std::string& getLabel() const noexcept { return label_; }
    const std::string& getName() const noexcept { return name_; }
    double getMin() const noexcept { return min_; }
    double getMax() const noexcept { return max_; }
    double getDefaultValue() const noexcept { return default_; }

    double toControlValue (double nativeValue) const { return (this->*toControl_) (nativeValue); }
    double toNativeValue (double controlValue) const { return (this->*toNative_) (controlValue); }
    std::string toString (double nativeValue) const { return (this->*toText_) (nativeValue); }

    // The descriptions the Butterworth designs use, by parameter index.
    static ParamInfo sampleRate();
    static ParamInfo order();
    static ParamInfo frequency (const std::string& name);
    static ParamInfo resonance();
    static ParamInfo bandwidth();

    /** Index 0..3 of a Butterworth design (index 3: Q, or bandwidth for the band pass).
        Any other index raises std::logic_error("invalid usage of ParamInfo"). */
    static ParamInfo butterworth (int index, bool bandPass);

private:
    double intToControl (double x) const;
    double intToNative (double c) const;
    double realToControl (double x) const;
    double realToNative (double c) const;
    double logToControl (double x) const;
    double logToNative (double c) const;
    double pow2ToControl (double x) const;
    double pow2ToNative (double c) const;
    std::string intToText (double x) const;
    std::string hzToText (double x) const;
    std::string realToText (double x) const;

    int id_ = -1;
    std::string label_, name_;
    double min_ = 0.0, max_ = 0.0, default_ = 0.0;
    double (ParamInfo::*toControl_) (double) const = nullptr;
    double (ParamInfo::*toNative_) (double) const = nullptr;
    std::string (ParamInfo::*toText_) (double) const = nullptr;
};
} // namespace Dsp

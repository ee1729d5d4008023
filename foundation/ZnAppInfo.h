#pragma once

#include <juce_core/juce_core.h>
#include <string>

/** The maker's description of a product: its code, channel count, sample
    databases and the folders its data lives in.

    Implementations are process-wide, built once and read-only afterwards, so
    every query may be called from any thread without a lock. Paths are plain
    text joined with "/" and never end with a separator; nothing here checks
    or creates a folder.
*/
class ZnAppInfo
{
public:
    virtual std::string getAppName() const = 0;
    virtual int getInstNumChnls() const = 0;
    virtual std::string getDefaultDBName() const = 0;
    virtual int getNumSupportedDB() const = 0;
    virtual std::string getCommonDBName() const = 0;
    virtual std::string getSupportedDBName (int index) const = 0;

    virtual ~ZnAppInfo() = default;

    virtual juce::String getPresetsPath() const = 0;
    virtual juce::String getTunePath() const = 0;
    virtual juce::String getLocalisationPath() const = 0;
    virtual juce::String getRootPath() const = 0;
    virtual juce::String getRiffPath() const = 0;
    virtual juce::String getPatternPath() const { return {}; }
    virtual juce::String getChordPath() const { return {}; }
    virtual juce::String getTabPath() const = 0;
    virtual juce::String getZnPath() const = 0;
    virtual juce::Array<int> getExtIndices() const = 0;
};

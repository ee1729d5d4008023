#pragma once

#include "foundation/ZnAppInfo.h"

/** This product's application info: product code "QEL", two output channels,
    one sample database "QELFg" and the common database "QELCm".

    A function-local singleton, made on first use from any thread and shared
    by every plug-in instance in the process. The maker folder is the data
    root (see torvellDataRoot) + "/Olvar Sound", fixed when the object is made.
*/
class LocalAppInfo : public ZnAppInfo
{
public:
    static LocalAppInfo& getInstance();

    std::string getAppName() const override { return "QEL"; }
    int getInstNumChnls() const override { return 2; }
    std::string getDefaultDBName() const override { return getSupportedDBName (0); }
    int getNumSupportedDB() const override { return 1; }
    std::string getCommonDBName() const override { return getAppName() + "Cm"; }
    std::string getSupportedDBName (int index) const override;

    juce::String getPresetsPath() const override { return rootPath + "/" + "Presets"; }
    juce::String getTunePath() const override { return rootPath + "/" + "Tune"; }
    juce::String getLocalisationPath() const override { return rootPath + "/" + "Localisation"; }
    juce::String getRootPath() const override { return rootPath; }
    juce::String getRiffPath() const override { return makerPath + "/" + "Riffs" + "/" + "Bass"; }
    juce::String getTabPath() const override { return makerPath + "/" + "Tabs" + "/" + "Bass"; }
    juce::String getZnPath() const override { return makerPath; }
    juce::Array<int> getExtIndices() const override { return {}; }

    /** Builds an info whose maker folder lies in the given data root. The
        process-wide instance uses torvellDataRoot(); tests build their own. */
    explicit LocalAppInfo (const juce::String& dataRoot);

private:
    juce::String rootPath;
    juce::String makerPath;
};

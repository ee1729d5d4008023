/*
 * Derives the maker and product folders from one data root and serves a single process-wide
 * instance.
 */
#include "foundation/LocalAppInfo.h"

#include "foundation/TorvellDataRoot.h"

LocalAppInfo::LocalAppInfo (const juce::String& dataRoot)
{
    makerPath = dataRoot + "/" + "Olvar Sound";
    // Extends makerPath, so that must be set first.
    rootPath = makerPath + "/" + juce::String (getAppName());
}

LocalAppInfo& LocalAppInfo::getInstance()
{
    static LocalAppInfo instance { torvellDataRoot() };
    return instance;
}

std::string LocalAppInfo::getSupportedDBName (int index) const
{
    return index == 0 ? "QELFg" : "Error";
}

/*
 * Checks the fixed names and folder paths that an application-info object gives, and how the data
 * root above those folders is chosen. An object built directly takes its root as an argument,
 * while the shared instance takes the root of the test process. The last test changes environment
 * variables for the whole process, so it reads their values before its first change.
 */
#include "TestSupport.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/TorvellDataRoot.h"

#include <gtest/gtest.h>

#include <thread>

TEST (LocalAppInfo, ProductConstantsAndDatabaseNames)
{
    const auto& info = LocalAppInfo::getInstance();
    EXPECT_EQ (info.getAppName(), "QEL");
    EXPECT_EQ (info.getInstNumChnls(), 2);
    EXPECT_EQ (info.getNumSupportedDB(), 1);
    EXPECT_EQ (info.getSupportedDBName (0), "QELFg");
    // The count above is 1, so index 0 is the only valid one: 1 is the first past the end and -1
    // lies below the start.
    EXPECT_EQ (info.getSupportedDBName (1), "Error");
    EXPECT_EQ (info.getSupportedDBName (-1), "Error");
    EXPECT_EQ (info.getDefaultDBName(), info.getSupportedDBName (0));
    EXPECT_EQ (info.getCommonDBName(), info.getAppName() + "Cm");
    EXPECT_TRUE (info.getPatternPath().isEmpty());
    EXPECT_TRUE (info.getChordPath().isEmpty());
    EXPECT_TRUE (info.getExtIndices().isEmpty());
}

TEST (LocalAppInfo, FoldersLieInTheDataRootWithoutTrailingSeparators)
{
    const LocalAppInfo info ("/data");
    const std::pair<juce::String, const char*> cases[] = {
        { info.getZnPath(), "/data/Olvar Sound" },
        { info.getRootPath(), "/data/Olvar Sound/QEL" },
        { info.getPresetsPath(), "/data/Olvar Sound/QEL/Presets" },
        { info.getTunePath(), "/data/Olvar Sound/QEL/Tune" },
        { info.getLocalisationPath(), "/data/Olvar Sound/QEL/Localisation" },
        { info.getRiffPath(), "/data/Olvar Sound/Riffs/Bass" },
        { info.getTabPath(), "/data/Olvar Sound/Tabs/Bass" },
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ (path, juce::String (expected));

    // The process-wide instance uses this process's data root.
    EXPECT_EQ (LocalAppInfo::getInstance().getZnPath(),
               TestDataRoot::processRoot().getFullPathName() + "/Olvar Sound");
}

TEST (LocalAppInfo, OneInstanceAcrossThreads)
{
    const LocalAppInfo* seen[8] {};
    std::vector<std::thread> threads;
    // Each thread writes through a reference to its own slot, so no lock is needed, and the joins
    // make the writes visible before the slots are compared.
    for (auto& s : seen)
        threads.emplace_back ([&s] { s = &LocalAppInfo::getInstance(); });
    for (auto& t : threads)
        t.join();
    for (auto* s : seen)
        EXPECT_EQ (s, &LocalAppInfo::getInstance());
}

TEST (TorvellDataRoot, EnvironmentOrder)
{
    const auto saved = juce::String (std::getenv ("TORVELL_DATA_ROOT"));
    // A later setenv may change the text this pointer leads to, so it is copied into xdg first.
    // Afterwards the pointer tells only whether the variable was set.
    const char* savedXdg = std::getenv ("XDG_DATA_HOME");
    const juce::String xdg = savedXdg != nullptr ? juce::String (savedXdg) : juce::String();

    // Both variables are set to different paths, so the answer shows which one wins. Removing them
    // one at a time then uncovers the next source.
    setenv ("TORVELL_DATA_ROOT", "/explicit/root/", 1);
    setenv ("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ (torvellDataRoot(), "/explicit/root");

    unsetenv ("TORVELL_DATA_ROOT");
    EXPECT_EQ (torvellDataRoot(), "/xdg");

    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (torvellDataRoot(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/.local/share");

    setenv ("TORVELL_DATA_ROOT", saved.toRawUTF8(), 1);
    if (savedXdg != nullptr)
        setenv ("XDG_DATA_HOME", xdg.toRawUTF8(), 1);
}

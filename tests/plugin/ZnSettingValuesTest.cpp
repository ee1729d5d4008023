/*
 * Checks how setting texts become usable values, including missing or malformed ones, and then
 * what the getters read from the installed test data.
 */
#include "plugin/ZnSettingValues.h"

#include <gtest/gtest.h>

TEST (ZnSettingValues, WorkingRangesOfNumericSettings)
{
    // Zero, negative and non-numeric texts give the default 4096; other numbers are held within
    // 256 to 65536. "12abc" reads as 12 and is raised to 256.
    const std::pair<const char*, int> bufSizes[] = {
        { "4096", 4096 }, { "0", 4096 }, { "KeyNotFound", 4096 }, { "FileNotFound", 4096 }, { "abc", 4096 },
        { "-5", 4096 }, { "100", 256 }, { "256", 256 }, { "65536", 65536 }, { "99999999", 65536 }, { "12abc", 256 },
    };
    for (const auto& [text, expected] : bufSizes)
        EXPECT_EQ (ZnSettingValues::bufSizeFromText (text), expected) << text;

    // The leading number is held within 0 to 5, and a text without one gives 0.
    const std::pair<const char*, int> numComs[] = {
        { "0", 0 }, { "1", 1 }, { "5", 5 }, { "6", 5 }, { "-1", 0 }, { "KeyNotFound", 0 }, { "2x", 2 },
    };
    for (const auto& [text, expected] : numComs)
        EXPECT_EQ (ZnSettingValues::numComsFromText (text), expected) << text;
}

TEST (ZnSettingValues, FlagSettings)
{
    EXPECT_TRUE (ZnSettingValues::purgeAtStartFromText ("1"));
    // This flag needs exactly "1": neither a leading zero nor a space is forgiven, unlike the MIDI
    // flag's case-blind "true".
    for (const char* off : { "true", "01", " 1", "", "KeyNotFound" })
        EXPECT_FALSE (ZnSettingValues::purgeAtStartFromText (off)) << off;

    for (const char* on : { "true", "TRUE", "True" })
        EXPECT_TRUE (ZnSettingValues::midiOutFromText (on)) << on;
    for (const char* off : { "false", "1", "", "FileNotFound" })
        EXPECT_FALSE (ZnSettingValues::midiOutFromText (off)) << off;

    EXPECT_TRUE (ZnSettingValues::hasCmInstFromText ("1"));
    // Not just "1" counts as set here.
    EXPECT_TRUE (ZnSettingValues::hasCmInstFromText ("2"));
    EXPECT_FALSE (ZnSettingValues::hasCmInstFromText ("0"));
    EXPECT_FALSE (ZnSettingValues::hasCmInstFromText ("KeyNotFound"));
}

TEST (ZnSettingValues, ReadFromTheInstalledRoot)
{
    // These values depend on the settings file laid out in the test root.
    EXPECT_EQ (ZnSettingValues::bufSize(), 4096);
    EXPECT_GE (ZnSettingValues::numComs(), 0);
    EXPECT_LE (ZnSettingValues::numComs(), 5);
    EXPECT_TRUE (ZnSettingValues::midiOut());
    EXPECT_FALSE (ZnSettingValues::purgeAtStart());
    EXPECT_TRUE (ZnSettingValues::instDir().endsWith ("/Olvar Sound/QEL/Instrument"));
}

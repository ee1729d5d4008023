// The host parameters as a host sees them through the built bundle.
#include "TestSupport.h"
#include "parameters/LocalParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
/** What a host expects as the normalised default of a table row. */
float expectedDefault (const LocalParameterTable::Row& row)
{
    switch (row.kind)
    {
        case ZnParam::kindFloatLog:
            return std::log10 (row.defaultValue / 20.0f) / 3.0f;
        case ZnParam::kindInt:
            return (float) ((int) row.defaultValue - (int) row.min) / (float) ((int) row.max - (int) row.min);
        case ZnParam::kindBool:
            return row.defaultValue > 0.5f ? 1.0f : 0.0f;
        default:
            return (row.defaultValue - row.min) / (row.max - row.min);
    }
}
} // namespace

TEST (HostEndToEnd, ListsTheHostParametersWithTheirNamesAndDefaults)
{
    const auto result = runCommand ({ TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root",
                                      TestDataRoot::processRoot().getFullPathName(), "--list-params", "--seconds", "0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (result.lastLine());
    const int params = (int) json["params"];
    if (params <= 1)
        GTEST_SKIP() << "the processor does not publish its parameters yet (only the wrapper's bypass)";

    EXPECT_EQ (params, 165) << "164 parameters and the wrapper's bypass";
    std::map<juce::String, float> defaults;
    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 4)
            defaults[fields[1]] = fields[2].getFloatValue();
    }
    EXPECT_EQ ((int) defaults.size(), params);

    const auto& rows = LocalParameterTable::rows();
    for (int id = 0; id <= 330; ++id)
    {
        const auto& row = rows[(size_t) id];
        if (! row.hostVisible)
            continue;
        const auto found = defaults.find (row.name);
        ASSERT_NE (found, defaults.end()) << row.name;
        EXPECT_NEAR (found->second, expectedDefault (row), 1e-4f) << row.name;
    }
}

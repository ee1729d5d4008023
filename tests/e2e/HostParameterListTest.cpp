// The host parameters as a host sees them through the built bundle.
#include "TestSupport.h"
#include "parameters/LocalParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
/** What a host expects as the normalised form of a value of a table row. */
float normalisedValue (const LocalParameterTable::Row& row, float value)
{
    switch (row.kind)
    {
        case ZnParam::kindFloatLog:
            return std::log10 (value / 20.0f) / 3.0f;
        case ZnParam::kindInt:
            return (float) ((int) value - (int) row.min) / (float) ((int) row.max - (int) row.min);
        case ZnParam::kindBool:
            return value > 0.5f ? 1.0f : 0.0f;
        default:
            return (value - row.min) / (row.max - row.min);
    }
}

float expectedDefault (const LocalParameterTable::Row& row) { return normalisedValue (row, row.defaultValue); }

/** One line of torvell-host's --list-params: the fields host ID (the VST3
    id that the framework derives from the parameter ID text), name,
    default, value text and normalised value. */
struct ListedParameter
{
    juce::String hostId, name;
    float defaultValue = 0.0f, value = 0.0f;
};

std::vector<ListedParameter> listedParameters (const juce::String& output)
{
    std::vector<ListedParameter> listed;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 5)
            listed.push_back ({ fields[0], fields[1], fields[2].getFloatValue(), fields[4].getFloatValue() });
    }
    return listed;
}

/** The table row of a parameter name, or null. */
const LocalParameterTable::Row* rowNamed (const juce::String& name)
{
    for (const auto& row : LocalParameterTable::rows())
        if (name == row.name)
            return &row;
    return nullptr;
}

/** Runs torvell-host on the built bundle in the test process's data root. */
CommandResult runHost (const juce::StringArray& extra)
{
    juce::StringArray args { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root",
                             TestDataRoot::processRoot().getFullPathName(), "--seconds", "0" };
    args.addArray (extra);
    return runCommand (args);
}

/** The plug-in's state XML inside a state file that torvell-host wrote: the
    framework's VST3 host container holds the component state in base 64,
    and that starts with the plug-in's own chunk. */
std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::File& file)
{
    juce::MemoryBlock data, chunk;
    if (! file.loadFileAsData (data))
        return nullptr;
    const auto outer = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}
} // namespace

TEST (HostEndToEnd, ListsTheHostParametersWithTheirNamesAndDefaults)
{
    const auto result = runCommand ({ TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root",
                                      TestDataRoot::processRoot().getFullPathName(), "--list-params", "--seconds", "0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (result.lastLine());
    const int params = (int) json["params"];
    // A processor that publishes nothing (only the wrapper's bypass) is a
    // regression, not a reason to skip.
    ASSERT_EQ (params, 165) << "164 parameters and the wrapper's bypass";
    std::map<juce::String, float> defaults;
    for (const auto& p : listedParameters (result.output))
    {
        defaults[p.name] = p.defaultValue;
        EXPECT_EQ (p.value, p.defaultValue) << p.name << ": a fresh instance holds its defaults";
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

// A host reopening a project: automation has left values in the host
// parameters, then the project's state is restored; every host parameter
// must then read as the state holds it. The switches are left at values in
// between that read as the state's on or off (0.67, 0.33), the case in which
// a switch would keep showing the host's value.
TEST (HostEndToEnd, ARestoredStateReachesEveryHostParameter)
{
    ScopedTempDir temp;
    const auto stateFile = temp.get().getChildFile ("project.state");

    // The host knows the parameters by their host ids.
    auto result = runHost ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    std::map<juce::String, juce::String> hostIds;
    std::vector<juce::String> switches;
    for (const auto& p : listedParameters (result.output))
        if (const auto* row = rowNamed (p.name))
        {
            hostIds[p.name] = p.hostId;
            if (row->kind == ZnParam::kindBool)
                switches.push_back (p.name);
        }
    ASSERT_EQ (hostIds.size(), 164u);
    ASSERT_EQ (switches.size(), 20u);
    auto set = [&hostIds] (const juce::String& name, const char* normalised)
    {
        return juce::StringArray { "--set", hostIds[name] + "=" + normalised };
    };

    // The project: every other switch on, other kinds moved from their defaults.
    juce::StringArray save { "--state-out", stateFile.getFullPathName() };
    for (size_t i = 0; i < switches.size(); ++i)
        save.addArray (set (switches[i], i % 2 == 0 ? "1" : "0"));
    for (const auto* name : { "M-Master Vol", "M-Vibrato", "M-Capo", "FX-EQ-Freq1" })
        save.addArray (set (name, "0.7"));
    result = runHost (save);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto state = pluginStateIn (stateFile);
    ASSERT_NE (state, nullptr) << "no plug-in state in " << stateFile.getFullPathName();
    std::map<juce::String, float> saved;
    for (auto* p : state->getChildWithTagNameIterator ("Parameter"))
        saved[p->getStringAttribute ("Name")] = (float) p->getDoubleAttribute ("Value");

    // The reopening: the host writes its values, then restores the project.
    juce::StringArray reopen { "--list-params", "--restore", stateFile.getFullPathName() };
    for (const auto& name : switches)
        reopen.addArray (set (name, saved[name] > 0.5f ? "0.67" : "0.33"));
    for (const auto* name : { "M-Master Vol", "M-Vibrato", "M-Capo", "FX-EQ-Freq1" })
        reopen.addArray (set (name, "0.2"));
    result = runHost (reopen);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    int checked = 0;
    for (const auto& p : listedParameters (result.output))
    {
        const auto* row = rowNamed (p.name);
        if (row == nullptr)
            continue;   // the wrapper's bypass
        ASSERT_EQ (saved.count (p.name), 1u) << p.name;
        const float expected = normalisedValue (*row, saved[p.name]);
        if (row->kind == ZnParam::kindBool)
            EXPECT_EQ (p.value, expected) << p.name << ": a switch holds exactly 0 or 1";
        else
            EXPECT_NEAR (p.value, expected, 1e-4f) << p.name;
        ++checked;
    }
    EXPECT_EQ (checked, 164);
}

// A state written to a file and read back by a second process comes back
// as it went in: the values moved from their defaults included.
TEST (HostEndToEnd, StateRoundTripThroughFiles)
{
    ScopedTempDir temp;
    const auto first = temp.get().getChildFile ("first.state");
    const auto second = temp.get().getChildFile ("second.state");

    auto result = runHost ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray save { "--seconds", "0.1", "--state-out", first.getFullPathName() };
    for (const auto& p : listedParameters (result.output))
        if (p.name == "M-Master Vol" || p.name == "FX-EQ-Freq1" || p.name == "M-Capo")
            save.addArray ({ "--set", p.hostId + "=0.3" });
    ASSERT_EQ (save.size(), 4 + 3 * 2);
    result = runHost (save);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    result = runHost ({ "--seconds", "0.1", "--state-in", first.getFullPathName(), "--state-out", second.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto went = pluginStateIn (first);
    const auto came = pluginStateIn (second);
    ASSERT_NE (went, nullptr);
    ASSERT_NE (came, nullptr);
    EXPECT_TRUE (came->isEquivalentTo (went.get(), false))
        << went->toString().toStdString() << "\n---\n" << came->toString().toStdString();
    const auto* volume = went->getChildByAttribute ("Name", "M-Master Vol");
    ASSERT_NE (volume, nullptr);
    EXPECT_NEAR (volume->getDoubleAttribute ("Value"), 0.6, 1e-4) << "the set value is in the state";
}

TEST (HostEndToEnd, TheProgramListNamesItsOneProgram)
{
    const auto result = runHost ({ "--list-programs" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 4 && fields[0] == "program")
            names.add (fields[3]);
    }
    EXPECT_EQ (names, juce::StringArray ({ "Default" }));
    EXPECT_EQ ((int) juce::JSON::parse (result.lastLine())["programs"], 1);
}

// torvell-host reads each state file it is given (--state-in, --restore)
// through the project's bounded reader before the framework's hosting code
// parses it again: a file that reader refuses is not handed on (a host state
// nested 50,000 levels overflowed the tool's stack, openings without an end
// in one tag took minutes); the run goes on with the state the instance has,
// as a host does with a project's unreadable plug-in state, after one line
// that says so.
#include "HostDataRoot.h"
#include "HostStateChunk.h"
#include "TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace
{
std::string repeatedText (const std::string& unit, size_t times)
{
    std::string text;
    text.reserve (unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}
} // namespace

/** A data root of its own and the state the host saves with it. */
class HostStateFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (root.ok);
        saved = root.savedState (result);
        ASSERT_FALSE (saved.isEmpty()) << result.output;
    }

    HostDataRoot root;
    CommandResult result;
    juce::MemoryBlock saved;
};

TEST_F (HostStateFile, AFileTheReaderRefusesIsNotHandedOn)
{
    const auto outer = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (outer, nullptr);
    const auto text = outer->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto end = text.rfind ("</VST3PluginState>");
    ASSERT_NE (end, std::string::npos);
    // The saved state with one more child of the host's own document.
    auto withChild = [&] (const std::string& child) { return stateContainerOf (text.substr (0, end) + child + text.substr (end)); };

    const struct
    {
        const char* what;
        juce::MemoryBlock file;
    } cases[] {
        { "nested 50,000 levels", withChild (repeatedText ("<a>", 50000) + repeatedText ("</a>", 50000)) },
        { "400 KB of comments without an end in one start tag",
          withChild ("<Shape" + repeatedText ("<!--a=\"", 400 * 1024 / 7 / 2 * 2) + "/>") },
        { "a byte that is not UTF-8", withChild ("<Shape Name=\"\x80\"/>") },
        { "no container", juce::MemoryBlock (text.data(), text.size()) },
    };
    const auto stateFile = root.file ("refused.state");
    for (const auto& c : cases)
    {
        for (const char* option : { "--state-in", "--restore" })
        {
            SCOPED_TRACE (std::string (c.what) + ", " + option);
            ASSERT_TRUE (stateFile.replaceWithData (c.file.getData(), c.file.getSize()));
            const auto json = root.run ({ "--seconds", "0.1", option, stateFile.getFullPathName() }, result);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            EXPECT_TRUE ((bool) json["loaded"]) << result.output;
            EXPECT_TRUE (result.output.contains ("torvell-host: warning: state file " + stateFile.getFullPathName() + " not restored"))
                << result.output;
        }
    }

    // The saved state itself still restores, without a word: a run that
    // ends with its JSON line and holds no warning.
    ASSERT_TRUE (stateFile.replaceWithData (saved.getData(), saved.getSize()));
    const auto json = root.run ({ "--seconds", "0.1", "--state-in", stateFile.getFullPathName(), "--restore", stateFile.getFullPathName() },
                                result);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE ((bool) json["loaded"]) << result.output;
    EXPECT_FALSE (result.output.contains ("warning")) << result.output;
}

TEST_F (HostStateFile, TheInstrumentsStateReadsWithNamesInAnyScriptAndNotWhenItCostsTheParserOutOfProportion)
{
    // The instrument's own block in the host's state, restored through the
    // plug-in: its reader refuses a block on which the framework's parser
    // would spend time out of proportion to its length (values of thousands
    // of references, thousands of distinct names: 16 to 37 s at 4 MB before),
    // and the instance keeps its state; while every name and path written in
    // another script, all character references, reads.

    // count characters, each given as UTF-8.
    const auto textOf = [] (const std::string& character, size_t count)
    {
        const auto text = repeatedText (character, count);
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    };
    // Every name and path of the state (not the parameters' names, which
    // identify them) set to text.
    const auto namesAndPaths = [] (const juce::String& text)
    {
        return [text] (juce::XmlElement& state)
        {
            state.setAttribute ("Name", text);
            for (auto* child : state.getChildIterator())
            {
                for (const char* attribute : { "Name", "Author", "Category", "Path", "path", "PresetDir" })
                    if (! child->hasTagName ("Parameter") && child->hasAttribute (attribute))
                        child->setAttribute (attribute, text);
                if (child->getTagName().endsWith ("-Path") || child->hasTagName ("DBName"))
                    child->setAttribute ("Value", text);
            }
            return true;
        };
    };
    constexpr size_t fourMegabytes = 4 * 1024 * 1024;
    const auto rootName = [] (const std::string& unit, size_t bytes)
    {
        return [unit, bytes] (juce::XmlElement& state)
        {
            const auto name = repeatedText (unit, (bytes + unit.size() - 1) / unit.size());
            state.setAttribute ("Name", juce::String::fromUTF8 (name.data(), (int) name.size()));
            return true;
        };
    };
    // Text added before the state's end tag, or inside its start tag.
    const auto inserted = [] (const std::string& text, bool inStartTag)
    {
        return [text, inStartTag] (std::string& state)
        {
            const auto at = inStartTag ? state.find ("<XRD_STATE") + 10 : state.rfind ("</XRD_STATE>");
            if (at == std::string::npos || at < 10)
                return false;
            state.insert (at, text);
            return true;
        };
    };
    const auto cyrillic = textOf ("\xd0\xb8", 2048), chinese = textOf ("\xe4\xb8\xad", 1365);
    const struct
    {
        const char* what;
        std::function<bool (juce::XmlElement&)> edit;
        std::function<bool (std::string&)> editText;
        bool restored;
        juce::String name;
    } cases[] {
        { "every name and path 4,096 bytes of Cyrillic", namesAndPaths (cyrillic), {}, true, cyrillic },
        { "every name and path 4,095 bytes of Chinese", namesAndPaths (chinese), {}, true, chinese },
        { "a name of 'a<' over 4 MB", rootName ("a<", fourMegabytes), {}, false, {} },
        { "a name of lines over 4 MB", rootName ("word \n", fourMegabytes), {}, false, {} },
        { "4 MB of distinct element names", {}, inserted (descendingNames ("<Junk>", "<", "/>", "</Junk>", fourMegabytes), false), false, {} },
        { "4 MB of distinct attribute names", {}, inserted (descendingNames ("", " ", "=\"\"", "", fourMegabytes), true), false, {} },
    };
    const auto in = root.file ("costly-in.state"), out = root.file ("costly-out.state");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The master volume saved as 0.25 (0.9 by default) tells whether the block was read.
        auto chunk = withValues (saved, { { "M-Master Vol", 0.25f } });
        chunk = c.edit ? withEditedState (chunk, c.edit) : withEditedStateText (chunk, c.editText);
        ASSERT_FALSE (chunk.isEmpty());
        ASSERT_TRUE (in.replaceWithData (chunk.getData(), chunk.getSize()));
        out.deleteFile();
        root.run ({ "--seconds", "0.1", "--state-in", in.getFullPathName(), "--state-out", out.getFullPathName() }, result);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        juce::MemoryBlock after;
        ASSERT_TRUE (out.loadFileAsData (after));
        const auto state = instrumentState (after);
        ASSERT_NE (state, nullptr);
        EXPECT_FLOAT_EQ (parameterValues (*state)["M-Master Vol"].getFloatValue(), c.restored ? 0.25f : 0.9f);
        if (c.name.isNotEmpty())
            EXPECT_EQ (state->getStringAttribute ("Name"), c.name);
    }
}

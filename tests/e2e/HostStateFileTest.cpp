// torvell-host reads each state file it is given (--state-in, --restore)
// through the project's bounded reader before the framework's hosting code
// parses it again: a file that reader refuses is not handed on (a host state
// nested 50,000 levels overflowed the tool's stack, openings without an end
// in one tag took minutes); the run goes on with the state the instance has,
// as a host does with a project's unreadable plug-in state, after one line
// that says so.
#include "HostDataRoot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace
{
/** The framework's container around text: magic, length, text, a NUL. */
juce::MemoryBlock stateContainerOf (const std::string& text)
{
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int) text.size());
    block.write (text.data(), text.size());
    block.writeByte (0);
    return block.getMemoryBlock();
}

std::string repeatedText (const std::string& unit, size_t times)
{
    std::string text;
    text.reserve (unit.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}
} // namespace

TEST (HostStateFile, AFileTheReaderRefusesIsNotHandedOn)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    CommandResult result;
    const auto saved = root.savedState (result);
    ASSERT_FALSE (saved.isEmpty()) << result.output;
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

    // The saved state itself still restores, without a word.
    ASSERT_TRUE (stateFile.replaceWithData (saved.getData(), saved.getSize()));
    root.run ({ "--seconds", "0.1", "--state-in", stateFile.getFullPathName(), "--restore", stateFile.getFullPathName() }, result);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (result.output.contains ("warning")) << result.output;
}

// A host state naming a damaged impulse-response file, restored through the
// built plug-in by torvell-host: the file is refused with one line that names
// it and the reason, and the rest of the state is restored. Before the header
// check the first file never let the restore finish, and the second swelled
// the process to about 3 GB.
#include "HostDataRoot.h"
#include "HostStateChunk.h"
#include "TestSupport.h"
#include "WavImage.h"

#include <gtest/gtest.h>

TEST (HostUserResponse, ADamagedFileInTheStateIsRefusedAndTheRestRestored)
{
    HostDataRoot root (DemoInstrument::small, 60000);
    ASSERT_TRUE (root.ok);
    ScopedTempDir temp;
    CommandResult result;
    const auto base = root.savedState (result);
    ASSERT_FALSE (base.isEmpty()) << result.output;

    const auto wide = temp.get().getChildFile ("wide.wav");
    const auto wideBytes = WavImage::wideFrameFuzzInput();
    ASSERT_TRUE (wide.replaceWithData (wideBytes.getData(), wideBytes.getSize()));
    WavImage oneHertz;
    oneHertz.rate = 1;
    oneHertz.frames = 2000;
    const auto slow = oneHertz.writeTo (temp.get().getChildFile ("slow.wav"));

    struct Case
    {
        juce::File file;
        const char* reason;
    };
    for (const auto& c : { Case { wide, "wider than the 5760 bytes" }, Case { slow, "2000 frames at 1 Hz" } })
    {
        const auto chunk = withEditedState (base, [&c] (juce::XmlElement& state)
        {
            int changed = 0;
            for (auto* child : state.getChildIterator())
            {
                const auto name = child->getStringAttribute ("Name");
                if (child->hasTagName ("third_IR"))
                    child->setAttribute ("path", c.file.getFullPathName()), ++changed;
                else if (name == "FX-Reverb-IRType")
                    child->setAttribute ("Value", 4), ++changed;
                else if (name == "FX-Reverb-Size")
                    child->setAttribute ("Value", 150), ++changed;
            }
            return changed == 3;
        });
        ASSERT_FALSE (chunk.isEmpty());
        const auto in = temp.get().getChildFile ("in.bin"), out = temp.get().getChildFile ("out.bin");
        ASSERT_TRUE (in.replaceWithData (chunk.getData(), chunk.getSize()));
        out.deleteFile();
        root.run ({ "--seconds", "0.5", "--note", "0.05:41:110:0.3", "--state-in", in.getFullPathName(), "--state-out",
                    out.getFullPathName() },
                  result);
        ASSERT_EQ (result.exitCode, 0) << c.file.getFileName() << ": " << result.output;
        const auto reports = juce::StringArray::fromLines (result.output);
        int named = 0;
        for (const auto& line : reports)
            if (line.contains ("user impulse response not restored") && line.contains (c.reason) && line.contains (c.file.getFullPathName()))
                ++named;
        EXPECT_EQ (named, 1) << result.output;

        juce::MemoryBlock saved;
        ASSERT_TRUE (out.loadFileAsData (saved));
        const auto state = instrumentState (saved);
        ASSERT_NE (state, nullptr);
        juce::StringPairArray values;
        for (auto* child : state->getChildWithTagNameIterator ("Parameter"))
            values.set (child->getStringAttribute ("Name"), child->getStringAttribute ("Value"));
        EXPECT_EQ (values["FX-Reverb-Size"].getFloatValue(), 150.0f) << "the rest of the state is restored";
        EXPECT_EQ (values["FX-Reverb-IRType"].getFloatValue(), 0.0f) << "the type falls back to its default without the file";
        ASSERT_NE (state->getChildByName ("third_IR"), nullptr);
        EXPECT_EQ (state->getChildByName ("third_IR")->getStringAttribute ("path"), juce::String()) << "the refused path is not kept";
    }
}

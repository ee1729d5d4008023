// A host state naming an impulse-response file, restored through the built
// plug-in by torvell-host. A damaged file is refused with one line that names
// it and the reason, and the rest of the state is restored: before the header
// check the first such file never let the restore finish, and the second
// swelled the process to about 3 GB; one whose frame is made too wide by the
// containers its block align gives was read as scattered bytes. A sound file
// whose header carries metadata chunks loads: the framework's WAV reader,
// which parsed them, looped forever on an odd trailing LIST without its pad
// byte, crawled over empty labels and crashed on a deeply nested iXML
// document. So do what other recorders write: empty chunks around the format
// (an empty format chunk after the data was once read as a format from the
// bytes after it), a stream's lengths left unknown, 24-bit samples in 4-byte
// containers.
#include "HostDataRoot.h"
#include "HostStateChunk.h"
#include "TestSupport.h"
#include "WavImage.h"

#include <gtest/gtest.h>

namespace
{
/** Restores base with its "third_IR" naming file, the reverb's type 4 and room size 150, plays a
    note, and returns the state the host saved after it (null when the run failed; result holds
    its exit code and output). */
std::unique_ptr<juce::XmlElement> restoreNaming (const HostDataRoot& root, const juce::MemoryBlock& base, const juce::File& file,
                                                 const juce::File& folder, CommandResult& result)
{
    const auto chunk = withEditedState (base, [&file] (juce::XmlElement& state)
    {
        int changed = 0;
        for (auto* child : state.getChildIterator())
        {
            const auto name = child->getStringAttribute ("Name");
            if (child->hasTagName ("third_IR"))
                child->setAttribute ("path", file.getFullPathName()), ++changed;
            else if (name == "FX-Reverb-IRType")
                child->setAttribute ("Value", 4), ++changed;
            else if (name == "FX-Reverb-Size")
                child->setAttribute ("Value", 150), ++changed;
        }
        return changed == 3;
    });
    EXPECT_FALSE (chunk.isEmpty());
    const auto in = folder.getChildFile ("in.bin"), out = folder.getChildFile ("out.bin");
    if (chunk.isEmpty() || ! in.replaceWithData (chunk.getData(), chunk.getSize()))
        return nullptr;
    out.deleteFile();
    root.run ({ "--seconds", "0.5", "--note", "0.05:41:110:0.3", "--state-in", in.getFullPathName(), "--state-out", out.getFullPathName() },
              result);
    juce::MemoryBlock saved;
    if (result.exitCode != 0 || ! out.loadFileAsData (saved))
        return nullptr;
    return instrumentState (saved);
}

juce::String responsePath (const juce::XmlElement& state)
{
    const auto* element = state.getChildByName ("third_IR");
    return element != nullptr ? element->getStringAttribute ("path") : "(no third_IR)";
}

/** The lines of output saying the response was not restored. */
int notRestoredLines (const juce::String& output)
{
    int lines = 0;
    for (const auto& line : juce::StringArray::fromLines (output))
        lines += line.contains ("user impulse response not restored") ? 1 : 0;
    return lines;
}
} // namespace

/** A data root with the small instrument and the state the host saves with it. */
class HostUserResponse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (root.ok);
        base = root.savedState (result);
        ASSERT_FALSE (base.isEmpty()) << result.output;
    }

    HostDataRoot root { DemoInstrument::small, 60000 };
    ScopedTempDir temp;
    CommandResult result;
    juce::MemoryBlock base;
};

TEST_F (HostUserResponse, ADamagedFileInTheStateIsRefusedAndTheRestRestored)
{

    const auto wide = temp.get().getChildFile ("wide.wav");
    const auto wideBytes = WavImage::wideFrameFuzzInput();
    ASSERT_TRUE (wide.replaceWithData (wideBytes.getData(), wideBytes.getSize()));
    WavImage oneHertz;
    oneHertz.rate = 1;
    oneHertz.frames = 2000;
    const auto slow = oneHertz.writeTo (temp.get().getChildFile ("slow.wav"));
    juce::MemoryOutputStream aLaw;
    aLaw.write ("WAVE", 4);
    aLaw << WavImage::chunk ("fmt ", WavImage::formatFields (6, 2, 8000, 16000, 2, 8)) << WavImage::chunk ("data", juce::MemoryBlock (4000));
    const auto aLawBytes = WavImage::chunk ("RIFF", aLaw.getMemoryBlock());
    const auto aLawFile = temp.get().getChildFile ("a-law.wav");
    ASSERT_TRUE (aLawFile.replaceWithData (aLawBytes.getData(), aLawBytes.getSize()));
    WavImage wideContainers;
    wideContainers.channels = 1441;
    wideContainers.bits = 24;
    wideContainers.container = 4;
    wideContainers.frames = 480;
    const auto wideContainersFile = wideContainers.writeTo (temp.get().getChildFile ("wide-containers.wav"));

    struct Case
    {
        juce::File file;
        const char* reason;
    };
    for (const auto& c : { Case { wide, "wider than the 5760 bytes" }, Case { slow, "2000 frames at 1 Hz" }, Case { aLawFile, "(A-law samples)" },
                           Case { wideContainersFile, "a frame of 5764 bytes (1441 channels of 24 bits in 4 bytes), wider than the 5760 bytes" } })
    {
        const auto state = restoreNaming (root, base, c.file, temp.get(), result);
        ASSERT_EQ (result.exitCode, 0) << c.file.getFileName() << ": " << result.output;
        int named = 0;
        for (const auto& line : juce::StringArray::fromLines (result.output))
            if (line.contains ("user impulse response not restored") && line.contains (c.reason) && line.contains (c.file.getFullPathName()))
                ++named;
        EXPECT_EQ (named, 1) << result.output;

        ASSERT_NE (state, nullptr);
        const auto values = parameterValues (*state);
        EXPECT_EQ (values["FX-Reverb-Size"].getFloatValue(), 150.0f) << "the rest of the state is restored";
        EXPECT_EQ (values["FX-Reverb-IRType"].getFloatValue(), 0.0f) << "the type falls back to its default without the file";
        EXPECT_EQ (responsePath (*state), juce::String()) << "the refused path is not kept";
    }
}

TEST_F (HostUserResponse, ASoundFileWithMetadataChunksLoadsFromTheState)
{

    const auto withChunks = [this] (const char* name, juce::MemoryBlock before, juce::MemoryBlock after, WavImage w = {})
    {
        w.frames = 2000;
        w.before = std::move (before);
        w.after = std::move (after);
        return w.writeTo (temp.get().getChildFile (name));
    };
    WavImage streamed, wideContainers;
    streamed.claimedDataBytes = streamed.claimedRiffBytes = 0xffffffffLL;
    wideContainers.bits = 24;
    wideContainers.container = 4;
    juce::MemoryOutputStream labels, nested;
    labels.write ("adtl", 4);
    for (int i = 0; i < 20000; ++i)
        labels << WavImage::chunk ("labl", {});
    for (int i = 0; i < 50000; ++i)
        nested.write ("<a>", 3);
    const juce::File files[] {
        withChunks ("odd-list-without-pad.wav", {}, WavImage::chunk ("LIST", juce::MemoryBlock ("adtl\x01", 5))),
        withChunks ("empty-labels.wav", WavImage::chunk ("LIST", labels.getMemoryBlock()), {}),
        withChunks ("nested-ixml.wav", WavImage::chunk ("iXML", nested.getMemoryBlock()), {}),
        withChunks ("empty-junk.wav", WavImage::chunk ("JUNK", {}), {}),
        withChunks ("empty-format-after-data.wav", {}, WavImage::chunk ("fmt ", {})),
        withChunks ("streamed.wav", {}, {}, streamed),
        withChunks ("24-bit-in-4-bytes.wav", {}, {}, wideContainers),
    };

    for (const auto& file : files)
    {
        const auto state = restoreNaming (root, base, file, temp.get(), result);
        ASSERT_EQ (result.exitCode, 0) << file.getFileName() << ": " << result.output;
        EXPECT_EQ (notRestoredLines (result.output), 0) << file.getFileName() << ": " << result.output;
        ASSERT_NE (state, nullptr) << file.getFileName();
        const auto values = parameterValues (*state);
        EXPECT_EQ (values["FX-Reverb-IRType"].getFloatValue(), 4.0f) << file.getFileName() << ": the file's response is in use";
        EXPECT_EQ (values["FX-Reverb-Size"].getFloatValue(), 150.0f) << file.getFileName();
        EXPECT_EQ (responsePath (*state), file.getFullPathName()) << file.getFileName();
    }
}

// States a host restores through the built plug-in's VST3 interface (the
// component's setState with a memory stream), each holding the instrument's
// own block unchanged with something else in the section the framework's
// wrapper keeps behind it: nothing of that section may crash the restore,
// take its time or memory out of proportion, or keep the block from being
// applied; only the section the wrapper writes itself changes the host's bypass.
#include "HostStateBytes.h"
#include "tools/dlopen-runner/RunnerHostApplication.h"
#include "tools/dlopen-runner/RunnerModule.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace hoststate;

const juce::String probeName = "M-Master Vol";
const Bytes sectionRoot = text (wrapperName, true);
const Bytes bypassName = text ("Bypass", true);

/** A tree nested levels deep: every node one child, the last none. */
Bytes nestedSection (int levels)
{
    Bytes b = sectionRoot + compressedInt (0) + compressedInt (1);
    const Bytes node = text ("Nod", true) + compressedInt (0) + compressedInt (1);
    b.reserve (b.size() + (size_t) levels * node.size());
    for (int i = 1; i < levels; ++i)
        b.insert (b.end(), node.begin(), node.end());
    return b + text ("Nod", true) + compressedInt (0) + compressedInt (0);
}

/** This process's peak and current resident memory, in bytes. */
struct Memory
{
    static int64_t field (const char* name)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind (name, 0) == 0)
                return std::stoll (line.substr (std::strlen (name))) * 1024;
        return -1;
    }

    /** Starts a new peak from the current use (Linux: writing 5 to clear_refs). */
    static void resetPeak()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }
};

/** One restore: its time and how far the process's memory rose above where it began. */
struct Restore
{
    juce::int64 result = 0;
    double seconds = 0.0;
    int64_t memoryRise = 0;
};

/** The built plug-in loaded into this process as a host loads it, with one
    initialised component. */
class PluginStateSection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto so = juce::File (TORVELL_VST3_PATH).getChildFile ("Contents/x86_64-linux/Torvell.so");
        module = std::make_unique<RunnerModule> (so.getFullPathName().toStdString());
        ASSERT_EQ (module->error(), "");
        std::string why;
        component = module->createComponent (why);
        ASSERT_NE (component, nullptr) << why;
        ASSERT_EQ (component->initialize (&host), Steinberg::kResultOk);
    }

    void TearDown() override
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (module != nullptr)
        {
            EXPECT_EQ (module->close(), "");
        }
    }

    Restore restore (const Bytes& state)
    {
        Steinberg::MemoryStream stream;
        stream.write (const_cast<uint8_t*> (state.data()), (Steinberg::int32) state.size(), nullptr);
        Restore r;
        const auto before = Memory::field ("VmRSS:");
        Memory::resetPeak();
        const auto start = std::chrono::steady_clock::now();
        r.result = component->setState (&stream);
        r.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        r.memoryRise = Memory::field ("VmHWM:") - before;
        return r;
    }

    Bytes save()
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), Steinberg::kResultOk);
        const auto* data = reinterpret_cast<const uint8_t*> (stream.getData());
        return Bytes (data, data + stream.getSize());
    }

    /** The instrument's block at the start of a saved state: the framework's
        container (magic, length, text and NUL). */
    static Bytes ownBlock (const Bytes& state)
    {
        if (state.size() < 9)
            return {};
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (state.data() + 4) + 9;
        return size <= state.size() ? Bytes (state.begin(), state.begin() + (std::ptrdiff_t) size) : Bytes {};
    }

    /** The block with the probe parameter's value set to value. */
    static Bytes withProbe (const Bytes& block, float value)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.data(), (int) block.size());
        if (xml == nullptr)
            return {};
        for (auto* child : xml->getChildWithTagNameIterator ("Parameter"))
            if (child->getStringAttribute ("Name") == probeName)
            {
                child->setAttribute ("Value", juce::String (value));
                juce::MemoryBlock out;
                juce::AudioProcessor::copyXmlToBinary (*xml, out);
                const auto* data = static_cast<const uint8_t*> (out.getData());
                return Bytes (data, data + out.getSize());
            }
        return {};
    }

    /** The probe parameter's value in the state the plug-in saves now. */
    float savedProbe()
    {
        const auto block = ownBlock (save());
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.data(), (int) block.size());
        if (xml == nullptr)
            return -1.0f;
        for (auto* child : xml->getChildWithTagNameIterator ("Parameter"))
            if (child->getStringAttribute ("Name") == probeName)
                return (float) child->getDoubleAttribute ("Value");
        return -1.0f;
    }

    /** What the plug-in saves now behind its block: the section with the host's
        bypass on, off, or something else (an empty optional). */
    std::optional<bool> savedBypass()
    {
        const auto state = save();
        const auto block = ownBlock (state);
        for (const bool on : { true, false })
            if (state == block + trailer (bypassSection (on)))
                return on;
        return std::nullopt;
    }

    RunnerHostApplication host;
    std::unique_ptr<RunnerModule> module;
    Steinberg::Vst::IComponent* component = nullptr;
};

struct Row
{
    const char* what;
    Bytes state;
    bool blockIntact = true;   // the instrument's block is in front and applies
};
} // namespace

TEST_F (PluginStateSection, NoSectionCrashesTheRestoreOrStopsTheBlockAndOnlyTheWrappersOwnSetsTheBypass)
{
    const auto saved = save();
    const auto block = ownBlock (saved);
    ASSERT_FALSE (block.empty());
    ASSERT_EQ (saved, block + trailer (bypassSection (false))) << "the wrapper no longer writes the section this test knows";

    // Each hostile state carries the block with the probe at 0.25; before it,
    // a reference state sets 0.75 and turns the host's bypass on.
    const auto probed = withProbe (block, 0.25f);
    const auto reference = withProbe (block, 0.75f) + trailer (bypassSection (true));
    ASSERT_FALSE (probed.empty());

    const auto plain = probed + trailer (bypassSection (true));
    const auto plainSize = plain.size();
    const auto off = bypassSection (false);
    const std::vector<Row> rows {
        { "a tree nested 300,000 levels", probed + trailer (nestedSection (300000)) },
        { "a section claiming 2^31 - 1 properties",
          probed + trailer (sectionRoot + compressedInt (0x7fffffff)) },
        { "a bypass array claiming 10^8 elements",
          probed + trailer (sectionRoot + compressedInt (1) + bypassName + compressedInt (1) + Bytes { 7 } + compressedInt (100000000)) },
        { "a length of 2^63 + 12,345", probed + trailer (off, (1ull << 63) + 12345) },
        { "a length 4 KB past the state", probed + trailer (off, plainSize + 4096) },
        { "a tree nested 10,000 levels", probed + trailer (nestedSection (10000)) },
        { "a node claiming 2^31 - 1 children",
          probed + trailer (sectionRoot + compressedInt (0) + compressedInt (0x7fffffff)) },
        { "a binary value claiming 2 GB",
          probed + trailer (sectionRoot + compressedInt (1) + bypassName + compressedInt (0x7fffffff) + Bytes { 8 }) },
        { "a length of 0", probed + Bytes (8, 0) + le64 (0) + text (wrapperName) },
        { "a length equal to the state", probed + trailer (off, plainSize) },
        { "a length one past the state", probed + trailer (off, plainSize + 1) },
        { "the magic alone", text (wrapperName), false },
        { "shorter than the magic and its length", Bytes (7, 0) + text (wrapperName), false },
    };

    restore (reference);
    const auto plainRestore = restore (plain);
    ASSERT_EQ (plainRestore.result, Steinberg::kResultTrue);
    EXPECT_FLOAT_EQ (savedProbe(), 0.25f);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ASSERT_EQ (restore (reference).result, Steinberg::kResultTrue);
        ASSERT_EQ (savedBypass(), true);

        const auto r = restore (row.state);
        EXPECT_EQ (r.result, Steinberg::kResultTrue);
        EXPECT_LT (r.seconds, 1.0);
        EXPECT_LT (r.memoryRise, plainRestore.memoryRise + 50 * 1024 * 1024)
            << "a plain restore rose " << plainRestore.memoryRise << " bytes";
        EXPECT_FLOAT_EQ (savedProbe(), row.blockIntact ? 0.25f : 0.75f);
        EXPECT_EQ (savedBypass(), true) << "the host's bypass changed";
    }
}

// The host's bypass saved on comes back on, and off again from the state
// saved with it off: the section the wrapper writes is still read.
TEST_F (PluginStateSection, TheHostsBypassSavedOnRestoresOn)
{
    const auto block = ownBlock (save());
    ASSERT_FALSE (block.empty());
    ASSERT_EQ (restore (block + trailer (bypassSection (true))).result, Steinberg::kResultTrue);
    const auto savedOn = save();
    ASSERT_EQ (savedBypass(), true);

    ASSERT_EQ (restore (block + trailer (bypassSection (false))).result, Steinberg::kResultTrue);
    const auto savedOff = save();
    ASSERT_EQ (savedBypass(), false);

    ASSERT_EQ (restore (savedOn).result, Steinberg::kResultTrue);
    EXPECT_EQ (savedBypass(), true);
    ASSERT_EQ (restore (savedOff).result, Steinberg::kResultTrue);
    EXPECT_EQ (savedBypass(), false);
}

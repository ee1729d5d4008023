// The instrument database and the compact sample file it names, loaded by the
// sample library as the product loads an instrument (header, offsets, frame
// counts, loop points, the held or preloaded frames). One input holds both
// files:
//   byte 0      flags: bit 0 set, the database part is plain XML and is
//               stored here in the product's base-64 block form (so that the
//               fuzzer mutates the XML); clear, it is stored as given.
//               bit 1 set, samples stream from disk with a head; clear, they
//               are held whole.
//   bytes 1..4  the database part's length, little-endian (cut to what follows)
//   then the database part, then the compact sample file, stored as
//   "fuzz.cmp" beside the database in the instrument folder.
#include "FuzzSupport.h"

#include "engine/ZnCycleGroup.h"
#include "engine/ZnGroup.h"
#include "engine/ZnSamplePool.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
const juce::File& instrumentFolder()
{
    static const juce::File folder = []
    {
        const auto f = torvellfuzz::dataRoot().getSiblingFile ("instrument");
        f.createDirectory();
        ZnProperty::setKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir", f.getFullPathName());
        return f;
    }();
    return folder;
}

void fuzzInstrument (const uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    const uint8_t flags = data[0];
    const size_t declared = (size_t) data[1] | ((size_t) data[2] << 8) | ((size_t) data[3] << 16) | ((size_t) data[4] << 24);
    const size_t dbSize = std::min (declared, size - 5);
    const uint8_t* db = data + 5;
    const uint8_t* samples = db + dbSize;
    const size_t samplesSize = size - 5 - dbSize;

    const auto& folder = instrumentFolder();
    const auto dbFile = folder.getChildFile ("Fuzz_DBConfig.cf");
    if ((flags & 1) != 0)
    {
        const auto text = juce::MemoryBlock (db, dbSize).toBase64Encoding();
        dbFile.replaceWithText (text);
    }
    else
    {
        dbFile.replaceWithData (db, dbSize);
    }
    folder.getChildFile ("fuzz.cmp").replaceWithData (samples, samplesSize);

    ZnSampleLoadOptions options;
    options.diskStreaming = (flags & 2) != 0;
    ZnSamplePool library;
    if (library.addDB (dbFile.getFullPathName().toStdString(), "Fuzz", 512, options) != ZnSamplePool::loaded)
        return;

    // What a streaming voice reads after the head: buffers on from where the
    // head ends, wrapping at the loop the database gives.
    std::vector<float> buffer (2 * 1024);
    for (auto* group : library.getGroups())
        for (auto& cycleGroup : group->cycleGroups)
            for (auto& sample : cycleGroup->samples)
            {
                const auto& info = sample->info;
                const auto loopStart = (int32_t) std::clamp<int64_t> (info.loopStartPos, INT32_MIN, INT32_MAX);
                const auto loopEnd = (int32_t) std::clamp<int64_t> (info.loopEndPos, INT32_MIN, INT32_MAX);
                sample->openFileIfNeeded();
                uint64_t position = sample->streamStartPos;
                for (int i = 0; i < 4; ++i)
                    position = sample->wavFile.readFramesFilled (buffer.data(), position, 1024, info.useLoop, loopStart,
                                                                 loopEnd, true);
                sample->closeFileIfNeeded();
            }
}
} // namespace

TORVELL_FUZZ_TARGET ("instrument", fuzzInstrument)

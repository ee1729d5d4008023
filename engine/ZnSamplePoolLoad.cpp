// Loading a sample database into the library: ZnSamplePool::addDB.
#include "engine/ZnSamplePool.h"

#include "engine/ZnBase64Block.h"
#include "foundation/ZnPlainXml.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>
#include <cstdlib>
#include <mutex>

namespace
{
/** An integer attribute read like atoi/atoll: leading blanks, an optional
    sign, decimal digits; anything else reads as 0. Saturates instead of
    overflowing. */
using Element = ZnPlainXml::Element;

int64_t readInteger (const Element& e, const char* name)
{
    const auto text = e.text (name);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        if (value > (INT64_MAX - 9) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

int32_t readInt (const Element& e, const char* name)
{
    return (int32_t) std::clamp<int64_t> (readInteger (e, name), INT32_MIN, INT32_MAX);
}

/** Read as the framework reads a decimal attribute. */
double readDecimal (const Element& e, const char* name)
{
    const std::string text (e.text (name));
    return juce::CharPointer_UTF8 (text.c_str()).getDoubleValue();
}

std::string readText (const Element& e, const char* name)
{
    return std::string (e.text (name));
}

/** A compact sample file name must name a file directly inside the
    instrument folder. */
bool isSafeFileName (const std::string& name)
{
    return name.find ('/') == std::string::npos && name.find ('\\') == std::string::npos
           && name.find ("..") == std::string::npos;
}

juce::File canonical (const juce::File& f)
{
    char resolved[PATH_MAX];
    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::String::fromUTF8 (resolved));
    return f;
}

/** The file's bytes, read in one go into memory nothing clears first;
    false when it cannot be opened or read whole. */
bool readWholeFile (const juce::File& file, std::unique_ptr<char[]>& out, size_t& size)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    const auto length = in.getTotalLength();
    if (length < 0 || length > INT_MAX)
        return false;
    out.reset (new char[(size_t) std::max<juce::int64> (length, 1)]);
    size = (size_t) length;
    return length == 0 || in.read (out.get(), (int) length) == (int) length;
}

bool isGroupAlwaysTunable (int32_t groupId)
{
    return (groupId >= 21 && groupId <= 24) || (groupId >= 76 && groupId <= 80);
}
} // namespace

/** The records one addDB builds before they join the library. Destroying
    it frees everything a failed load built, memory count included. */
class ZnSamplePool::LoadJob
{
public:
    LoadJob (std::string databaseName, std::string folder, int32_t frames, const ZnSampleLoadOptions& loadOptions,
             const std::vector<SampleCoordGroup>& overrideList)
        : dbName (std::move (databaseName)), instDir (std::move (folder)), headFrames (std::max (0, frames)),
          options (loadOptions), overrides (overrideList)
    {
    }

    int32_t buildFiles (const Element& compact)
    {
        const int n = (int) compact.attributes.size();
        for (int k = 1; k <= n; ++k)
        {
            const auto name = readText (compact, ("CompactFileName" + juce::String (k)).toRawUTF8());
            if (! isSafeFileName (name))
                return fileNameRefused;
            files.push_back (std::make_shared<ZnDBFile> (dbName, name, instDir + "/" + name));
        }
        return loaded;
    }

    void buildGroups (const Element& section)
    {
        for (const auto& child : section.children)
        {
            const auto* e = &child;
            auto group = std::make_unique<ZnGroup>();
            group->groupId = readInt (*e, "GroupID");
            group->useLayerMap = true;
            group->name = readText (*e, "Name");
            group->dbName = dbName;
            auto& env = group->envelope;
            env.attackTime = std::max ((float) readDecimal (*e, "Attack"), 0.001f);
            env.decayTime = std::max ((float) readDecimal (*e, "Decay"), 0.02f);
            env.sustainLevel = (float) readDecimal (*e, "Sustain");
            env.releaseTime = std::max ((float) readDecimal (*e, "Release"), 0.001f);
            env.fastReleaseTime = 0.05f;
            env.longRelease = false;
            groups.push_back (std::move (group));
        }
    }

    int32_t buildCycleGroups (const Element& section)
    {
        for (const auto& child : section.children)
        {
            const auto* e = &child;
            const int32_t ownerId = readInt (*e, "OwnerGroupID");
            auto owner = std::find_if (groups.begin(), groups.end(), [&] (auto& g) { return g->groupId == ownerId; });
            if (owner == groups.end())
                return ownerMissing;
            auto c = std::make_unique<ZnCycleGroup>();
            c->cycleGroupId = readInt (*e, "CycleGroupID");
            c->noteRangeL = readInt (*e, "NoteRangeL");
            c->noteRangeR = readInt (*e, "NoteRangeR");
            c->velBottom = readInt (*e, "VelBottom");
            c->velTop = readInt (*e, "VelTop");
            c->velLayer = readInt (*e, "VelLayer");
            c->owner = owner->get();
            (*owner)->layerCounts[c->noteRangeL] += 1;
            (*owner)->cycleGroups.push_back (std::move (c));
        }
        return loaded;
    }

    /** Builds, checks and preloads every sample; the first that cannot be
        used fails the whole database. */
    int32_t loadSamples (const Element& section)
    {
        // The job holds a user of every compact file while it reads them, so
        // the files open once per load, not twice for every sample; they
        // close again (no user left) when the samples are read.
        struct HeldOpen
        {
            std::vector<std::shared_ptr<ZnDBFile>> held;
            ~HeldOpen()
            {
                for (auto& f : held)
                    f->releaseUser();
            }
        } open;
        for (auto& f : files)
            if (f->addUser())
                open.held.push_back (f);

        for (const auto& e : section.children)
        {
            if (options.cancelRequested != nullptr && options.cancelRequested->load())
                return cancelled;
            if (const auto result = loadSample (e); result != loaded)
                return result;
        }
        return loaded;
    }

    const std::string dbName;
    const std::string instDir;
    const int32_t headFrames;
    const ZnSampleLoadOptions& options;
    const std::vector<SampleCoordGroup>& overrides;
    std::vector<std::shared_ptr<ZnDBFile>> files;
    std::vector<std::unique_ptr<ZnGroup>> groups;
    int numSamples = 0;

private:
    const SampleCoord* findOverride (const juce::String& groupName, int32_t rootNote, int32_t velLayer, int32_t cycle) const
    {
        auto g = std::lower_bound (overrides.begin(), overrides.end(), groupName,
                                   [] (const SampleCoordGroup& a, const juce::String& b) { return a.groupName.compare (b) < 0; });
        if (g == overrides.end() || ! g->groupName.equalsIgnoreCase (groupName))
            return nullptr;
        const auto key = std::make_tuple (rootNote, velLayer, cycle);
        auto c = std::lower_bound (g->coords.begin(), g->coords.end(), key, [] (const SampleCoord& a, const auto& k)
                                   { return std::make_tuple (a.rootNote, a.velLayer, a.cycle) < k; });
        if (c == g->coords.end() || std::make_tuple (c->rootNote, c->velLayer, c->cycle) != key)
            return nullptr;
        return &*c;
    }

    int32_t loadSample (const Element& e)
    {
        auto sample = std::make_unique<ZnSample>();
        auto& info = sample->info;
        info.sampleId = readInt (e, "SampleID");
        info.groupName = readText (e, "GroupName");
        info.rootNote = readInt (e, "RootNote");
        info.noteRangeLeft = readInt (e, "NoteRangeLeft");
        info.noteRangeRight = readInt (e, "NoteRangeRight");
        info.velBottom = readInt (e, "VelBottom");
        info.velTop = readInt (e, "VelTop");
        info.velLayer = readInt (e, "VelLayer");
        info.cycle = readInt (e, "Cycle") - 1;
        info.startSamplePos = readInteger (e, "StartSamplePos");
        info.endSamplePos = readInteger (e, "EndSamplePos");
        info.useLoop = readInt (e, "UseLoop");
        info.loopStartPos = readInteger (e, "LoopStartPos");
        info.loopEndPos = readInteger (e, "LoopEndPos");
        info.cueStartPos = readInteger (e, "CueStartPos");
        info.tune = readInt (e, "Tune");
        info.gain = (float) readDecimal (e, "Gain");
        info.useCue = readInt (e, "UseCue");
        info.cueOffset = readInteger (e, "CueOffset");
        info.cueNumFrames = readInteger (e, "CueNumFrames");
        info.isDoublingEnabled = readInt (e, "IsDounblingEnabled") != 0;
        info.dbName = dbName;

        if (auto* o = findOverride (juce::String (info.groupName), info.rootNote, info.velLayer, info.cycle))
        {
            info.useLoop = o->useLoop;
            info.loopStartPos = o->loopStartPos;
            info.loopEndPos = o->loopEndPos;
            info.cueStartPos = o->cueStartPos;
        }

        const auto fileName = readText (e, "CompactFileName");
        if (! isSafeFileName (fileName))
            return fileNameRefused;
        std::shared_ptr<ZnDBFile> file;
        for (auto& f : files)
            if (f->fileName == fileName)
            {
                file = f;
                break;
            }

        ZnGroup* group = nullptr;
        for (auto& g : groups)
            if (g->name == info.groupName)
            {
                group = g.get();
                break;
            }
        if (group == nullptr)
            return noUsableData;
        info.groupId = group->groupId;
        info.isTuningEnabled = readInt (e, "IsTuningEnabled") != 0 || isGroupAlwaysTunable (group->groupId);

        const int32_t cycleGroupId = readInt (e, "CycleGroupID");
        ZnCycleGroup* cycleGroup = nullptr;
        for (auto& c : group->cycleGroups)
            if (c->cycleGroupId == cycleGroupId)
            {
                cycleGroup = c.get();
                break;
            }
        if (cycleGroup == nullptr)
            return noUsableData;

        sample->isStreamed = options.diskStreaming;
        sample->headFrames = headFrames;
        sample->wavFile.sampleRate = 44100.0f;
        const int64_t offset = readInteger (e, "Offset");
        if (offset < 0 || info.cueOffset < 0)
            return noUsableData;
        sample->wavFile.readHeader (file, (uint64_t) offset, (uint64_t) info.cueOffset);
        if (! sample->wavFile.isValid)
            return noUsableData;

        const auto numFrames = sample->wavFile.numFrames;
        if (info.endSamplePos == 0)
            info.endSamplePos = (int64_t) numFrames - 1;
        if (info.loopEndPos == 0)
            info.loopEndPos = info.endSamplePos;

        preload (*sample);
        sample->isLoaded = true;
        cycleGroup->samples.push_back (std::move (sample));
        ++numSamples;
        return loaded;
    }

    void preload (ZnSample& sample)
    {
        auto& info = sample.info;
        auto& wav = sample.wavFile;
        const auto channels = (size_t) wav.numChannels;
        const auto loopMode = info.useLoop;
        const auto loopStart = (int32_t) std::clamp<int64_t> (info.loopStartPos, INT32_MIN, INT32_MAX);
        const auto loopEnd = (int32_t) std::clamp<int64_t> (info.loopEndPos, INT32_MIN, INT32_MAX);
        const auto bytesPerFloatFrame = (int64_t) (channels * sizeof (float));

        if (! sample.isStreamed)
        {
            sample.head.resize ((size_t) wav.numFrames * channels);   // every frame written by the read
            sample.countMemory ((int64_t) wav.numFrames * bytesPerFloatFrame);
            sample.openFileIfNeeded();
            wav.readFramesFilled (sample.head.data(), 0, wav.numFrames, loopMode, loopStart, loopEnd, true);
            sample.closeFileIfNeeded();
            return;
        }

        if (purgeAtStart_.load())
        {
            sample.streamStartPos = 0;
            sample.headState = 1;
            return;
        }

        const auto frames = (uint64_t) headFrames;
        const auto start = (uint64_t) std::max<int64_t> (info.startSamplePos, 0);
        // The head and the chunks are taken uninitialised: the reads write
        // every frame, silence where the file gives none.
        sample.head.resize (frames * channels);
        sample.countMemory ((int64_t) frames * bytesPerFloatFrame);
        sample.openFileIfNeeded();
        uint64_t pos = frames > 0 ? wav.readFramesFilled (sample.head.data(), start, frames, loopMode, loopStart, loopEnd, true) : start;
        sample.lastReadPos = pos;
        readTail (wav, sample.headTail, pos, loopMode, loopStart, loopEnd, true);
        info.preloadedBlocks = 1;

        // Chunks cover at most the frames the record holds.
        const auto cue = (uint64_t) std::clamp<int64_t> (info.cueStartPos, 0, (int64_t) wav.numFrames);
        if (cue != 0 && frames > 0)
        {
            const uint64_t q = cue / frames;
            info.cueHeadCount = (int32_t) q;
            const uint64_t n = q + ((cue - q * frames) > 11025 ? 1 : 0);
            info.preloadedBlocks = (int32_t) n + 1;
            uint64_t after = pos;
            for (uint64_t k = 0; k < n; ++k)
            {
                auto& chunk = sample.chunks.emplace_back();
                chunk.resize (frames * channels);
                sample.countMemory ((int64_t) frames * bytesPerFloatFrame);
                const uint64_t chunkStart = pos + k * frames;
                const uint64_t p = wav.readFramesFilled (chunk.data(), chunkStart, frames, loopMode, loopStart, loopEnd, false);
                sample.lastReadPos = p;
                readTail (wav, sample.chunkTails.emplace_back(), p, loopMode, loopStart, loopEnd, false);
                after = chunkStart + frames;
            }
            pos = after;
        }
        sample.streamStartPos = pos;
        sample.closeFileIfNeeded();
    }

    static void readTail (const ZnPackedWavFile& wav, std::array<float, 4>& tail, uint64_t from,
                          int32_t loopMode, int32_t loopStart, int32_t loopEnd, bool loopFlag)
    {
        float frames[4] {};
        if (wav.readFrames (frames, from, 2, loopMode, loopStart, loopEnd, loopFlag) != from)
            std::copy (frames, frames + 4, tail.begin());
    }
};

int32_t ZnSamplePool::addDB (std::string path, std::string name, int32_t headFrames,
                             const ZnSampleLoadOptions& options, const std::vector<SampleCoordGroup>& overrides)
{
    std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);

    bool alreadyLoaded = false;
    for (auto& entry : loadedDBs)
        if (entry.name == name)
        {
            ++entry.refCount;
            alreadyLoaded = true;
        }
    if (alreadyLoaded)
        return loaded;

    if (path.empty() || ! juce::File::isAbsolutePath (juce::String (path)))
        return dbFileMissing;
    const juce::File dbFile (juce::String::fromUTF8 (path.c_str()));
    if (! dbFile.existsAsFile())
        return dbFileMissing;

    auto& appInfo = LocalAppInfo::getInstance();

    // The instrument folder, and the database file directly inside it.
    const auto instDirText = ZnProperty::readKey ("inst", appInfo.getAppName(), "InstDir").toString();
    if (! juce::File::isAbsolutePath (instDirText) || ! juce::File (instDirText).isDirectory())
        return noUsableData;
    const juce::File instDir (instDirText);
    if (canonical (dbFile).getParentDirectory() != canonical (instDir))
        return fileNameRefused;

    if (dbFile.getSize() > maxDatabaseFileBytes)
        return noUsableData;
    std::unique_ptr<char[]> raw;
    size_t rawSize = 0;
    if (! readWholeFile (dbFile, raw, rawSize))
        return dbFileMissing;
    std::vector<uint8_t> bytes;
    if (ZnBase64Block::decode (raw.get(), rawSize, bytes,
                               (size_t) maxDatabaseFileBytes) == ZnBase64Block::Status::malformed)
        return noUsableData;

    // Decoded and parsed in memory: nothing is written to disk.
    const auto document = ZnPlainXml::parse (std::string_view (reinterpret_cast<const char*> (bytes.data()), bytes.size()));
    if (document == nullptr)
        return noUsableData;
    const auto* root = &document->root();
    if (! juce::String::fromUTF8 (root->name.data(), (int) root->name.size()).equalsIgnoreCase ("DBConfigs"))
        return noUsableData;

    const auto dbName = readText (*root, "DBName");
    auto* compact = root->firstChild ("CompactConfigs");
    auto* groupSection = root->firstChild ("GroupConfigs");
    auto* cycleSection = root->firstChild ("CycleConfigs");
    auto* sampleSection = root->firstChild ("SampleConfigs");
    if (dbName.empty())
        return dbNameMissing;
    if (compact == nullptr || groupSection == nullptr || cycleSection == nullptr || sampleSection == nullptr)
        return sectionMissing;

    LoadJob job (dbName, instDir.getFullPathName().toStdString(), headFrames, options, overrides);
    if (const auto r = job.buildFiles (*compact); r != loaded)
        return r;
    job.buildGroups (*groupSection);
    if (const auto r = job.buildCycleGroups (*cycleSection); r != loaded)
        return r;
    if (const auto r = job.loadSamples (*sampleSection); r != loaded)
        return r;
    if (job.numSamples == 0)
        return noUsableData;

    for (auto& f : job.files)
        dbFiles.push_back (std::move (f));
    for (auto& g : job.groups)
        groups.push_back (std::move (g));
    publishGroups();

    if (options.loadSampleHelper)
        options.loadSampleHelper (dbName);

    for (auto& entry : loadedDBs)
        if (entry.name == dbName)
            ++entry.refCount;
    loadedDBs.push_back ({ name, 0 });
    for (auto& entry : loadedDBs)
        if (entry.name == name)
            ++entry.refCount;
    return loaded;
}

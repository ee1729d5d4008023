// Loading a sample database into the library: ZnSamplePool::addDB.
#include "engine/ZnSamplePool.h"

#include "engine/ZnBase64Block.h"
#include "engine/ZnDatabaseTextBounds.h"
#include "foundation/ZnPlainXml.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnSafeXml.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>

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

/** The chunks a streamed sample preloads after its head: whole heads up to
    its cue (counted no further than the sample's frames), and one more when
    over 11,025 frames of the cue remain after them. */
struct CueChunks
{
    uint64_t wholeHeads = 0;
    uint64_t count = 0;
};

CueChunks cueChunksOf (int64_t cueStartPos, uint64_t numFrames, uint64_t headFrames)
{
    const auto cue = (uint64_t) std::clamp<int64_t> (cueStartPos, 0, (int64_t) std::min<uint64_t> (numFrames, INT64_MAX));
    if (cue == 0 || headFrames == 0)
        return {};
    const uint64_t q = cue / headFrames;
    return { q, q + ((cue - q * headFrames) > 11025 ? 1 : 0) };
}

/** A loop a sample plays lies forwards within its record: from a frame of
    it to a later frame, at most its end. Any length from one frame is
    served (a read costs what it delivers, ZnPackedWavFile::readFrames). */
bool isLoopInRecord (int64_t loopStart, int64_t loopEnd, uint64_t numFrames)
{
    return loopStart >= 0 && loopStart < loopEnd && (uint64_t) loopEnd <= std::min<uint64_t> (numFrames, INT32_MAX);
}

bool isGroupAlwaysTunable (int32_t groupId)
{
    return (groupId >= 21 && groupId <= 24) || (groupId >= 76 && groupId <= 80);
}
} // namespace

/** The records one addDB builds before they join the library. Destroying
    it frees everything a failed load built, memory count included.

    plan() reads the sections once: it resolves every name and id a record
    refers to (each key to its first entry in document order, as a search
    from the start would find it) and checks the bounds, before anything is
    built or preloaded. build() then makes the records from that plan. */
class ZnSamplePool::LoadJob
{
public:
    LoadJob (std::string databaseName, std::string folder, int32_t frames, const ZnSampleLoadOptions& loadOptions,
             const std::vector<SampleCoordGroup>& overrideList)
        : dbName (std::move (databaseName)), instDir (std::move (folder)), headFrames (std::max (0, frames)),
          options (loadOptions), overrides (overrideList)
    {
    }

    int32_t plan (const Element& compact, const Element& groupSection, const Element& cycleSection,
                  const Element& sampleSection)
    {
        if (compact.attributes.size() > (size_t) maxCompactFilesPerDatabase
            || groupSection.children.size() > (size_t) maxGroupsPerDatabase
            || cycleSection.children.size() > (size_t) maxCycleGroupsPerDatabase
            || sampleSection.children.size() > (size_t) maxSamplesPerDatabase)
            return boundsExceeded;
        if (const auto r = planFiles (compact); r != loaded)
            return r;
        planGroups (groupSection);
        if (const auto r = planCycleGroups (cycleSection); r != loaded)
            return r;
        return planSamples (sampleSection);
    }

    int32_t build (const Element& groupSection, const Element& cycleSection, const Element& sampleSection)
    {
        for (const auto& name : fileNames)
            files.push_back (std::make_shared<ZnDBFile> (dbName, name, instDir + "/" + name));
        buildGroups (groupSection);
        if (options.isCancelled())
            return cancelled;
        buildCycleGroups (cycleSection);
        return loadSamples (sampleSection);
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
    static constexpr int32_t none = -1;

    /** Where a sample's names lead, none where they lead nowhere. */
    struct SampleRefs
    {
        int32_t group = none;
        int32_t cycleGroup = none;   // index into the database's cycle groups
        int32_t file = none;
    };

    /** N records, N the number of attributes: record k is named by the first
        attribute named exactly "CompactFileName" and k in decimal, empty
        when there is none. */
    int32_t planFiles (const Element& compact)
    {
        static constexpr std::string_view prefix = "CompactFileName";
        const auto n = compact.attributes.size();
        std::vector<const std::string_view*> named (n, nullptr);
        for (const auto& attribute : compact.attributes)
        {
            const auto name = attribute.name;
            if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.substr (0, prefix.size()) != prefix
                || name[prefix.size()] == '0')
                continue;
            size_t k = 0;
            bool digits = true;
            for (const char c : name.substr (prefix.size()))
            {
                digits = digits && c >= '0' && c <= '9';
                k = k * 10 + (size_t) (c - '0');
            }
            if (digits && k >= 1 && k <= n && named[k - 1] == nullptr)
                named[k - 1] = &attribute.value;
        }
        for (const auto* value : named)
        {
            fileNames.emplace_back (value != nullptr ? *value : std::string_view());
            if (! isSafeFileName (fileNames.back()))
                return fileNameRefused;
        }
        for (size_t i = 0; i < fileNames.size(); ++i)
            fileByName.try_emplace (fileNames[i], (int32_t) i);
        return loaded;
    }

    void planGroups (const Element& section)
    {
        int32_t index = 0;
        for (const auto& e : section.children)
        {
            groupByName.try_emplace (e.text ("Name"), index);
            groupById.try_emplace (readInt (e, "GroupID"), index);
            ++index;
        }
        groupCount = (size_t) index;
    }

    static uint64_t cycleKey (int32_t group, int32_t cycleGroupId) noexcept
    {
        return ((uint64_t) (uint32_t) group << 32) | (uint32_t) cycleGroupId;
    }

    int32_t planCycleGroups (const Element& section)
    {
        std::vector<int32_t> perGroup (groupCount, 0);
        int32_t index = 0;
        for (const auto& e : section.children)
        {
            if (options.isCancelled())
                return cancelled;
            const auto owner = groupById.find (readInt (e, "OwnerGroupID"));
            if (owner == groupById.end())
                return ownerMissing;
            if (++perGroup[(size_t) owner->second] > maxCycleGroupsPerGroup)
                return boundsExceeded;
            cycleOwners.push_back (owner->second);
            cycleByKey.try_emplace (cycleKey (owner->second, readInt (e, "CycleGroupID")), index);
            ++index;
        }
        return loaded;
    }

    int32_t planSamples (const Element& section)
    {
        std::vector<int32_t> perCycleGroup (cycleOwners.size(), 0);
        sampleRefs.reserve (section.children.size());
        for (const auto& e : section.children)
        {
            if (options.isCancelled())
                return cancelled;
            auto& refs = sampleRefs.emplace_back();
            if (const auto f = fileByName.find (e.text ("CompactFileName")); f != fileByName.end())
                refs.file = f->second;
            const auto g = groupByName.find (e.text ("GroupName"));
            if (g == groupByName.end())
                continue;
            refs.group = g->second;
            const auto c = cycleByKey.find (cycleKey (g->second, readInt (e, "CycleGroupID")));
            if (c == cycleByKey.end())
                continue;
            refs.cycleGroup = c->second;
            if (++perCycleGroup[(size_t) c->second] > maxSamplesPerCycleGroup)
                return boundsExceeded;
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

    void buildCycleGroups (const Element& section)
    {
        cycleGroups.reserve (cycleOwners.size());
        size_t index = 0;
        for (const auto& child : section.children)
        {
            const auto* e = &child;
            auto& owner = groups[(size_t) cycleOwners[index++]];
            auto c = std::make_unique<ZnCycleGroup>();
            c->cycleGroupId = readInt (*e, "CycleGroupID");
            c->noteRangeL = readInt (*e, "NoteRangeL");
            c->noteRangeR = readInt (*e, "NoteRangeR");
            c->velBottom = readInt (*e, "VelBottom");
            c->velTop = readInt (*e, "VelTop");
            c->velLayer = readInt (*e, "VelLayer");
            c->owner = owner.get();
            owner->layerCounts[c->noteRangeL] += 1;
            cycleGroups.push_back (c.get());
            owner->cycleGroups.push_back (std::move (c));
        }
    }

    /** Builds and checks every sample, then preloads them; the first that
        cannot be used fails the whole database, and so does a preload beyond
        the heads past what the files allow, before anything is preloaded. */
    int32_t loadSamples (const Element& section)
    {
        // The job holds a user of each compact file a sample reads, so the
        // file opens once per load, not twice for every sample; the files
        // close again (no user left) when the samples are read. A record no
        // sample names is never opened.
        struct HeldOpen
        {
            std::vector<std::shared_ptr<ZnDBFile>> held;
            ~HeldOpen()
            {
                for (auto& f : held)
                    f->releaseUser();
            }
        } open;
        std::vector<bool> isHeld (files.size(), false);
        for (const auto& refs : sampleRefs)
            if (refs.file != none && ! isHeld[(size_t) refs.file])
            {
                isHeld[(size_t) refs.file] = true;
                if (auto& f = files[(size_t) refs.file]; f->addUser())
                    open.held.push_back (f);
            }

        purgeHeads = purgeAtStart_.load();
        const uint64_t allowance = preloadAllowance (open.held);
        uint64_t beyondHeads = 0;
        struct Built
        {
            std::unique_ptr<ZnSample> sample;
            ZnCycleGroup* cycleGroup = nullptr;
        };
        std::vector<Built> built;
        built.reserve (section.children.size());
        size_t index = 0;
        for (const auto& e : section.children)
        {
            if (options.isCancelled())
                return cancelled;
            auto& b = built.emplace_back();
            if (const auto result = buildSample (e, sampleRefs[index++], b.sample, b.cycleGroup); result != loaded)
                return result;
            const auto frameBytes = (uint64_t) b.sample->numChannels() * sizeof (float);
            const auto frames = framesBeyondHead (*b.sample);
            if (frames > (allowance - beyondHeads) / frameBytes)
                return boundsExceeded;
            beyondHeads += frames * frameBytes;
        }

        for (auto& b : built)
        {
            if (options.isCancelled())
                return cancelled;
            preload (*b.sample);
            b.sample->isLoaded = true;
            b.cycleGroup->samples.push_back (std::move (b.sample));
            ++numSamples;
        }
        return loaded;
    }

    /** maxPreloadPerFileFloat times the floats the files decode to, each file
        once however many records name it (by its identity, so a link counts
        with its target). */
    static uint64_t preloadAllowance (const std::vector<std::shared_ptr<ZnDBFile>>& held)
    {
        constexpr uint64_t bytesPerFileByte = sizeof (float) / 2 * (uint64_t) maxPreloadPerFileFloat;
        std::vector<std::pair<dev_t, ino_t>> seen;
        uint64_t fileBytes = 0;
        for (const auto& f : held)
        {
            struct stat info {};
            if (::fstat (f->fd.load(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size <= 0)
                continue;
            const std::pair identity { info.st_dev, info.st_ino };
            if (std::find (seen.begin(), seen.end(), identity) != seen.end())
                continue;
            seen.push_back (identity);
            fileBytes = std::min (fileBytes + (uint64_t) info.st_size, UINT64_MAX / bytesPerFileByte);
        }
        return fileBytes * bytesPerFileByte;
    }

    /** The frames preload() takes for the sample beyond its head. */
    uint64_t framesBeyondHead (const ZnSample& sample) const
    {
        if (! sample.isStreamed)
            return sample.wavFile.numFrames;
        if (purgeHeads)
            return 0;
        return cueChunksOf (sample.info.cueStartPos, sample.wavFile.numFrames, (uint64_t) headFrames).count
               * (uint64_t) headFrames;
    }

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

    /** The sample of one record with its header read, and its cycle group;
        nothing preloaded yet. */
    int32_t buildSample (const Element& e, const SampleRefs& refs, std::unique_ptr<ZnSample>& sample,
                         ZnCycleGroup*& cycleGroup)
    {
        sample = std::make_unique<ZnSample>();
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
        // Tune and gain as a tuning file sets them: past their range at the
        // bound, so one stray record plays rather than silencing the
        // instrument. The tune is read whole (64 bits, so a value past an
        // int does not wrap into range) and the gain as a double (a value
        // past a float's range is at the bound, not infinite).
        info.tune = ZnSampleInfo::tuneFromFile ((double) readInteger (e, "Tune"), ZnSampleInfo::defaultTune);
        info.gain = ZnSampleInfo::gainFromFile (readDecimal (e, "Gain"), ZnSampleInfo::defaultGain);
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
        const std::shared_ptr<ZnDBFile> file = refs.file != none ? files[(size_t) refs.file] : nullptr;

        if (refs.group == none)
            return noUsableData;
        auto* group = groups[(size_t) refs.group].get();
        info.groupId = group->groupId;
        info.isTuningEnabled = readInt (e, "IsTuningEnabled") != 0 || isGroupAlwaysTunable (group->groupId);

        if (refs.cycleGroup == none)
            return noUsableData;
        cycleGroup = cycleGroups[(size_t) refs.cycleGroup];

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
        // A loop that does not lie forwards within the record is dropped:
        // the sample plays once, to its end, as recorded. Its points clamped
        // into the record would make a loop no one chose: one past the
        // record's end would become a frame or two there, played on as a
        // buzz or a held level.
        if (info.useLoop != 0 && ! isLoopInRecord (info.loopStartPos, info.loopEndPos, numFrames))
            info.useLoop = 0;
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

        if (purgeHeads)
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
        if (const auto cue = cueChunksOf (info.cueStartPos, wav.numFrames, frames); cue.count > 0)
        {
            info.cueHeadCount = (int32_t) cue.wholeHeads;
            const uint64_t n = cue.count;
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
        // Silence where the file gives nothing (a read round a short loop may
        // end where it began, so the position it returns cannot tell).
        float frames[4] {};
        wav.readFramesFilled (frames, from, 2, loopMode, loopStart, loopEnd, loopFlag);
        std::copy (frames, frames + 4, tail.begin());
    }

    // The plan: names and ids to the first record of each (views into the
    // document, which outlives the job), and what each record refers to.
    std::vector<std::string> fileNames;
    std::unordered_map<std::string_view, int32_t> fileByName;
    std::unordered_map<std::string_view, int32_t> groupByName;
    std::unordered_map<int32_t, int32_t> groupById;
    std::unordered_map<uint64_t, int32_t> cycleByKey;   // (owner group, cycle group id)
    std::vector<int32_t> cycleOwners;
    std::vector<SampleRefs> sampleRefs;
    size_t groupCount = 0;
    std::vector<ZnCycleGroup*> cycleGroups;
    bool purgeHeads = false;   // purgeAtStart_, read once for the load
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

    // Each step up to the document's copy may take a while at the file cap:
    // a cancel is looked at between them, and the copy looks at it too.
    juce::MemoryBlock raw;
    if (const auto read = znReadUntrustedFile (dbFile, maxDatabaseFileBytes, raw); read != ZnFileRead::read)
        return read == ZnFileRead::tooLarge ? noUsableData : dbFileMissing;
    if (options.isCancelled())
        return cancelled;
    std::vector<uint8_t> bytes;
    if (ZnBase64Block::decode (raw.isEmpty() ? "" : static_cast<const char*> (raw.getData()), raw.getSize(), bytes,
                               (size_t) maxDatabaseFileBytes) == ZnBase64Block::Status::malformed)
        return noUsableData;
    raw.reset();
    if (options.isCancelled())
        return cancelled;
    {
        int64_t tags = 0, equals = 0;
        for (const auto b : bytes)
        {
            tags += b == '<' ? 1 : 0;
            equals += b == '=' ? 1 : 0;
        }
        if (tags > ZnDatabaseTextBounds::maxTags || equals > ZnDatabaseTextBounds::maxAttributes)
            return boundsExceeded;
    }

    // Decoded and parsed in memory: nothing is written to disk.
    const auto document = ZnPlainXml::parse (std::string_view (reinterpret_cast<const char*> (bytes.data()), bytes.size()),
                                             options.cancelRequested);
    if (document == nullptr)
        return options.isCancelled() ? cancelled : noUsableData;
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
    if (const auto r = job.plan (*compact, *groupSection, *cycleSection, *sampleSection); r != loaded)
        return r;
    if (const auto r = job.build (*groupSection, *cycleSection, *sampleSection); r != loaded)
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

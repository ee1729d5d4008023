#include "engine/ZnSamplePool.h"

#include "foundation/ZnUtility.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <tuple>

ZnRecursiveMutex ZnSamplePool::getInstanceCS_;
ZnRecursiveMutex ZnSamplePool::loadRemoveSampleCS_;
std::atomic<int64_t> ZnSamplePool::memoryBytes_ { 0 };
std::atomic<bool> ZnSamplePool::purgeAtStart_ { false };

/** The groups as lookups see them: a complete list, never changed once
    published, with its indexes by (database name, group id) and by
    (database name, group name). Each index holds the first group in pool
    order for each key, sorted by key, so a lookup is a binary search that
    neither locks nor allocates. The keys view the groups' own strings,
    which live at least as long as the list. */
struct ZnSamplePool::GroupList
{
    struct ById
    {
        std::string_view dbName;
        int32_t groupId;
        ZnGroup* group;
        std::tuple<std::string_view, int32_t> key() const noexcept { return { dbName, groupId }; }
    };
    struct ByName
    {
        std::string_view dbName;
        std::string_view name;
        ZnGroup* group;
        std::tuple<std::string_view, std::string_view> key() const noexcept { return { dbName, name }; }
    };

    GroupList() = default;

    explicit GroupList (const std::vector<std::unique_ptr<ZnGroup>>& pool)
    {
        groups.reserve (pool.size());
        byId.reserve (pool.size());
        byName.reserve (pool.size());
        for (auto& group : pool)
        {
            groups.push_back (group.get());
            byId.push_back ({ group->dbName, group->groupId, group.get() });
            byName.push_back ({ group->dbName, group->name, group.get() });
        }
        keepFirstOfEachKey (byId);
        keepFirstOfEachKey (byName);
    }

    /** Sorts by key keeping pool order among equal keys, then drops all
        but the first of each key: the group a walk in pool order finds. */
    template <typename Entry>
    static void keepFirstOfEachKey (std::vector<Entry>& index)
    {
        std::stable_sort (index.begin(), index.end(), [] (const Entry& a, const Entry& b) { return a.key() < b.key(); });
        index.erase (std::unique (index.begin(), index.end(), [] (const Entry& a, const Entry& b) { return a.key() == b.key(); }),
                     index.end());
    }

    template <typename Entry, typename Key>
    static ZnGroup* find (const std::vector<Entry>& index, const Key& key) noexcept
    {
        const auto it = std::lower_bound (index.begin(), index.end(), key,
                                          [] (const Entry& e, const Key& k) { return e.key() < k; });
        return it != index.end() && it->key() == key ? it->group : nullptr;
    }

    ZnGroup* findById (std::string_view dbName, int32_t groupId) const noexcept
    {
        return find (byId, std::tuple (dbName, groupId));
    }
    ZnGroup* findByName (std::string_view dbName, std::string_view name) const noexcept
    {
        return find (byName, std::tuple (dbName, name));
    }

    std::vector<ZnGroup*> groups;   // pool order
    std::vector<ById> byId;
    std::vector<ByName> byName;
};

/** Marks a lookup in progress for as long as it lives and gives it the
    published group list. Lock-free; real-time safe. */
class ZnSamplePool::ReadGuard
{
public:
    explicit ReadGuard (const ZnSamplePool& poolToRead) noexcept : pool (poolToRead)
    {
        pool.readers.fetch_add (1);
        list = pool.published.load();
    }
    ~ReadGuard() { pool.readers.fetch_sub (1); }

    /** Null only while the library is being destroyed. */
    const GroupList* groups() const noexcept { return list; }

private:
    const ZnSamplePool& pool;
    const GroupList* list = nullptr;
};

namespace
{
/** Raises the soft open-files limit to 2048, never lowering it; once. */
void raiseOpenFilesLimit()
{
    rlimit limit {};
    if (getrlimit (RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= (rlim_t) ZnSamplePool::openFilesLimit)
        return;
    limit.rlim_cur = (rlim_t) ZnSamplePool::openFilesLimit;
    const int result = setrlimit (RLIMIT_NOFILE, &limit);
    if (result != 0)
    {
        std::fprintf (stderr, "setrlimit error %d\n", result);   // a failure the user must know of: not a trace
    }
}
} // namespace

ZnSamplePool& ZnSamplePool::getInstance()
{
    std::lock_guard<ZnRecursiveMutex> guard (getInstanceCS_);
    static ZnSamplePool* instance = []
    {
        raiseOpenFilesLimit();
        static ZnSamplePool pool;
        return &pool;
    }();
    return *instance;
}

ZnSamplePool::ZnSamplePool()
{
    published.store (new GroupList());
}

ZnSamplePool::~ZnSamplePool()
{
    std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);
    delete published.exchange (nullptr);
    waitForReaders();
    loadedDBs.clear();
    while (! dbFiles.empty())
        dbFiles.pop_back();
    while (! groups.empty())
        groups.pop_back();
}

void ZnSamplePool::waitForReaders() const
{
    while (readers.load() != 0)
        std::this_thread::yield();
}

void ZnSamplePool::publishGroups()
{
    auto* list = new GroupList (groups);
    const GroupList* old = published.exchange (list);
    waitForReaders();
    delete old;
}

namespace
{
std::atomic<void (*)()> beforeFreeHook { nullptr };
} // namespace

void ZnSamplePool::setBeforeFreeHook (void (*hook)()) noexcept
{
    beforeFreeHook.store (hook);
}

void ZnSamplePool::removeDB (std::string name)
{
    if (auto* hook = beforeFreeHook.load())
    {
        bool freesSamples = false;
        {
            std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);
            for (const auto& entry : loadedDBs)
                freesSamples = freesSamples || (entry.name == name && entry.refCount <= 1);
        }
        if (freesSamples)
            hook();
    }

    std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);
    for (auto& entry : loadedDBs)
        if (entry.name == name)
            --entry.refCount;

    // One pass over each list: the groups and files that stay keep their
    // order (lookups take the first match in pool order).
    std::vector<std::string> gone;
    for (const auto& entry : loadedDBs)
        if (entry.refCount <= 0)
            gone.push_back (entry.name);
    if (gone.empty())
        return;
    std::erase_if (loadedDBs, [] (const ZnDBInfo& entry) { return entry.refCount <= 0; });
    const auto isGone = [&gone] (const std::string& dbName) { return std::find (gone.begin(), gone.end(), dbName) != gone.end(); };

    std::vector<std::unique_ptr<ZnGroup>> removed;
    auto kept = groups.begin();
    for (auto& group : groups)
    {
        if (isGone (group->dbName))
            removed.push_back (std::move (group));
        else
            *kept++ = std::move (group);
    }
    groups.erase (kept, groups.end());
    std::erase_if (dbFiles, [&] (const auto& f) { return isGone (f->dbName); });

    if (removed.empty())
        return;
    publishGroups();   // no lookup can reach the removed groups after this
    while (! removed.empty())
        removed.pop_back();
}

// Takes no lock, like every lookup through the published index; getSample
// calls it under the load lock so that the group stays while it is read.
ZnGroup* ZnSamplePool::findGroupUnlocked (const std::string& dbName, const std::string& groupName) const
{
    ReadGuard guard (*this);
    return guard.groups() != nullptr ? guard.groups()->findByName (dbName, groupName) : nullptr;
}

ZnGroup* ZnSamplePool::getGroupByName (const std::string& dbName, std::string groupName) const
{
    return findGroupUnlocked (dbName, groupName);
}

ZnSample* ZnSamplePool::findSample (const std::string& dbName, int32_t groupId, int32_t note, int32_t velocity,
                                    std::span<const int32_t> thresholds, ZnGroup*& group, int32_t mode,
                                    int32_t& roundRobinCounter, const ZnSample* mainSample) const noexcept
{
    ReadGuard guard (*this);
    ZnGroup* found = guard.groups() != nullptr ? guard.groups()->findById (dbName, groupId) : nullptr;
    if (found == nullptr)
        return nullptr;
    group = found;

    const auto count = found->layerCounts.find (note);
    if (count == found->layerCounts.end())
        return nullptr;

    const int32_t layers = count->second;
    const int32_t numThresholds = (int32_t) thresholds.size();
    int32_t layer = 0;
    if (layers < 2)
        layer = 0;
    else if (layers == 2 && numThresholds >= 2)
        layer = velocity <= thresholds[1] ? 1 : 0;
    else
    {
        const int32_t reachable = std::min (numThresholds, layers - 1);
        layer = reachable;
        for (int32_t i = 0; i < reachable; ++i)
            if (velocity > thresholds[(size_t) i])
            {
                layer = i;
                break;
            }
    }

    // A walk of one group's cycle groups: at most maxCycleGroupsPerGroup.
    ZnCycleGroup* cycleGroup = nullptr;
    for (auto& c : found->cycleGroups)
        if (c->noteRangeL <= note && note <= c->noteRangeR && c->velLayer == layer)
        {
            cycleGroup = c.get();
            break;
        }
    if (cycleGroup == nullptr)
        return nullptr;

    const int32_t n = (int32_t) cycleGroup->samples.size();
    if (n == 0)
        return nullptr;

    if (mainSample != nullptr && found->dbName.find ("Vaz") != std::string::npos)
    {
        // A complement plays the main voice's cycle; one it lacks plays its last.
        const int32_t index = std::clamp (mainSample->info.cycle, 0, n - 1);
        return cycleGroup->samples[(size_t) index].get();
    }

    if (mode == 1 && cycleGroup->samples[0]->info.isTuningEnabled)
    {
        const int32_t c = roundRobinCounter;
        const int32_t index = (c >= 0 && c < n) ? c : 0;
        roundRobinCounter = (int32_t) (((int64_t) c + 1) % n + n) % n;
        return cycleGroup->samples[(size_t) index].get();
    }

    if (mode == 0 || mode == 1)
    {
        const int32_t p = ((cycleGroup->position.load (std::memory_order_relaxed) % n) + n) % n;
        const int32_t r = ((cycleGroup->rotation.load (std::memory_order_relaxed) % n) + n) % n;
        const int32_t index = n < 3 ? p : (p + r) % n;
        const int32_t next = (p + 1) % n;
        cycleGroup->position.store (next, std::memory_order_relaxed);
        if (n >= 3 && next == 0)
            cycleGroup->rotation.store ((r + 1) % n, std::memory_order_relaxed);
        return cycleGroup->samples[(size_t) index].get();
    }

    if (n == 1)
    {
        cycleGroup->position.store (0, std::memory_order_relaxed);
        return cycleGroup->samples[0].get();
    }
    const int32_t last = cycleGroup->position.load (std::memory_order_relaxed);
    int32_t index;
    do
        index = (int32_t) (ZnUtility::nextRandom() % (uint64_t) n);
    while (index == last);
    cycleGroup->position.store (index, std::memory_order_relaxed);
    return cycleGroup->samples[(size_t) index].get();
}

ZnSample* ZnSamplePool::getSample (const std::string& dbName, const std::string& groupName,
                                   int32_t note, int32_t velLayer, int32_t cycle)
{
    std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);
    auto* group = findGroupUnlocked (dbName, groupName);
    if (group == nullptr)
        return nullptr;
    for (auto& c : group->cycleGroups)
        if (c->noteRangeL <= note && note <= c->noteRangeR && c->velLayer == velLayer)
            for (auto& sample : c->samples)
                if (sample->info.cycle == cycle)
                    return sample.get();
    return nullptr;
}

void ZnSamplePool::resetCycle() noexcept
{
    ReadGuard guard (*this);
    if (guard.groups() == nullptr)
        return;
    for (auto* group : guard.groups()->groups)
        for (auto& c : group->cycleGroups)
        {
            // Relaxed, as the lookups read them: each is one value of its own.
            c->position.store (0, std::memory_order_relaxed);
            c->rotation.store (0, std::memory_order_relaxed);
        }
}

std::vector<ZnSample*> ZnSamplePool::getTuneEnabledSamples (const std::vector<std::string>& dbNames) const
{
    std::vector<ZnSample*> result;
    ReadGuard guard (*this);
    if (guard.groups() == nullptr)
        return result;
    for (auto* group : guard.groups()->groups)
    {
        if (std::find (dbNames.begin(), dbNames.end(), group->dbName) == dbNames.end())
            continue;
        for (auto& c : group->cycleGroups)
            for (auto& sample : c->samples)
                if (sample->info.isTuningEnabled)
                    result.push_back (sample.get());
    }
    std::sort (result.begin(), result.end(), ZnSortTuneSampleGroup);
    return result;
}

float ZnSamplePool::memoryUsage() noexcept
{
    return (float) ((double) memoryBytes_.load() / (1024.0 * 1024.0));
}

void ZnSamplePool::addMemory (int64_t bytes) noexcept
{
    memoryBytes_ += bytes;
}

std::vector<ZnDBInfo> ZnSamplePool::getLoadedDBs() const
{
    std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);
    return loadedDBs;
}

std::vector<ZnGroup*> ZnSamplePool::getGroups() const
{
    ReadGuard guard (*this);
    return guard.groups() != nullptr ? guard.groups()->groups : std::vector<ZnGroup*> {};
}

std::vector<std::shared_ptr<ZnDBFile>> ZnSamplePool::getDBFiles (const std::string& dbName) const
{
    std::lock_guard<ZnRecursiveMutex> guard (loadRemoveSampleCS_);
    std::vector<std::shared_ptr<ZnDBFile>> result;
    for (auto& f : dbFiles)
        if (f->dbName == dbName)
            result.push_back (f);
    return result;
}

#pragma once

#include "engine/ZnDBFile.h"
#include "engine/ZnGroup.h"
#include "foundation/ZnRecursiveMutex.h"
#include "engine/ZnSample.h"
#include "engine/ZnSampleCoord.h"
#include "engine/ZnSampleLoadOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

/** One database name loaded through addDB and how many loads hold it. */
struct ZnDBInfo
{
    std::string name;
    int32_t refCount = 0;
};

/** The order of the sample editor's list of tunable samples: true when a
    comes before b (group id descending, then root note, velocity layer and
    cycle ascending). */
bool ZnSortTuneSampleGroup (const ZnSample* a, const ZnSample* b);

/** The process-wide sample library: the loaded sample databases with their
    groups, cycle groups, samples and compact-file records, shared by every
    plug-in instance of the process.

    Loads and unloads of all instances run one at a time under
    loadRemoveSampleCS_. Lookups (findSample, getGroupByName) take no lock:
    they read a published, complete list of the groups, and a replaced list
    and any removed group are freed only after every lookup that could still
    be walking them has finished. So one instance may play while another
    loads or unloads. */
class ZnSamplePool
{
public:
    /** Result codes of addDB. */
    enum Result : int32_t
    {
        loaded = 0,
        decodedFileMissing = 1,   // no longer given: the database is decoded in memory
        sectionMissing = 2,       // "CompactConfigs", "GroupConfigs", "CycleConfigs" or "SampleConfigs"
        ownerMissing = 3,         // a cycle group names no group of this database
        dbNameMissing = 6,        // "DBName" missing or empty
        dbFileMissing = 7,        // the database file is missing or a folder
        noUsableData = 8,         // empty, undecodable or unparsable database, or a rejected sample
        fileNameRefused = 9,      // a file name that would leave the instrument folder
        cancelled = 10,           // the load was cancelled
        boundsExceeded = 11       // more groups, cycle groups, samples or files than a database may hold,
                                  // or more to preload beyond the heads than its files allow (maxPreloadPerFileFloat)
    };

    /** What one database may hold; past any of these it is refused whole
        (boundsExceeded) before anything of it is built or preloaded. Each
        bound is a factor over the largest database we ship (81 groups, 1,470
        cycle groups, 1,765 samples, 6 compact files; at most 46 cycle groups
        a group and 2 samples a cycle group) or the format's own range. */
    static constexpr int32_t maxGroupsPerDatabase = 1024;
    static constexpr int32_t maxCycleGroupsPerDatabase = 16384;
    static constexpr int32_t maxSamplesPerDatabase = 16384;
    static constexpr int32_t maxCompactFilesPerDatabase = 256;
    /** 128 notes times 16 velocity layers. */
    static constexpr int32_t maxCycleGroupsPerGroup = 2048;
    static constexpr int32_t maxSamplesPerCycleGroup = 128;

    /** What a database's samples may preload beyond their heads (the chunks
        up to a cue, the whole sample when not streaming), as a multiple of
        the floats its compact files decode to (each file once, read as
        16-bit samples: 2 bytes a float). A sample that has its recording to
        itself costs at most the recording's floats this way, plus the
        rounding of its chunks up to whole heads. Our demo databases, held
        whole, preload 0.97 and 1.00 of their files (a 24-bit recording
        0.67); streamed, as the plug-in loads them (no cues), nothing. The
        worst real layout we know: every recording cued past the 11,025
        frames after which a chunk follows the head, at the largest head
        (65,536 frames) and the shortest such recording (11,026 frames),
        5.9 times; 8 leaves room for recordings that samples share. Past it
        the database is refused whole before anything is preloaded. The
        heads, headFrames each, are bounded by the sample count instead. */
    static constexpr int64_t maxPreloadPerFileFloat = 8;

    /** Largest database file read, in bytes. */
    static constexpr int64_t maxDatabaseFileBytes = 64 * 1024 * 1024;
    /** The open-files soft limit is raised to this once per process. */
    static constexpr int openFilesLimit = 2048;
    /** Largest tuning file read, in bytes. A file tunes one database (its
        extension names it; the complements take its entries): an entry of
        about 200 bytes for each of maxSamplesPerDatabase samples is 3.2 MB. */
    static constexpr int64_t maxTuningFileBytes = 4 * 1024 * 1024;

    /** The process-wide library, made on first use. Any thread but the
        audio thread (the first call raises the open-files limit). */
    static ZnSamplePool& getInstance();

    /** A library of its own, for tests and tools; the product uses
        getInstance(). */
    ZnSamplePool();
    ~ZnSamplePool();

    //==========================================================================
    // Loading and unloading (loading or message thread).

    /** Loads the database file at path (instrument folder + "/" + name +
        "_DBConfig.cf") under name, preloading headFrames frames per streamed
        sample. Returns a Result. A name already loaded is only counted. A
        failed load leaves nothing of itself in the library. */
    int32_t addDB (std::string path, std::string name, int32_t headFrames,
                   const ZnSampleLoadOptions& options,
                   const std::vector<SampleCoordGroup>& overrides = {});

    /** Gives up one load of name; the last one removes its records, after
        calling the before-free hook (without holding the library's lock). */
    void removeDB (std::string name);

    /** A function called before any library frees a database's samples, so
        that views holding sample pointers can let go of them first; null
        for none. Process-wide; set on the message thread. */
    static void setBeforeFreeHook (void (*hook)()) noexcept;

    //==========================================================================
    // Lookups.

    /** The first group with that name and database name, or null. Any thread;
        no lock. The group stays valid until its database is removed. */
    ZnGroup* getGroupByName (const std::string& dbName, std::string groupName) const;

    /** Chooses the sample for a voice: group by id, velocity layer from the
        thresholds, cycle by the round-robin mode (0 separate, 1 shared
        counter, other random). A complement lookup (mainSample given, a
        "Vaz" database) takes the main sample's cycle and advances nothing.
        `group` receives the group found even when no sample is returned.
        Audio thread: no lock, no allocation. */
    ZnSample* findSample (const std::string& dbName, int32_t groupId, int32_t note, int32_t velocity,
                          std::span<const int32_t> thresholds, ZnGroup*& group, int32_t mode,
                          int32_t& roundRobinCounter, const ZnSample* mainSample) const noexcept;

    /** The sample at these coordinates (cycle zero-based), or null. Takes
        the load lock; not the audio thread. */
    ZnSample* getSample (const std::string& dbName, const std::string& groupName,
                         int32_t note, int32_t velLayer, int32_t cycle);

    /** Puts every cycle group's round robin back to the start. Any thread. */
    void resetCycle() noexcept;

    //==========================================================================
    // Tuning files (any thread but the audio thread).

    /** The tune-enabled samples of the named databases: group id descending,
        then root note, velocity layer and cycle ascending. */
    std::vector<ZnSample*> getTuneEnabledSamples (const std::vector<std::string>& dbNames) const;

    /** Writes a tuning file for the samples (temporary file, then rename).
        Returns false when it could not be written; the old file stays. */
    bool saveTuning (const std::vector<ZnSample*>& samples, const juce::String& path,
                     const juce::String& author) const;

    /** Applies a tuning file to the loaded samples and to the samples at
        the same coordinates of the database's complements. False when the
        file does not parse or its root is not "Infos". */
    bool loadTuning (const juce::String& path);

    //==========================================================================
    // What the library holds (tests, tools, settings pages).

    /** Megabytes (bytes / 2^20) of sample frames held in memory by all
        libraries of the process. Any thread. */
    static float memoryUsage() noexcept;
    /** Adjusts the memory count by bytes (samples, when they preload or go). */
    static void addMemory (int64_t bytes) noexcept;

    /** When set, streamed samples load without a head (set from the setting
        "PurgeAtStart" by processor construction). */
    static std::atomic<bool> purgeAtStart_;

    /** The loaded database names with their counts, in load order. */
    std::vector<ZnDBInfo> getLoadedDBs() const;
    /** Every group in load order; valid until its database is removed. */
    std::vector<ZnGroup*> getGroups() const;
    /** The compact-file records of a database. */
    std::vector<std::shared_ptr<ZnDBFile>> getDBFiles (const std::string& dbName) const;

    ZnSamplePool (const ZnSamplePool&) = delete;
    ZnSamplePool& operator= (const ZnSamplePool&) = delete;

private:
    struct GroupList;
    class LoadJob;
    class ReadGuard;

    /** Publishes the current `groups` as the list lookups read, and waits
        until no lookup can still be reading the old list before freeing it. */
    void publishGroups();
    void waitForReaders() const;
    ZnGroup* findGroupUnlocked (const std::string& dbName, const std::string& groupName) const;

    std::vector<std::unique_ptr<ZnGroup>> groups;
    std::vector<std::shared_ptr<ZnDBFile>> dbFiles;
    std::vector<ZnDBInfo> loadedDBs;

    std::atomic<const GroupList*> published { nullptr };
    mutable std::atomic<int32_t> readers { 0 };

    static ZnRecursiveMutex getInstanceCS_;
    static ZnRecursiveMutex loadRemoveSampleCS_;
    static std::atomic<int64_t> memoryBytes_;
};

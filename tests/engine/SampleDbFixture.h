#pragma once

#include "TestSupport.h"
#include "engine/ZnSamplePool.h"

#include <cstdint>
#include <string>
#include <vector>

/** An instrument folder for one test: the "InstDir" setting of the test
    process points at it while the fixture lives. Helpers write compact
    sample records and database files by hand, so tests can break them on
    purpose. */
class SampleDbFixture
{
public:
    SampleDbFixture();
    ~SampleDbFixture();

    juce::File folder() const { return dir.get(); }
    std::string dbPath (const std::string& name) const;

    /** One compact record: header fields as given, then the PCM values. */
    struct Record
    {
        int channels = 1;
        int bytesPerSample = 2;
        uint64_t endPosition = 0;   // 0: the number of frames in pcm
        std::string tag = "boom";
        bool badSignature = false;
        std::vector<int32_t> pcm;   // interleaved
    };
    static std::vector<uint8_t> recordBytes (const Record& record);

    /** Appends records to a compact file of the folder; returns their offsets. */
    std::vector<uint64_t> writeCompactFile (const std::string& fileName, const std::vector<Record>& records) const;

    /** Writes "<name>_DBConfig.cf" holding text in the memory-block base-64 form. */
    void writeDatabase (const std::string& name, const juce::String& xmlText) const;
    /** Writes the file as is. */
    void writeRawDatabase (const std::string& name, const std::string& content) const;

    /** A complete one-group database text: group (id, name), one cycle group
        per note with one sample each from the given file and offsets. Extra
        sample attributes are appended to every sample. */
    static juce::String simpleDatabase (const std::string& dbName, int groupId, const std::string& groupName,
                                        const std::string& fileName, const std::vector<uint64_t>& offsets,
                                        const std::string& extraSampleAttributes = {});

    /** How many records of each kind countedDatabase writes. */
    struct Counts
    {
        int files = 1;                  // the first names the file given, the others files no sample reads
        int groups = 1;                 // ids 1, 2, ..., names "G1", "G2", ...
        int cycleGroups = 1;            // filling group 1 up to cycleGroupsPerGroup, then group 2, ...
        int cycleGroupsPerGroup = 1;
        int samples = 1;                // filling the first cycle group up to samplesPerCycleGroup, then the next
        int samplesPerCycleGroup = 1;
    };
    /** A database of that many records; every sample reads the record at
        offset in fileName. */
    static juce::String countedDatabase (const std::string& dbName, const std::string& fileName, uint64_t offset,
                                         const Counts& counts);

    /** A ramp of numFrames mono 16-bit values: frame i holds (i * 7) mod 30011 - 15000. */
    static Record ramp16 (int numFrames);
    static int32_t rampValue (int64_t frame) { return (int32_t) ((frame * 7) % 30011) - 15000; }

    ZnSampleLoadOptions memoryOptions() const;   // samples held whole
    ZnSampleLoadOptions streamOptions() const;   // heads preloaded

private:
    ScopedTempDir dir;
    juce::String previousInstDir;
};

#pragma once

#include "PluckSynth.h"

#include <cstdint>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

/** One articulation group of a generated database: which notes it covers
    and how its recordings are made and stored. */
struct DemoGroupPlan
{
    int groupId = 0;
    std::string name;
    PluckSynth::Kind kind = PluckSynth::Kind::sustain;
    std::vector<int> notes;   // one cycle group per note and layer; 0 for noises
    int layers = 1;
    int cycles = 1;
    bool loop = false;
    int frames = 2048;
    int channels = 1;
    int bytesPerSample = 2;
};

/** What was written for one sample: where its record lies and, when asked
    for, its PCM values (the sample's frames after its cue offset). */
struct DemoSampleRecord
{
    std::string dbName;
    std::string groupName;
    std::string fileName;
    int groupId = 0;
    int sampleId = 0;
    int rootNote = 0;
    int velLayer = 0;
    int cycle = 0;   // zero-based
    uint64_t offset = 0;
    int channels = 1;
    int bytesPerSample = 2;
    uint64_t cueOffset = 0;
    uint64_t numFrames = 0;
    bool looped = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    std::vector<int32_t> pcm;
};

/** Writes a complete demo instrument folder: for each database
    "<name>_DBConfig.cf" (the framework's memory-block base-64 text of its
    "DBConfigs" document) and its compact sample files. */
class DemoInstrumentWriter
{
public:
    struct Options
    {
        uint64_t seed = 1;
        bool small = false;      // a few notes and groups, for test fixtures
        bool keepPcm = false;    // keep every sample's PCM in records()
        std::string product = "QELFg";
        int complements = 1;     // databases product + "Vaz1" .. "VazN"
        /** When not empty, each group holds only the recordings of these root
            notes (or of its first note when it has none of them): a full-shape
            instrument that writes quickly, for test fixtures. */
        std::vector<int> onlyNotes;
        /** Groups written into every complement database besides its plan
            (test fixtures: a complement with samples the main one lacks). */
        std::vector<DemoGroupPlan> extraComplementGroups;
    };

    explicit DemoInstrumentWriter (Options options);

    /** Writes every database into folder (created when missing); files are
        written to temporary files and renamed. Returns an error text, or an
        empty text on success. */
    juce::String write (const juce::File& folder);

    /** The database names written, main first. */
    std::vector<std::string> databaseNames() const;
    const std::vector<DemoSampleRecord>& records() const { return written; }

    /** The groups of the main database and of a complement database. */
    static std::vector<DemoGroupPlan> mainPlan (bool small);
    static std::vector<DemoGroupPlan> complementPlan (bool small);

    /** The pitch a recording of root note n has: 440 * 2^((n - 81) / 12). */
    static double frequencyOfNote (int note);

    /** Where a looped recording of frames frames at 44.1 kHz loops, and the
        fundamental it is made at so that the loop holds whole periods. */
    struct SustainLoop
    {
        int64_t start = 0;
        int64_t end = 0;
        double frequency = 0.0;
    };
    static SustainLoop sustainLoop (int frames, double frequency);

private:
    juce::String writeDatabase (const juce::File& folder, const std::string& dbName,
                                const std::vector<DemoGroupPlan>& plan, bool complement);

    Options options;
    std::vector<DemoSampleRecord> written;
};

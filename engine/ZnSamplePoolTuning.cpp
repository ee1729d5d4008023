// Tuning files of the sample library: save, load and the list of tunable samples.
#include "engine/ZnSamplePool.h"

#include "foundation/ZnSafeXml.h"

#include <algorithm>
#include <mutex>
#include <tuple>
#include <unordered_map>

bool ZnSortTuneSampleGroup (const ZnSample* a, const ZnSample* b)
{
    if (a->info.groupId != b->info.groupId)
        return a->info.groupId > b->info.groupId;
    if (a->info.rootNote != b->info.rootNote)
        return a->info.rootNote < b->info.rootNote;
    if (a->info.velLayer != b->info.velLayer)
        return a->info.velLayer < b->info.velLayer;
    return a->info.cycle < b->info.cycle;
}

bool ZnSamplePool::saveTuning (const std::vector<ZnSample*>& samples, const juce::String& path,
                               const juce::String& author) const
{
    auto sorted = samples;
    std::erase (sorted, nullptr);
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const ZnSample* a, const ZnSample* b) { return a->info.sampleId.load() < b->info.sampleId.load(); });

    juce::XmlElement root ("Infos");
    root.createNewChildElement ("AuthorInfo")->setAttribute ("Name", author);
    auto* list = root.createNewChildElement ("SampleInfo");
    for (auto* sample : sorted)
    {
        auto* e = list->createNewChildElement ("Sample");
        e->setAttribute ("ID", sample->info.sampleId.load());
        // The sample's own database: a group id shared with another
        // database must not send the entry there.
        e->setAttribute ("DBName", juce::String (sample->info.dbName));
        e->setAttribute ("Articulation", juce::String (sample->info.groupName));
        e->setAttribute ("RootNote", sample->info.rootNote);
        e->setAttribute ("VelLayer", sample->info.velLayer);
        e->setAttribute ("Cycle", sample->info.cycle);
        e->setAttribute ("Tune", sample->info.tune.load());
        e->setAttribute ("Gain", (double) sample->info.gain.load());
    }

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    if (! root.writeTo (temporary.getFile(), {}))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

namespace
{
/** One group's samples as a tuning file addresses them, built once per
    loadTuning for each group its entries name. For each cycle group in
    order, the first sample of each cycle, sorted by velocity layer and
    cycle with the cycle groups' order kept: at finds what getSample's walk
    finds (the first cycle group holding the note, the layer and the cycle)
    by scanning only the cycle groups of that layer holding that cycle, in
    contiguous memory. */
class TuningIndex
{
    struct Entry
    {
        int32_t velLayer;
        int32_t cycle;
        int32_t order;
        int32_t noteRangeL;
        int32_t noteRangeR;
        ZnSample* sample;
        std::tuple<int32_t, int32_t> key() const noexcept { return { velLayer, cycle }; }
    };

public:
    explicit TuningIndex (const ZnGroup& group)
    {
        int32_t order = 0;
        for (auto& c : group.cycleGroups)
        {
            for (auto& sample : c->samples)
                entries.push_back ({ c->velLayer, sample->info.cycle, order, c->noteRangeL, c->noteRangeR, sample.get() });
            ++order;
        }
        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.key() < b.key(); });
        // Within one cycle group only the first sample of a cycle counts.
        entries.erase (std::unique (entries.begin(), entries.end(),
                                    [] (const Entry& a, const Entry& b) { return a.key() == b.key() && a.order == b.order; }),
                       entries.end());
    }

    ZnSample* at (int32_t note, int32_t velLayer, int32_t cycle) const noexcept
    {
        const auto key = std::tuple (velLayer, cycle);
        for (auto it = std::lower_bound (entries.begin(), entries.end(), key, [] (const Entry& e, const auto& k) { return e.key() < k; });
             it != entries.end() && it->key() == key; ++it)
            if (it->noteRangeL <= note && note <= it->noteRangeR)
                return it->sample;
        return nullptr;
    }

private:
    std::vector<Entry> entries;
};
} // namespace

bool ZnSamplePool::loadTuning (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    auto root = znParseUntrustedXmlFile (juce::File (path), maxTuningFileBytes);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Infos"))
        return false;

    const juce::XmlElement* list = nullptr;
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("SampleInfo"))
        {
            list = child;
            break;
        }
    if (list == nullptr)
        return true;

    // The library stays as it is while the entries are applied: each entry
    // finds its group through the library's index and its sample through
    // the group's TuningIndex, built at the first entry that names it.
    std::lock_guard<ZnRecursiveMutex> lock (loadRemoveSampleCS_);
    std::unordered_map<const ZnGroup*, TuningIndex> indexes;
    auto sampleAt = [&] (const std::string& dbName, const std::string& groupName, int note, int velLayer, int cycle) -> ZnSample*
    {
        const auto* group = getGroupByName (dbName, groupName);
        if (group == nullptr)
            return nullptr;
        auto it = indexes.find (group);
        if (it == indexes.end())
            it = indexes.try_emplace (group, *group).first;
        return it->second.at (note, velLayer, cycle);
    };
    // The loaded complements of the last entry's database (entries of one
    // file mostly name one database; a name here is never empty).
    std::string complementsOf;
    std::vector<std::string> complements;

    for (auto* e : list->getChildIterator())
    {
        const auto dbName = e->getStringAttribute ("DBName").toStdString();
        const auto articulation = e->getStringAttribute ("Articulation").toStdString();
        const int rootNote = e->getStringAttribute ("RootNote").getIntValue();
        const int velLayer = e->getStringAttribute ("VelLayer").getIntValue();
        const int cycle = e->getStringAttribute ("Cycle").getIntValue();
        const int id = e->getStringAttribute ("ID").getIntValue();
        // Tune and gain as a database record gives them (ZnSampleInfo::
        // tuneFromFile, gainFromFile): past their range at the bound; a
        // value that is not a finite number leaves the sample's own, as an
        // entry without "Gain" does (0 would silence it).
        const double tuneValue = e->getStringAttribute ("Tune").getDoubleValue();
        const bool hasGain = e->hasAttribute ("Gain");
        const double gainValue = e->getStringAttribute ("Gain").getDoubleValue();

        auto apply = [&] (ZnSample* sample)
        {
            if (sample == nullptr)
                return;
            sample->info.tune = ZnSampleInfo::tuneFromFile (tuneValue, sample->info.tune.load());
            if (hasGain)
                sample->info.gain = ZnSampleInfo::gainFromFile (gainValue, sample->info.gain.load());
            sample->info.sampleId = id;
        };

        apply (sampleAt (dbName, articulation, rootNote, velLayer, cycle));
        if (dbName.empty())
            continue;
        if (complementsOf != dbName)
        {
            complementsOf = dbName;
            complements.clear();
            for (const auto& entry : loadedDBs)
                if (entry.name.find (dbName + "Vaz") != std::string::npos)
                    complements.push_back (entry.name);
        }
        for (const auto& complement : complements)
            apply (sampleAt (complement, articulation, rootNote, velLayer, cycle));
    }
    return true;
}

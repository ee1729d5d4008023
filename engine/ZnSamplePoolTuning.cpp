// Tuning files of the sample library: save, load and the list of tunable samples.
#include "engine/ZnSamplePool.h"

#include "foundation/ZnSafeXml.h"

#include <algorithm>
#include <cmath>
#include <mutex>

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
// What a tuning file may set: cents, and a linear gain factor.
constexpr double minTune = -100.0;
constexpr double maxTune = 100.0;
constexpr double maxGain = 2.0;
} // namespace

bool ZnSamplePool::loadTuning (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    auto root = znParseUntrustedXmlFile (juce::File (path));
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

    const auto names = getLoadedDBs();
    for (auto* e : list->getChildIterator())
    {
        const auto dbName = e->getStringAttribute ("DBName").toStdString();
        const auto articulation = e->getStringAttribute ("Articulation").toStdString();
        const int rootNote = e->getStringAttribute ("RootNote").getIntValue();
        const int velLayer = e->getStringAttribute ("VelLayer").getIntValue();
        const int cycle = e->getStringAttribute ("Cycle").getIntValue();
        const int id = e->getStringAttribute ("ID").getIntValue();
        // Tune in cents within -100..100, Gain as a factor within 0..2. A
        // value that is not a finite number leaves the sample as it was (one
        // file must not make every voice non-finite); an entry without
        // "Gain" keeps the sample's gain (0 would silence it).
        const double tuneValue = e->getStringAttribute ("Tune").getDoubleValue();
        const double gainValue = e->getStringAttribute ("Gain").getDoubleValue();
        if (! std::isfinite (tuneValue) || ! std::isfinite (gainValue))
            continue;
        const int tune = (int) std::lround (juce::jlimit (minTune, maxTune, tuneValue));
        const bool hasGain = e->hasAttribute ("Gain");
        const float gain = (float) juce::jlimit (0.0, maxGain, gainValue);

        auto apply = [&] (ZnSample* sample)
        {
            if (sample == nullptr)
                return;
            sample->info.tune = tune;
            if (hasGain)
                sample->info.gain = gain;
            sample->info.sampleId = id;
        };

        apply (getSample (dbName, articulation, rootNote, velLayer, cycle));
        if (dbName.empty())
            continue;
        for (const auto& entry : names)
            if (entry.name.find (dbName + "Vaz") != std::string::npos)
                apply (getSample (entry.name, articulation, rootNote, velLayer, cycle));
    }
    return true;
}

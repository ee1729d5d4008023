#include "plugin/PluginProcessor.h"

#include "engine/ZnDSHelper.h"
#include "foundation/ZnUtility.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "plugin/ZnSettingValues.h"
#include "foundation/ZnDialogService.h"

#include <algorithm>
#include <iostream>

namespace
{
const LocalAppInfo& info() { return LocalAppInfo::getInstance(); }

bool isSupportedDatabase (const std::string& name)
{
    for (int i = 0; i < info().getNumSupportedDB(); ++i)
        if (info().getSupportedDBName (i) == name)
            return true;
    return false;
}

juce::String databaseFile (const juce::String& folder, const std::string& name)
{
    return folder + "/" + juce::String (name) + "_DBConfig.cf";
}
} // namespace

void Qel2AudioProcessor::waitForLoad() const
{
    while (isThreadRunning())
        juce::Thread::sleep (2);
}

void Qel2AudioProcessor::endLoadBefore (const std::string& name, bool otherFolder)
{
    if (! isThreadRunning())
        return;
    // The running load reads the instrument's database name, set before it started.
    const bool replaced = otherFolder || name != instrument.getDbName();
    if (replaced)
        cancelLoad.store (true);
    waitForLoad();
    if (replaced)
    {
        cancelLoad.store (false);
        if (closing.load())
            cancelLoad.store (true);   // the destructor's raise stays
    }
}

std::string Qel2AudioProcessor::databaseAskedFor (const std::string& name) const
{
    if (isSupportedDatabase (name))
        return name;
    const auto current = instrument.getDbName();
    return current != "unnamed" && isSupportedDatabase (current) ? current : info().getDefaultDBName();
}

std::vector<std::string> Qel2AudioProcessor::databaseSet (const std::string& name, bool withCommon,
                                                          int complements) const
{
    std::vector<std::string> names;
    if (withCommon)
        names.push_back (info().getCommonDBName());
    names.push_back (name);
    for (int i = 1; i <= complements; ++i)
        names.push_back (name + "Vaz" + std::to_string (i));
    return names;
}

bool Qel2AudioProcessor::databaseSetLoaded (const std::string& name) const
{
    if (! lastLoadSucceeded || name != instrument.getDbName())
        return false;
    const auto loaded = samplePool->getLoadedDBs();
    for (const auto& wanted : databaseSet (name, ZnSettingValues::hasCmInst(), ZnSettingValues::numComs()))
    {
        const bool inLibrary = std::any_of (loaded.begin(), loaded.end(),
                                            [&wanted] (const ZnDBInfo& db) { return db.name == wanted; });
        const bool heldHere = std::find (heldNames.begin(), heldNames.end(), wanted) != heldNames.end();
        if (! inLibrary || ! heldHere)
            return false;
    }
    return true;
}

void Qel2AudioProcessor::changeDB (std::string name, bool removePrevious)
{
    // The tuning path is the document's, the names the instrument's: a
    // switch is one unit against a restore, a save and another switch on
    // other threads. The load itself takes neither.
    const std::lock_guard<std::recursive_mutex> unit (parameterList.documentLock());
    const std::lock_guard<std::recursive_mutex> owner (instrumentLock);

    // A load of another database than the one asked for is cancelled, not waited for.
    endLoadBefore (databaseAskedFor (name));

    // The name reaches file paths: only supported databases are accepted.
    if (! isSupportedDatabase (name))
    {
        if (const auto current = instrument.getDbName(); current != "unnamed" && isSupportedDatabase (current))
            return;
        name = info().getDefaultDBName();
    }

    // Tuning file: kept only when it is a file whose extension names the database.
    auto tuning = parameterList.tuningPath();
    const juce::File chosen (tuning.isNotEmpty() && juce::File::isAbsolutePath (tuning) ? juce::File (tuning) : juce::File());
    if (! (chosen.existsAsFile() && chosen.getFileExtension().fromFirstOccurrenceOf (".", false, false) == juce::String (name)))
    {
        tuning = info().getTunePath() + "/" + "Tune_Default." + juce::String (name);
        parameterList.setTuningPath (tuning);
    }

    // The database in place (a restore names the one that plays): only the
    // tuning is read again. Voices read a sample's tune and gain as atomics,
    // so blocks go on while the file is read.
    if (databaseSetLoaded (name))
    {
        samplePool->loadTuning (tuning);
        return;
    }

    // From here blocks stay out: the switch stops and rebuilds the voices.
    // The loading thread gives this closure back when its load ends.
    renderGate.close();
    samplePool->loadTuning (tuning);

    {
        // The voices and the names they play change together, never beside
        // another thread's rebuild of the pool.
        const std::lock_guard<std::recursive_mutex> pool (instrument.poolLock);
        stopVoices();

        if (removePrevious)
        {
            const auto previous = instrument.getDbName();
            if (auto held = std::find (heldNames.begin(), heldNames.end(), previous); held != heldNames.end())
            {
                samplePool->removeDB (previous);
                heldNames.erase (held);
            }
        }

        instrument.setDbName (name);
        instrument.numComs = ZnSettingValues::numComs();
        instrument.audioModule.refreshDbNames();   // while no block renders
    }

    if (! startThread (juce::Thread::Priority::low))
        renderGate.open();   // no load will give the closure back
}

int32_t Qel2AudioProcessor::addHeld (const juce::String& folder, const std::string& name)
{
    if (std::find (heldNames.begin(), heldNames.end(), name) != heldNames.end())
        return ZnSamplePool::loaded;   // this instance already holds it

    ZnSampleLoadOptions options;
    options.diskStreaming = instrument.diskStreaming;
    options.cancelRequested = &cancelLoad;
    options.loadSampleHelper = [this] (const std::string& dbName) { configurator.loadSampleHelper1 (dbName); };

    const auto result = samplePool->addDB (databaseFile (folder, name).toStdString(), name, bufSize, options);
    if (result == ZnSamplePool::loaded)
        heldNames.push_back (name);
    return result;
}

void Qel2AudioProcessor::run()
{
    juce::String status;

    auto folder = ZnProperty::readKey ("inst", info().getAppName(), "InstDir").toString();
    if (folder.contains ("NotFound"))
    {
        std::cerr << "Get Inst Dir Error" << std::endl;
        status = "InstDir Read Error; ";
    }

    const bool withCommon = ZnSettingValues::hasCmInst();
    const int complements = ZnSettingValues::numComs();
    const std::string current = instrument.getDbName();

    int32_t sum = 0;
    for (const auto& name : databaseSet (current, withCommon, complements))
    {
        if (cancelLoad.load())
        {
            sum += ZnSamplePool::cancelled;
            break;
        }
        sum += addHeld (folder, name);
        status += juce::String (sum) + "; ";   // the running sum after each database
    }

    loadResult.store (sum);
    lastLoadSucceeded = (sum == 0);

    if (sum == 0)
    {
        status = "Success";
        instrument.audioModule.reInitVoices();

        juce::Array<juce::File> tunings;
        juce::File (info().getTunePath()).findChildFiles (tunings, juce::File::findFiles, false,
                                                           "Tune*." + juce::String (info().getCommonDBName()));
        for (const auto& file : tunings)
            samplePool->loadTuning (file.getFullPathName());
        samplePool->loadTuning (parameterList.tuningPath());
    }

    {
        const std::lock_guard<std::mutex> lock (loadStatusLock);
        loadStatus = status;
    }
    renderGate.open();   // the closure changeDB handed to this load
    sendChangeMessage();
}

juce::String Qel2AudioProcessor::getLoadStatus() const
{
    const std::lock_guard<std::mutex> lock (loadStatusLock);
    return loadStatus;
}

void Qel2AudioProcessor::unloadInst()
{
    // heldNames is the loading thread's while a load runs.
    const std::lock_guard<std::recursive_mutex> owner (instrumentLock);
    waitForLoad();
    // No voice may still play from a database being removed.
    const ZnRenderGate::Closure closed (renderGate);
    stopVoices();
    for (const auto& name : heldNames)
        samplePool->removeDB (name);
    heldNames.clear();
    lastLoadSucceeded = false;
}

bool Qel2AudioProcessor::setInstDir (juce::String folder)
{
    const juce::String title ("Olvar Sound");
    auto& registry = ZnDSHelper::getInstance();
    if (ZnUtility::instanceCount.load() != 1 || registry.instrumentCount() != 1)
    {
        ZnDialogService::get().showMessageBox (
            { juce::MessageBoxIconType::NoIcon, title,
              "It seems there are more than 1 instance of " + juce::String (info().getAppName())
                  + " running. Instrument path setting requires only 1 instance running." },
            {});
        return false;
    }

    const auto current = ZnProperty::readKey ("inst", info().getAppName(), "InstDir").toString();
    if (folder == current)
    {
        ZnDialogService::get().showMessageBox ({ juce::MessageBoxIconType::NoIcon, title, "This is the same path as existed." }, {});
        return false;
    }

    // One switch: the folder, the unload and the reload, against a restore
    // or another switch on other threads.
    const std::lock_guard<std::recursive_mutex> unit (parameterList.documentLock());
    const std::lock_guard<std::recursive_mutex> owner (instrumentLock);
    endLoadBefore (instrument.getDbName(), true);   // a load from the old folder is given up
    ZnProperty::setKey ("inst", info().getAppName(), "InstDir", folder);
    // Blocks stay out between the unload and the reload's own closure.
    const ZnRenderGate::Closure closed (renderGate);
    unloadInst();
    changeDB (instrument.getDbName(), true);
    return true;
}

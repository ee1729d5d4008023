#include "plugin/PluginProcessor.h"

#include "foundation/LocalAppInfo.h"

#include <optional>

void Qel2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    if (auto state = parameterList.saveState())
        copyXmlToBinary (*state, destData);
}

void Qel2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = XRDParameterList::stateFromBlock (data, sizeInBytes);
    if (state == nullptr)
        return;   // refused: the current state stays

    // One unit: no save, editor load or other restore interleaves with it.
    const std::lock_guard<std::recursive_mutex> unit (parameterList.documentLock());
    // The restore ends with a switch to the database the state names (the
    // last "DBName" element, as the list reads it): a load of another one is
    // cancelled rather than waited for.
    juce::String named;
    for (const auto* child : state->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("DBName"))
            named = child->getStringAttribute ("Value");
    endLoadBefore (databaseAskedFor (named.toStdString()));
    applyState (*state);
}

bool Qel2AudioProcessor::applyState (const juce::XmlElement& state)
{
    // Only the exact root is a state (the list refuses any other letter
    // case too, before it changes anything).
    if (! XRDParameterList::isStateRoot (state))
        return false;
    const std::lock_guard<std::recursive_mutex> unit (parameterList.documentLock());
    // Offline, the state lands whole before the next block, which waits for
    // it: an export hears it from the block that brings it. In real time a
    // block that found the gate closed would be silent, so the restore
    // leaves it open, as a host's automation does: the values it sets, the
    // riff (played from a snapshot), the score and the layer boundaries each
    // reach the audio thread through their own hand-over, and the steps that
    // change what a block reads in place (a voice pool of another size, a
    // database switch) close the gate themselves for just that.
    std::optional<ZnRenderGate::Closure> closed;
    if (isNonRealtime())
        closed.emplace (renderGate);
    if (! parameterList.loadState (state))
        return false;
    // A state without a usable database name keeps the current database;
    // before any database was chosen, that is the default one.
    if (const std::lock_guard<std::recursive_mutex> owner (instrumentLock);
        instrument.getDbName() == "unnamed" && ! isThreadRunning())
        changeDB (LocalAppInfo::getInstance().getDefaultDBName(), false);
    return true;
}

void Qel2AudioProcessor::saveStateToFile (juce::String path)
{
    if (! juce::File::isAbsolutePath (path))
        return;
    if (auto state = parameterList.saveState())
        state->writeTo (juce::File (path));   // temporary file beside the target, then rename
}

bool Qel2AudioProcessor::loadStateFromFile (juce::String path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    auto state = XRDParameterList::stateFromFile (file);
    if (state == nullptr)
        return false;
    // The state and the preset's name land as one unit: a host's save in
    // between would store the one without the other.
    const std::lock_guard<std::recursive_mutex> unit (parameterList.documentLock());
    if (! applyState (*state))
        return false;
    if (auto* presets = parameterList.globalPresets_.get())
    {
        // A listed preset becomes the library's current one, so that its
        // author, category and type come along with its name; a file outside
        // the library names the preset by itself.
        presets->usePreset (file.getFullPathName(), true);
        if (! presets->getCurrentPresetInfo().path.equalsIgnoreCase (file.getFullPathName()))
        {
            presets->currentPresetName_ = file.getFileNameWithoutExtension();
            presets->currentFolder_ = file.getParentDirectory().getFullPathName();
        }
    }
    return true;
}

void Qel2AudioProcessor::loadDefaultState()
{
    const auto presetFile = LocalAppInfo::getInstance().getPresetsPath() + "/" + "Default."
                          + juce::String (LocalAppInfo::getInstance().getAppName()).toLowerCase() + "state";
    if (! loadStateFromFile (presetFile))
        changeDB (LocalAppInfo::getInstance().getDefaultDBName(), false);
}

#include "plugin/PluginProcessor.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/LocalAppInfo.h"

namespace
{
constexpr const char* stateRoot = "XRD_STATE";
}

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
        return;

    waitForLoad();
    applyState (*state);
}

bool Qel2AudioProcessor::applyState (const juce::XmlElement& state)
{
    if (! state.hasTagName (stateRoot))
        return false;
    // The state lands whole before the next block renders: the riff, tab,
    // layer boundaries and effects it sets are read by the audio thread.
    const ZnRenderGate::Closure closed (renderGate);
    parameterList.loadState (state);
    // A state without a usable database name keeps the current database;
    // before any database was chosen, that is the default one.
    if (instrument.currentDbName == "unnamed" && ! isThreadRunning())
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
    auto state = znParseUntrustedXmlFile (file);
    if (state == nullptr || ! applyState (*state))
        return false;
    if (auto* presets = parameterList.globalPresets_.get())
    {
        presets->currentPresetName_ = file.getFileNameWithoutExtension();
        presets->currentFolder_ = file.getParentDirectory().getFullPathName();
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

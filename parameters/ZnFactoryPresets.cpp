#include "parameters/ZnFactoryPresets.h"

#include "parameters/LocalParameters.h"
#include "parameters/XRDPresetBinding.h"
#include "foundation/ZnAppInfo.h"
#include "presets/ZnPreset.h"
#include "presets/ZnSafeFileMove.h"

namespace
{
/** Writes document to a temporary file beside target, then moves it into
    place unless target exists. */
bool writeNew (const juce::XmlElement& document, const juce::File& target, juce::StringArray& written,
               juce::String& error)
{
    if (! target.getParentDirectory().isDirectory())
    {
        error = "folder missing: " + target.getParentDirectory().getFullPathName();
        return false;
    }
    if (target.exists())
        return true;
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".new");
    if (! document.writeTo (temporary) || ! ZnSafeFileMove::moveNoReplace (temporary, target))
    {
        temporary.deleteFile();
        if (target.exists())
            return true;
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    written.add (target.getFullPathName());
    return true;
}
} // namespace

bool ZnFactoryPresets::writeMissing (const ZnAppInfo& info, juce::StringArray& written, juce::String& error)
{
    // A list of our own with every parameter at its default and no settings
    // (its libraries read the folders only).
    XRDParameterList list (nullptr, nullptr, nullptr, [] (const juce::String&) { return juce::String ("KeyNotFound"); },
                           info);
    for (int id = 0; id < ZnParameterList::numParameters; ++id)
        if (auto* param = list.getParam (id))
            list.setParameter (id, param->default_);

    // The riff the list starts with is our factory riff, which the riff
    // library keeps in its own folder: the preset names that folder, so that
    // a new instance reads the riff from its file with its notes.
    list.editedRiff_.path = info.getRiffPath();
    list.setRiffFolder (list.editedRiff_.path);

    const juce::String maker (info.getZnPath());
    const juce::String product (info.getAppName());

    auto state = list.saveState();
    if (state == nullptr)
    {
        error = "the parameter list gave no state";
        return false;
    }
    ZnPreset::setGlobalPresetAttributes (*state, factoryAuthor, "", "");
    if (! writeNew (*state, juce::File (info.getRootPath() + "/Presets/Default." + product.toLowerCase() + "state"),
                    written, error))
        return false;

    const std::pair<PresetType, const char*> effects[] {
        { Compressor, "Compressor/Default.fxcompstate" }, { EQ, "EQ/Default.fxeqstate" },
        { Echo, "Echo/Default.fxechostate" }, { Reverb, "Reverb/Default.fxreverbstate" } };
    for (const auto& [kind, file] : effects)
    {
        const auto document = XRDPresetBinding::createFXPresetXml (list, kind, factoryAuthor, 0);
        if (! writeNew (*document, juce::File (maker + "/FX/" + file), written, error))
            return false;
    }

    // The default tuning leaves every sample at its database's own tune and gain.
    juce::XmlElement tuning ("Infos");
    tuning.createNewChildElement ("AuthorInfo")->setAttribute ("Name", factoryAuthor);
    tuning.createNewChildElement ("SampleInfo");
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (! writeNew (tuning, juce::File (info.getTunePath() + "/Tune_Default." + juce::String (info.getSupportedDBName (i))),
                        written, error))
            return false;
    return true;
}

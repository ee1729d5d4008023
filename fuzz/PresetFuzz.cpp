// The preset files: every input is read as an effect preset of each of the
// four kinds (compressor, delay, equaliser, reverb) and as a global preset,
// through the loaders the preset bars call, onto a fresh parameter list with
// its effects rack; and by the library's folder scan, which reads the root
// start tag from the first bytes of every file, as a global preset and as a
// riff file (the attributes it takes depend on the extension); a file within
// that head must be listed exactly when the loaders read it.
#include "FuzzParameterList.h"

#include "foundation/ZnSafeXml.h"
#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPreset.h"
#include "presets/ZnPresetManager.h"

namespace
{
void fuzzPreset (const uint8_t* data, size_t size)
{
    const auto path = torvellfuzz::writeInput (data, size, "preset.xml").getFullPathName();
    torvellfuzz::FuzzParameterList f;
    for (const auto kind : { Compressor, Echo, EQ, Reverb })
        XRDPresetBinding::loadFXPreset (*f.list, path, kind);
    // XRDPresetBinding::loadGlobalPreset without the library it is chosen from.
    if (const auto state = ZnPreset::readGlobalPreset (path))
        f.list->loadState (*state);
    for (const auto* name : { "scan.qelstate", "scan.briff" })
    {
        PresetInfo info;
        const auto file = torvellfuzz::writeInput (data, size, name);
        ZnPresetManager::updatePresetInfo (info, file);
        // A file the scan reads whole is listed exactly when the loaders'
        // reader takes it, with the same author.
        if (size <= (size_t) ZnPresetManager::metadataHeadBytes)
        {
            const auto root = znParseUntrustedXmlFile (file);
            if (info.valid != (root != nullptr) || (root != nullptr && info.author != root->getStringAttribute ("Author")))
                std::abort();
        }
    }
}
} // namespace

TORVELL_FUZZ_TARGET ("preset", fuzzPreset)

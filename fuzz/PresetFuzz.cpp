// The preset files: every input is read as an effect preset of each of the
// four kinds (compressor, delay, equaliser, reverb) and as a global preset,
// through the loaders the preset bars call, onto a fresh parameter list with
// its effects rack.
#include "FuzzParameterList.h"

#include "parameters/XRDPresetBinding.h"
#include "presets/ZnPreset.h"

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
}
} // namespace

TORVELL_FUZZ_TARGET ("preset", fuzzPreset)

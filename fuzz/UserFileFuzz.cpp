// The files a user or an installation puts beside the plug-in: every input is
// read as a tuning file (applied to a library without samples), as a user
// impulse response (the reverb's fifth response, prepared), as
// a settings file (read, then one key written back) and as a translation file.
#include "FuzzSupport.h"

#include "dsp/ZnReverbV1.h"
#include "engine/ZnSamplePool.h"
#include "foundation/ZnLocalisedStrings.h"
#include "foundation/ZnProperty.h"

namespace
{
void readTuning (const juce::File& file)
{
    ZnSamplePool library;
    library.loadTuning (file.getFullPathName());
}

void readImpulseResponse (const juce::File& file)
{
    // One reverb for the process, holding its convolution engine back: the
    // engine for a built-in response takes seconds to build under the
    // sanitizers. A loaded response is still read, checked and prepared.
    static ZnReverbV1 reverb (ZnReverbV1::EngineStart::onRelease);
    juce::String error;
    if (reverb.loadUserIR (file, error) && reverb.getIRType() != ZnReverbV1::userType)
        reverb.setIRType (ZnReverbV1::userType);
}

void readSettings (const uint8_t* data, size_t size)
{
    const auto makerFolder = torvellfuzz::dataRoot().getSiblingFile ("maker").getFullPathName();
    const auto file = ZnProperty::settingsFile (makerFolder, "info", "QEL");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    for (const auto* key : { "Language", "InstDir", "KeyNotFound" })
        ZnProperty::readKeyIn (makerFolder, "info", "QEL", key).toString();
    ZnProperty::setKeyIn (makerFolder, "info", "QEL", "Language", "English");
}

void readTranslation (const juce::File& file)
{
    if (auto mapping = ZnLocalisedStrings::readTranslation (file))
        for (const auto* text : { "Preset", "Save", "Riff", "" })
            mapping->translate (text);
}

void fuzzUserFile (const uint8_t* data, size_t size)
{
    const auto file = torvellfuzz::writeInput (data, size, "user-file");
    readTuning (file);
    readImpulseResponse (file);
    readTranslation (file);
    readSettings (data, size);
}
} // namespace

TORVELL_FUZZ_TARGET ("user-file", fuzzUserFile)

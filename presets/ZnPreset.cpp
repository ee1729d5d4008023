#include "presets/ZnPreset.h"

#include "dsp/ZnFxModuleV1.h"
#include "foundation/ZnSafeXml.h"
#include "parameters/LocalParameters.h"
#include "presets/ZnPresetManager.h"
#include "foundation/ZnVocabulary.h"

#include <cmath>
#include <iostream>
#include <sys/stat.h>

namespace
{
bool isPlainAbsolutePath (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part == "." || part == "..")
            return false;
    return true;
}

bool isRegularFile (const juce::String& path)
{
    struct stat info;
    return stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

constexpr int reverbFirst = 183, reverbLast = 192, irTypeId = 186, userIRIndex = ZnReverbV1::userType;

/** Makes the reverb's fifth response the WAV file at path, reading it only
    when the fifth response does not already hold that path (case ignored).
    True when it holds path afterwards; otherwise error says why, and the
    fifth response is as it was. */
bool holdUserIR (ZnReverbV1& reverb, const juce::String& path, juce::String& error)
{
    if (const auto* loaded = reverb.getIR (userIRIndex); loaded != nullptr && loaded->name.equalsIgnoreCase (path))
        return true;
    if (! isPlainAbsolutePath (path) || ! isRegularFile (path))
    {
        error = "no impulse response file at: " + path;
        return false;
    }
    return reverb.loadUserIR (juce::File (path), error);
}
} // namespace

bool ZnPreset::rangeOf (PresetType kind, Range& range)
{
    switch (kind)
    {
        case Compressor: range = { "Compressor", 47, 58 }; return true;
        case Echo:       range = { "Delay", 117, 182 }; return true;
        case EQ:         range = { "EQ", 59, 116 }; return true;
        case Reverb:     range = { "Reverb", reverbFirst, reverbLast }; return true;
        default:         return false;
    }
}

void ZnPreset::getParametersXml (XRDParameterList& list, juce::XmlElement* element, int first, int last)
{
    if (element == nullptr)
        return;
    for (int id = first; id <= last; ++id)
    {
        auto* param = list.getParam (id);
        if (param == nullptr)
            continue;
        auto* child = element->createNewChildElement ("Parameter");
        child->setAttribute ("Name", param->name_);
        child->setAttribute ("Value", (double) list.getParameter (id));
    }
}

std::unique_ptr<juce::XmlElement> ZnPreset::createXmlForReverb (XRDParameterList& list)
{
    auto reverb = std::make_unique<juce::XmlElement> ("Reverb");
    getParametersXml (list, reverb.get(), reverbFirst, reverbLast);
    appendUserIRXml (list, *reverb);
    return reverb;
}

void ZnPreset::appendUserIRXml (XRDParameterList& list, juce::XmlElement& parent)
{
    parent.createNewChildElement ("third_IR")
        ->setAttribute ("path", list.fxModule_ != nullptr ? list.fxModule_->reverb.userIRPath : juce::String());
}

ZnPreset::StateUserIR ZnPreset::restoreUserIR (XRDParameterList& list, const juce::XmlElement& state)
{
    const juce::XmlElement* element = nullptr;
    for (auto* child : state.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("third_IR"))
        {
            element = child;
            break;
        }
    if (element == nullptr || list.fxModule_ == nullptr)
        return StateUserIR::absent;
    auto& reverb = list.fxModule_->reverb;
    const auto path = element->getStringAttribute ("path");
    if (path.isEmpty())
    {
        reverb.userIRPath.clear();
        return StateUserIR::unusable;
    }
    juce::String error;
    if (! holdUserIR (reverb, path, error))
    {
        // The path comes from the state: kept to one line.
        std::cerr << "reverb user impulse response not restored: " << error.replaceCharacters ("\r\n", "  ") << "\n"
                  << std::flush;
        return StateUserIR::unusable;
    }
    reverb.userIRPath = path;
    return StateUserIR::restored;
}

float ZnPreset::stateIRType (StateUserIR userIR, double rawValue, float clamped, float defaultType)
{
    if (rawValue < (double) ZnReverbV1::userType)
        return clamped;
    switch (userIR)
    {
        case StateUserIR::restored: return (float) ZnReverbV1::userType;
        case StateUserIR::unusable: return defaultType;
        case StateUserIR::absent:   break;
    }
    return clamped;
}

std::unique_ptr<juce::XmlElement> ZnPreset::createFXPresetXml (XRDParameterList& list, PresetType kind,
                                                              const juce::String& author, int categoryIndex)
{
    Range range;
    if (! rangeOf (kind, range))
        return nullptr;
    std::unique_ptr<juce::XmlElement> root;
    if (kind == Reverb)
        root = createXmlForReverb (list);
    else
    {
        root = std::make_unique<juce::XmlElement> (range.rootName);
        getParametersXml (list, root.get(), range.first, range.last);
    }
    if (categoryIndex < 0 || categoryIndex >= numCategories)
        categoryIndex = 0;
    root->setAttribute ("Author", author);
    root->setAttribute ("Category", CATEGORIES[categoryIndex]);
    root->setAttribute ("Rating", 0);
    return root;
}

void ZnPreset::loadParameters (XRDParameterList& list, const juce::XmlElement* parameterElement, int first, int last)
{
    if (parameterElement == nullptr)
        return;
    const auto name = parameterElement->getStringAttribute ("Name");
    for (int id = first; id <= last; ++id)
    {
        auto* param = list.getParam (id);
        if (param == nullptr || param->name_ != name)
            continue;
        const double read = parameterElement->getStringAttribute ("Value").getDoubleValue();
        if (! std::isfinite (read))
            continue;
        float value = (float) read;
        if (! std::isfinite (value))
            value = read > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
        if (param->kind_ != ZnParam::kindBool)
        {
            // The impulse-response type also takes the user response (4), which only presets select.
            const float max = id == irTypeId ? (float) ZnReverbV1::userType : param->max_;
            value = juce::jlimit (param->min_, max, value);
        }
        list.setParameter (id, value);
        list.markForRefresh (id, nullptr);
    }
}

void ZnPreset::loadXmlForReverb (XRDParameterList& list, const juce::XmlElement* firstChild)
{
    auto* rack = list.fxModule_;
    if (rack != nullptr)
        rack->reverb.setReady (false);

    for (auto* element = firstChild; element != nullptr; element = element->getNextElement())
    {
        if (element->getTagName().equalsIgnoreCase ("Parameter"))
        {
            loadParameters (list, element, reverbFirst, reverbLast);
        }
        else if (element->getTagName().equalsIgnoreCase ("third_IR") && rack != nullptr)
        {
            auto& reverb = rack->reverb;
            const auto path = element->getStringAttribute ("path");
            if (path.isNotEmpty() && isPlainAbsolutePath (path) && isRegularFile (path))
            {
                juce::String error;
                if (! holdUserIR (reverb, path, error))
                    std::cerr << "load ir: " << error << "\n" << std::flush;
            }
            reverb.userIRPath = path;
        }
    }

    if (rack != nullptr)
    {
        rack->reverb.setReady (true);
        rack->reverb.reprepareCurrent();
    }
}

bool ZnPreset::loadFXPreset (XRDParameterList& list, const juce::String& path, PresetType kind)
{
    Range range;
    if (! rangeOf (kind, range) || ! isPlainAbsolutePath (path) || ! isRegularFile (path))
        return false;
    const auto root = znParseUntrustedXmlFile (juce::File (path), maxFXPresetBytes);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (range.rootName))
        return false;

    if (kind == Reverb)
    {
        loadXmlForReverb (list, root->getFirstChildElement());
        return true;
    }

    auto* rack = list.fxModule_;
    if (kind == EQ && rack != nullptr)
        rack->mainEQ.initialised = false;
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Parameter"))
            loadParameters (list, child, range.first, range.last);
    if (kind == EQ && rack != nullptr)
    {
        rack->mainEQ.initialised = true;
        rack->mainEQ.init();
    }
    return true;
}

bool ZnPreset::writeDocument (const juce::XmlElement& document, const juce::String& path)
{
    if (! isPlainAbsolutePath (path))
        return false;
    const juce::File target (path);
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;
    return document.writeTo (target);
}

bool ZnPreset::saveFXPreset (XRDParameterList& list, ZnPresetManager& library, const juce::String& path,
                             const juce::String& author, int categoryIndex)
{
    const auto root = createFXPresetXml (list, library.kind, author, categoryIndex);
    if (root == nullptr || ! writeDocument (*root, path))
        return false;
    library.fileCreated (juce::File (path));
    library.usePreset (path, true);
    return true;
}

bool ZnPreset::saveGlobalPreset (XRDParameterList& list, ZnPresetManager& library, const juce::String& path,
                                 const juce::String& author, const juce::String& category, const juce::String& type)
{
    auto state = list.saveState();
    if (state == nullptr)
        return false;
    state->setAttribute ("Author", author);
    state->setAttribute ("Category", category);
    state->setAttribute ("Type", type);
    state->setAttribute ("Rating", 0);
    if (! writeDocument (*state, path))
        return false;
    library.fileCreated (juce::File (path));
    library.usePreset (path, true);
    return true;
}

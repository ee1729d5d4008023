#include "parameters/XRDPresetBinding.h"

#include "dsp/ZnFxModuleV1.h"
#include "parameters/LocalParameters.h"
#include "presets/ZnPreset.h"
#include "presets/ZnPresetManager.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr int irTypeId = 186, userIRIndex = ZnReverbV1::userType;

ZnPreset::Range reverbRange()
{
    ZnPreset::Range range {};
    ZnPreset::rangeOf (Reverb, range);
    return range;
}

/** Makes the reverb's fifth response the WAV file at path, reading it only
    when the fifth response does not already hold that path (case ignored).
    True when it holds path afterwards; otherwise error says why, and the
    fifth response is as it was. */
bool holdUserIR (ZnReverbV1& reverb, const juce::String& path, juce::String& error)
{
    if (const auto* loaded = reverb.getIR (userIRIndex); loaded != nullptr && loaded->name.equalsIgnoreCase (path))
        return true;
    if (! ZnPreset::isPlainFile (path))
    {
        error = "no impulse response file at: " + path;
        return false;
    }
    return reverb.loadUserIR (juce::File (path), error);
}

/** Registers a file just written with library and makes it current. */
void registerSaved (ZnPresetManager& library, const juce::String& path)
{
    library.fileCreated (juce::File (path));
    library.usePreset (path, true);
}
} // namespace

void XRDPresetBinding::getParametersXml (XRDParameterList& list, juce::XmlElement* element, int first, int last)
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

std::unique_ptr<juce::XmlElement> XRDPresetBinding::createXmlForReverb (XRDParameterList& list)
{
    const auto range = reverbRange();
    auto reverb = std::make_unique<juce::XmlElement> (range.rootName);
    getParametersXml (list, reverb.get(), range.first, range.last);
    appendUserIRXml (list, *reverb);
    return reverb;
}

void XRDPresetBinding::appendUserIRXml (XRDParameterList& list, juce::XmlElement& parent)
{
    parent.createNewChildElement ("third_IR")
        ->setAttribute ("path", list.fxModule_ != nullptr ? list.fxModule_->reverb.userIRPath : juce::String());
}

XRDPresetBinding::StateUserIR XRDPresetBinding::restoreUserIR (XRDParameterList& list, const juce::XmlElement& state)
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

float XRDPresetBinding::stateIRType (StateUserIR userIR, double rawValue, float clamped, float defaultType)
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

std::unique_ptr<juce::XmlElement> XRDPresetBinding::createFXPresetXml (XRDParameterList& list, PresetType kind,
                                                                      const juce::String& author, int categoryIndex)
{
    ZnPreset::Range range;
    if (! ZnPreset::rangeOf (kind, range))
        return nullptr;
    std::unique_ptr<juce::XmlElement> root;
    if (kind == Reverb)
        root = createXmlForReverb (list);
    else
    {
        root = std::make_unique<juce::XmlElement> (range.rootName);
        getParametersXml (list, root.get(), range.first, range.last);
    }
    ZnPreset::setFXPresetAttributes (*root, author, categoryIndex);
    return root;
}

void XRDPresetBinding::loadParameters (XRDParameterList& list, const juce::XmlElement* parameterElement, int first,
                                       int last)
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

void XRDPresetBinding::loadXmlForReverb (XRDParameterList& list, const juce::XmlElement* firstChild, juce::String* refusedIR)
{
    const auto range = reverbRange();
    auto* rack = list.fxModule_;

    // A preset names one user response. Of several "third_IR" elements only
    // the last, in document order, is read (at its place among the others):
    // its path is the one that would be stored in any case, and reading the
    // others would decode a response WAV for each, only to replace it.
    const juce::XmlElement* userIRElement = nullptr;
    for (auto* element = firstChild; element != nullptr; element = element->getNextElement())
        if (element->getTagName().equalsIgnoreCase ("third_IR"))
            userIRElement = element;

    for (auto* element = firstChild; element != nullptr; element = element->getNextElement())
    {
        if (element->getTagName().equalsIgnoreCase ("Parameter"))
        {
            loadParameters (list, element, range.first, range.last);
        }
        else if (element == userIRElement && rack != nullptr)
        {
            auto& reverb = rack->reverb;
            const auto path = element->getStringAttribute ("path");
            if (path.isNotEmpty() && ZnPreset::isPlainFile (path))
            {
                juce::String error;
                if (! holdUserIR (reverb, path, error))
                {
                    std::cerr << "load ir: " << error.replaceCharacters ("\r\n", "  ") << "\n" << std::flush;
                    if (refusedIR != nullptr)
                        *refusedIR = error;
                }
            }
            reverb.userIRPath = path;
        }
    }
}

bool XRDPresetBinding::loadFXPreset (XRDParameterList& list, const juce::String& path, PresetType kind, juce::String* refusedIR)
{
    const auto root = ZnPreset::readFXPreset (path, kind);
    if (root == nullptr)
        return false;

    // One unit against a host's save or restore, and the rack's owner
    // while the values land: a preparation or a drain never sees half a
    // preset. The restore's costly work (the reverb's response and the
    // equaliser included) is done once, when the scope ends, outside the
    // rack's owner.
    const std::lock_guard<std::recursive_mutex> unit (list.documentLock());
    ZnPreset::Range range;
    ZnPreset::rangeOf (kind, range);
    XRDParameterList::RestoreScope restore (list, range.first, range.last);
    list.runEffectsWorkExclusive ([&list, &root, &range, kind, refusedIR]
    {
        if (kind == Reverb)
        {
            loadXmlForReverb (list, root->getFirstChildElement(), refusedIR);
            return;
        }
        for (auto* child : root->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("Parameter"))
                loadParameters (list, child, range.first, range.last);
    });
    restore.finish();
    return true;
}

bool XRDPresetBinding::saveFXPreset (XRDParameterList& list, ZnPresetManager& library, const juce::String& path,
                                     const juce::String& author, int categoryIndex)
{
    const auto root = createFXPresetXml (list, library.kind, author, categoryIndex);
    if (root == nullptr || ! ZnPreset::writeDocument (*root, path))
        return false;
    registerSaved (library, path);
    return true;
}

bool XRDPresetBinding::saveGlobalPreset (XRDParameterList& list, ZnPresetManager& library, const juce::String& path,
                                         const juce::String& author, const juce::String& category,
                                         const juce::String& type)
{
    auto state = list.saveState();
    if (state == nullptr)
        return false;
    ZnPreset::setGlobalPresetAttributes (*state, author, category, type);
    if (! ZnPreset::writeDocument (*state, path))
        return false;
    registerSaved (library, path);
    return true;
}

bool XRDPresetBinding::loadGlobalPreset (ZnPresetManager& library, const juce::String& path)
{
    auto* list = dynamic_cast<XRDParameterList*> (library.paramList);
    if (list == nullptr)
        return false;
    const auto state = ZnPreset::readGlobalPreset (path);
    if (state == nullptr)
        return false;
    return list->loadState (*state);
}

// XRDParameterList: the plug-in state XML ("XRD_STATE"), shared by the host
// state chunk, state files and global presets. Message thread or the host's
// state thread; never the audio thread (allocates, touches files).

#include "parameters/LocalParameters.h"

#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnInstrument.h"
#include "foundation/ZnUtility.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnSafeXml.h"
#include "parameters/XRDCtrlModuleLink.h"
#include "foundation/ZnLocalGroupDef.h"
#include "parameters/XRDPresetBinding.h"
#include "riffbox/XRDRiffbox.h"
#include "riffbox/ZnRiffFile.h"
#include "riffbox/ZnRiffReplacement.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

namespace
{
/** The state format's version, written as "Ver". Stored states carry it, so
    it is kept apart from the product version (equal to it today). */
constexpr const char* stateFormatVersion = "3.5.0";

/** A decimal number as the framework reads it ("." whatever the locale);
    0 when nothing is readable. */
double readNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue (p);
}

/** Whether text is an absolute path naming something on disk (a file, or a
    folder when folders count). */
bool namesExisting (const juce::String& text, bool foldersCount)
{
    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return false;
    const juce::File file (text);
    return foldersCount ? file.exists() : file.existsAsFile();
}

bool isSupportedDatabase (const juce::String& name)
{
    const auto& info = LocalAppInfo::getInstance();
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (name == juce::String (info.getSupportedDBName (i)))
            return true;
    return false;
}

/** Marks a load in progress and the thread carrying it out; both are
    cleared when the load ends, however it ends. */
struct LoadingScope
{
    LoadingScope (std::atomic<bool>& f, std::atomic<juce::Thread::ThreadID>& t) : flag (f), thread (t)
    {
        thread = juce::Thread::getCurrentThreadId();
        flag = true;
    }
    ~LoadingScope()
    {
        flag = false;
        thread = nullptr;
    }
    std::atomic<bool>& flag;
    std::atomic<juce::Thread::ThreadID>& thread;
};
} // namespace

bool XRDParameterList::isStateRoot (const juce::XmlElement& root)
{
    return root.getTagName() == stateRootTag;   // exactly; hasTagName ignores case
}

juce::String XRDParameterList::valueText (float value)
{
    // At most six significant digits, "1e+06" style exponents; the form the
    // state has always been written in.
    return juce::String ((double) value);
}

std::unique_ptr<juce::XmlElement> XRDParameterList::saveState()
{
    // One unit: the riff and the paths as one restore or editor load left
    // them, never half of each.
    const std::lock_guard<std::recursive_mutex> unit (documentLock());
    auto root = std::make_unique<juce::XmlElement> (stateRootTag);
    root->setAttribute ("Name", globalPresets_ != nullptr ? globalPresets_->currentPresetName_ : juce::String());
    root->setAttribute ("Ver", stateFormatVersion);

    root->createNewChildElement ("Articulation")
        ->setAttribute ("Value", ZnLocalGroupUtility::nameOfArticulation (articulationState().load()));
    root->createNewChildElement ("Position")->setAttribute ("Value", juce::String (positionState().load()));
    root->createNewChildElement ("Riff-Path")->setAttribute ("Value", riffFolder());
    {
        const std::lock_guard<std::recursive_mutex> riff (ZnRiffReplacement::lock());
        root->addChildElement (ZnRiffFile::createStateRiffXml (editedRiff_).release());
    }
    root->createNewChildElement ("Tab-Path")->setAttribute ("Value", tabPath());

    if (instrument_ != nullptr)
    {
        for (int i = 0; i < ZnInstrument::numLayerThresholds; ++i)
        {
            auto* layer = root->createNewChildElement ("Layer");
            layer->setAttribute ("ID", juce::String (i + 1));
            layer->setAttribute ("Value", juce::String (instrument_->getLayerThreshold (i)));
        }
    }

    for (int slot = 0; slot < numControllerSlots; ++slot)
    {
        if (auto* bound = getParam (controllerMap_[(size_t) slot].load (std::memory_order_relaxed)))
        {
            auto* control = root->createNewChildElement ("Control");
            control->setAttribute ("ID", juce::String (slot + 1));
            control->setAttribute ("Parameter", bound->name_);
        }
    }

    for (int id = 0; id < numParameters; ++id)
    {
        auto* element = root->createNewChildElement ("Parameter");
        element->setAttribute ("Name", idTable_[(size_t) id]->name_);
        element->setAttribute ("Value", valueText (getParameter (id)));
        element->setAttribute ("Index", juce::String (id));
    }

    root->createNewChildElement ("DBName")
        ->setAttribute ("Value", instrument_ != nullptr ? juce::String::fromUTF8 (instrument_->getDbName().c_str())
                                                        : juce::String());
    root->createNewChildElement ("Tune-Path")->setAttribute ("Value", tuningPath());
    root->createNewChildElement ("PresetDirectory")
        ->setAttribute ("PresetDir", globalPresets_ != nullptr ? globalPresets_->currentFolder_ : juce::String());
    runEffectsWorkExclusive ([this, &root] { XRDPresetBinding::appendUserIRXml (*this, *root); });
    return root;
}

std::optional<float> XRDParameterList::stateValueFor (int id, const juce::String& text) const
{
    const double v = readNumber (text);
    if (! std::isfinite (v))
        return std::nullopt;
    const auto& row = LocalParameterTable::rows()[(size_t) id];
    constexpr double largest = std::numeric_limits<float>::max();
    if (row.kind == ZnParam::kindBool || row.min > row.max)
        return (float) juce::jlimit (-largest, largest, v);   // on above 0.5, whatever the row's range
    return (float) juce::jlimit ((double) row.min, (double) row.max, v);
}

void XRDParameterList::applyStatePosition (int position)
{
    const int capo = (int) getParameter (M_Capo);
    const int top = getParameter (M_Capo_Logic_Switch) != 0.0f ? 18 : 13;
    if (position < capo)
        position = capo;
    else if (position > top)
        position = top;
    positionState().store (position);
}

namespace
{
/** Why parsed state text is refused; empty when it is a state. */
juce::String whyNotAState (const juce::XmlElement* parsed)
{
    if (parsed == nullptr)
        return "not a well-formed XML document within the reader's bounds";
    if (! XRDParameterList::isStateRoot (*parsed))
        return "its root is not " + juce::String (XRDParameterList::stateRootTag);
    return {};
}
} // namespace

std::unique_ptr<juce::XmlElement> XRDParameterList::stateFromBlock (const void* data, int sizeInBytes)
{
    // The host has no other way to learn why its block changed nothing.
    const auto refuse = [] (const juce::String& why) -> std::unique_ptr<juce::XmlElement>
    {
        std::cerr << "plug-in state refused: " << why << std::endl;
        return nullptr;
    };
    // The framework's container: magic, length, text, a terminating NUL. A
    // length past the end of the block reads what is there, up to that NUL.
    if (data == nullptr || sizeInBytes <= 0)
        return nullptr;   // no state at all
    if (sizeInBytes < 9)
        return refuse ("shorter than its container");
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return refuse ("not the plug-in's container");
    const auto length = (int64_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return refuse ("its container holds no text");
    auto available = std::min<int64_t> (length, (int64_t) sizeInBytes - 8);
    if (available < length && bytes[8 + available - 1] == 0)
        --available;
    if (available > maxStateBytes)
        return refuse ("larger than " + juce::String (maxStateBytes) + " bytes");
    // Every byte of the text is checked as it arrived, before it becomes a
    // string: one damaged byte refuses the whole state.
    auto state = znParseUntrustedXml (bytes + 8, (size_t) available);
    if (const auto why = whyNotAState (state.get()); why.isNotEmpty())
        return refuse (why);
    return state;
}

std::unique_ptr<juce::XmlElement> XRDParameterList::stateFromFile (const juce::File& file)
{
    // A missing file is no refusal (the default state need not exist).
    const auto refuse = [&file] (const juce::String& why) -> std::unique_ptr<juce::XmlElement>
    {
        std::cerr << "plug-in state file refused: " << file.getFullPathName() << ": " << why << std::endl;
        return nullptr;
    };
    juce::MemoryBlock bytes;
    const auto read = znReadUntrustedFile (file, maxStateBytes, bytes);
    if (read == ZnFileRead::tooLarge)
        return refuse ("larger than " + juce::String (maxStateBytes) + " bytes");
    if (read != ZnFileRead::read)
        return nullptr;
    auto state = znParseUntrustedXml (znDecodeFileText (bytes.getData(), bytes.getSize()));
    if (const auto why = whyNotAState (state.get()); why.isNotEmpty())
        return refuse (why);
    return state;
}

bool XRDParameterList::loadState (const juce::XmlElement& root)
{
    if (! isStateRoot (root))
        return false;

    // One unit against a save, another restore and the editor's loads.
    const std::lock_guard<std::recursive_mutex> unit (documentLock());
    LoadingScope scope (loading_, loadingThread_);

    if (riffPlayer_ != nullptr && riffPlayer_->isPlaying() && instrument_ != nullptr)
        instrument_->removeClock (riffPlayer_);

    if (globalPresets_ != nullptr)
        globalPresets_->currentPresetName_ = root.getStringAttribute ("Name");

    boolParam (FX_Delay_BPMSync).setParamValue (1.0f);
    markForRefresh (FX_Delay_BPMSync, nullptr);

    for (auto& slot : controllerMap_)
        slot.store (-1, std::memory_order_relaxed);

    std::optional<int> position;
    juce::String databaseName, tuningCandidate;
    // From here to the end of the parameters, each costly piece of work
    // (the equaliser, the reverb's response, gain tables, delay lines, the
    // voice pool) is done once, after every value is in place, whatever
    // the state repeats.
    RestoreScope restore (*this, 0, numParameters - 1);
    // Before the parameters, so that the impulse-response type finds the
    // user response in place.
    auto userIR = XRDPresetBinding::StateUserIR::absent;
    runEffectsWorkExclusive ([this, &root, &userIR] { userIR = XRDPresetBinding::restoreUserIR (*this, root); });

    // A state names one score. Of several "Tab-Path" elements only the last,
    // in document order, is loaded, at its place among the others; when it
    // does not load, the state brings no score, as if it were the only one.
    // Each of them used to load a score of its own (up to the tab reader's
    // cap) and only the last that loaded counted.
    // The edited riff likewise: each "Riff" element replaced the one before,
    // so only the last is read.
    const juce::XmlElement* scoreElement = nullptr;
    const juce::XmlElement* riffElement = nullptr;
    for (auto* child : root.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Tab-Path"))
            scoreElement = child;
        else if (child->getTagName().equalsIgnoreCase ("Riff"))
            riffElement = child;
    }

    for (auto* child : root.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("Articulation"))
        {
            const int articulation = ZnLocalGroupUtility::articulationOfName (child->getStringAttribute ("Value"));
            if (articulation >= 0)
            {
                articulationState().store (articulation);
                if (ctrlModule_ != nullptr)
                    ctrlModule_->setArticulationFromOtherThread (articulation);
            }
        }
        else if (tag.equalsIgnoreCase ("Position"))
        {
            position = ZnUtility::leadingInteger (child->getStringAttribute ("Value"));
        }
        else if (tag.equalsIgnoreCase ("Riff-Path"))
        {
            const auto folder = child->getStringAttribute ("Value");
            if (namesExisting (folder, true))
                setRiffFolder (folder);
        }
        else if (tag.equalsIgnoreCase ("Riff"))
        {
            if (child != riffElement)
                continue;
            // Read aside, then swapped in under the riffbox's lock: an open
            // riff page (message thread) never paints or edits a riff half
            // replaced when the host restores on another thread.
            ZnRiff read;
            ZnRiffFile::loadStateRiffXml (*child, read);
            const bool keepFolder = ! namesExisting (read.path, true);
            {
                const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
                if (keepFolder)
                    read.path = editedRiff_.path;
                editedRiff_ = std::move (read);
                if (riffPlayer_ != nullptr)
                {
                    riffPlayer_->setEditedRiff (&editedRiff_);
                    riffPlayer_->riffInital (true);
                }
                ZnRiffReplacement::noteReplaced (&editedRiff_);
                // The player re-times from the riff it now holds.
                setParameter (R_Sync_Toggle, getParameter (R_Sync_Toggle));
            }
            raiseGuiFlag (7);   // the riff page reloads
        }
        else if (tag.equalsIgnoreCase ("Tab-Path"))
        {
            if (child != scoreElement)
                continue;
            const auto path = child->getStringAttribute ("Value");
            if (loadTabFile_ && loadTabFile_ (path))
                setTabPath (path);
        }
        else if (tag.equalsIgnoreCase ("Layer"))
        {
            if (instrument_ != nullptr)
            {
                // An ID outside 1..numLayerThresholds names no boundary and is skipped.
                const int id = ZnUtility::leadingInteger (child->getStringAttribute ("ID"));
                if (id >= 1)
                    instrument_->setLayerThreshold (id - 1, ZnUtility::leadingInteger (child->getStringAttribute ("Value")));
            }
        }
        else if (tag.equalsIgnoreCase ("Control"))
        {
            const auto name = child->getStringAttribute ("Parameter");
            const int id = ZnUtility::leadingInteger (child->getStringAttribute ("ID"));
            if (id < 1 || id > numControllerSlots)
                continue;
            const int slot = id - 1;
            for (int id = 0; id <= lastHostParameterId; ++id)
            {
                if (idTable_[(size_t) id]->name_ == name)
                {
                    controllerMap_[(size_t) slot].store (id, std::memory_order_relaxed);
                    break;
                }
            }
        }
        else if (tag.equalsIgnoreCase ("Parameter"))
        {
            const int id = findParameterId (child->getStringAttribute ("Name").toLowerCase());
            if (id < 0)
                continue;
            if (auto value = stateValueFor (id, child->getStringAttribute ("Value")))
            {
                if (id == FX_Reverb_IRType)
                    value = XRDPresetBinding::stateIRType (userIR, readNumber (child->getStringAttribute ("Value")),
                                                           *value, getParam (id)->default_);
                setParameter (id, *value);
                markForRefresh (id, nullptr);
            }
        }
        else if (tag.equalsIgnoreCase ("DBName"))
        {
            databaseName = child->getStringAttribute ("Value");
        }
        else if (tag.equalsIgnoreCase ("Tune-Path"))
        {
            tuningCandidate = child->getStringAttribute ("Value");
        }
    }

    // The position comes after the parameters, so that the capo the
    // document sets limits it and cannot shift it afterwards.
    if (position.has_value())
        applyStatePosition (*position);

    restore.finish();

    if (namesExisting (tuningCandidate, false))
        setTuningPath (tuningCandidate);

    // Only a supported name may choose the database (it builds file names);
    // otherwise the current one stays, or the default when none is loaded.
    if (! isSupportedDatabase (databaseName))
    {
        const auto current = instrument_ != nullptr ? juce::String::fromUTF8 (instrument_->getDbName().c_str())
                                                    : juce::String();
        databaseName = isSupportedDatabase (current) ? current
                                                     : juce::String (LocalAppInfo::getInstance().getDefaultDBName());
    }
    if (changeDatabase_)
        changeDatabase_ (databaseName, preparedState_.load() == 1);

    if (riffPresets_ != nullptr)
        riffPresets_->author_ = root.hasAttribute ("Author") ? root.getStringAttribute ("Author")
                                                             : riffPresets_->defaultAuthor_;
    for (auto& fx : fxPresets_)
        if (fx != nullptr)
            fx->author_ = fx->defaultAuthor_;
    // State loaded: the open views show the restored state (the header's
    // preset bar its name) at the controller's next tick.
    raiseGuiFlag (19);
    return true;
}

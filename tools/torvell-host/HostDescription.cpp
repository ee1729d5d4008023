/*
 * Builds a plug-in description by loading the bundle's module and questioning its factory
 * directly. The module's entry function must succeed before the factory is asked for, and the exit
 * function runs after the factory's references are released. In between, the first audio-effect
 * class is copied into a description that owns its strings, so the result outlives the factory.
 * The library itself stays open in the caller's object.
 */
#include "HostDescription.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <sys/utsname.h>

#include <array>
#include <cstring>

namespace
{
/** Where a VST3 bundle keeps its module for this machine on Linux. */
juce::File moduleOf (const juce::File& bundle)
{
    utsname names {};
    // An empty file fails the existence check in the caller, which then returns no description.
    if (uname (&names) != 0)
        return {};
    // For example, Foo.vst3 on an x86_64 machine gives Foo.vst3/Contents/x86_64-linux/Foo.so.
    return bundle.getChildFile ("Contents")
        .getChildFile (juce::String (names.machine) + "-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

/** The framework's id hash: value * 31 + item over the range, each item
    widened as the framework widens it. */
template <typename Range>
int hashOf (const Range& range)
{
    // Unsigned, so that overflow wraps instead of being undefined. The items 1 and 2 give 1 * 31 +
    // 2 = 33.
    juce::uint32 value = 0;
    for (const auto& item : range)
        value = value * 31 + (juce::uint32) item;
    return (int) value;
}

juce::String text (const char* s, size_t capacity)
{
    // The factory's fields are fixed-size arrays; the bound stops the read at the end of a field
    // filled without a terminator.
    return juce::String (juce::CharPointer_UTF8 (s), strnlen (s, capacity)).trim();
}
} // namespace

std::optional<juce::PluginDescription> describeVst3FromFactory (const juce::File& bundle, juce::DynamicLibrary& module)
{
    const auto file = moduleOf (bundle);
    if (! file.existsAsFile() || ! module.open (file.getFullPathName()))
        return std::nullopt;

    using EntryProc = bool (*) (void*);
    using ExitProc = bool (*)();
    using FactoryProc = Steinberg::IPluginFactory* (*)();
    auto* entry = (EntryProc) module.getFunction ("ModuleEntry");
    auto* exit = (ExitProc) module.getFunction ("ModuleExit");
    auto* getFactory = (FactoryProc) module.getFunction ("GetPluginFactory");
    // The entry function is called last, once all three symbols are found, so a module that was
    // entered can also be exited.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || ! entry (module.getNativeHandle()))
        return std::nullopt;

    std::optional<juce::PluginDescription> found;
    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo factoryInfo;
        factory->getFactoryInfo (&factoryInfo);
        // Stays null when the factory lacks the newer interface; version and subcategories are
        // then not available. A successful query adds a reference, released below.
        Steinberg::IPluginFactory2* factory2 = nullptr;
        factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

        for (Steinberg::int32 i = 0; i < factory->countClasses() && ! found; ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) != Steinberg::kResultOk
                || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                continue;

            juce::PluginDescription d;
            d.fileOrIdentifier = bundle.getFullPathName();
            d.lastFileModTime = bundle.getLastModificationTime();
            d.lastInfoUpdateTime = juce::Time::getCurrentTime();
            d.pluginFormatName = "VST3";
            d.name = d.descriptiveName = text (info.name, sizeof (info.name));
            d.manufacturerName = text (factoryInfo.vendor, sizeof (factoryInfo.vendor));
            // Both ids come from the same class id but differ in value: this one hashes its 16
            // single bytes, uniqueId its four 32-bit words.
            d.deprecatedUid = hashOf (info.cid);
            const Steinberg::FUID id (info.cid);
            d.uniqueId = hashOf (std::array<juce::uint32, 4> { id.getLong1(), id.getLong2(), id.getLong3(), id.getLong4() });

            Steinberg::PClassInfo2 info2;
            if (factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == Steinberg::kResultOk)
            {
                d.version = text (info2.version, sizeof (info2.version));
                d.category = text (info2.subCategories, sizeof (info2.subCategories));
                // The vendor of the class only fills in for a factory that names none.
                if (d.manufacturerName.isEmpty())
                    d.manufacturerName = text (info2.vendor, sizeof (info2.vendor));
            }
            // Without subcategories the general class category is used. The instrument test below
            // looks for a substring, so "Instrument|Synth" counts as an instrument.
            if (d.category.isEmpty())
                d.category = text (info.category, sizeof (info.category));
            d.isInstrument = d.category.containsIgnoreCase ("Instrument");
            found = d;
        }
        // Both references go before exit(), since the factory's code and data belong to the module
        // being shut down.
        if (factory2 != nullptr)
            factory2->release();
        factory->release();
    }
    // Also reached when the factory was null, to balance the successful entry call.
    exit();
    return found;
}

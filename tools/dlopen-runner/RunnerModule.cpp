/*
 * Loads a VST3 shared object, takes its factory and later undoes both. The constructor stops at
 * the first step that fails and leaves the reason in failure, which createComponent hands on when
 * there is no factory. The handle, the entered flag and the factory pointer record how far it got,
 * and close() undoes just those steps.
 */
#include "RunnerModule.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>
#include <dlfcn.h>

using namespace Steinberg;

namespace
{
    using ModuleEntryProc = bool (*) (void*);
    using GetFactoryProc = IPluginFactory* (PLUGIN_API*)();
}

RunnerModule::RunnerModule (const std::string& path)
{
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the object's symbols from resolving those of objects loaded later.
    handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = ::dlerror();
        failure = std::string ("dlopen failed: ") + (why != nullptr ? why : "unknown");
        return;
    }

    auto entry = reinterpret_cast<ModuleEntryProc> (::dlsym (handle, "ModuleEntry"));
    exit = reinterpret_cast<ModuleExitProc> (::dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryProc> (::dlsym (handle, "GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
    {
        // The handle stays set on this failure and the next, so close() still closes the object
        // but skips ModuleExit, as entered is false.
        failure = "missing ModuleEntry, ModuleExit or GetPluginFactory";
        return;
    }
    if (! entry (handle))
    {
        failure = "ModuleEntry returned false";
        return;
    }
    entered = true;

    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        failure = "GetPluginFactory returned null";
}

Vst::IComponent* RunnerModule::createComponent (std::string& why) const
{
    if (pluginFactory == nullptr)
    {
        why = failure;
        return nullptr;
    }

    TUID cid {};
    bool found = false;
    for (int32 i = 0; i < pluginFactory->countClasses() && ! found; ++i)
    {
        PClassInfo info {};
        if (pluginFactory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            // The first class of the audio module category wins; its id is copied out because info
            // ends with this pass.
            std::memcpy (cid, info.cid, sizeof (TUID));
            found = true;
        }
    }
    if (! found)
    {
        why = "no audio module class in the factory";
        return nullptr;
    }

    Vst::IComponent* component = nullptr;
    if (pluginFactory->createInstance (cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk
        || component == nullptr)
    {
        why = "createInstance of the component failed";
        return nullptr;
    }
    return component;
}

std::string RunnerModule::close()
{
    std::string first;
    // The factory's code lives in the object, so its release has to come before ModuleExit and
    // dlclose.
    if (pluginFactory != nullptr)
        pluginFactory->release();
    pluginFactory = nullptr;
    if (entered && ! exit())
        first = "ModuleExit returned false";
    entered = false;
    // dlclose is called before first.empty() is tested, so the object is closed even when
    // ModuleExit failed, and the earlier message stands.
    if (handle != nullptr && ::dlclose (handle) != 0 && first.empty())
        first = std::string ("dlclose failed: ") + ::dlerror();
    handle = nullptr;
    return first;
}

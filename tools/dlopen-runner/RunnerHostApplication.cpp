/*
 * Answers the plug-in's questions to its host with a fixed name, no objects and the two interfaces
 * it implements, counting each successful query as a reference.
 */
#include "RunnerHostApplication.h"

#include <cstring>

using namespace Steinberg;

tresult PLUGIN_API RunnerHostApplication::getName (Vst::String128 name)
{
    const char* text = "Torvell dlopen runner";
    size_t i = 0;
    // Stops at 127 characters so that the terminator still fits in the 128 of String128.
    for (; text[i] != 0 && i < 127; ++i)
        name[i] = (Vst::TChar) text[i];
    name[i] = 0;
    return kResultOk;
}

tresult PLUGIN_API RunnerHostApplication::createInstance (TUID, TUID, void** obj)
{
    if (obj != nullptr)
        *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API RunnerHostApplication::queryInterface (const TUID iid, void** obj)
{
    if (std::memcmp (iid, FUnknown_iid, sizeof (TUID)) == 0
        || std::memcmp (iid, Vst::IHostApplication_iid, sizeof (TUID)) == 0)
    {
        addRef();
        *obj = static_cast<Vst::IHostApplication*> (this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

/*
 * Keeps events in a vector whose capacity is a fixed limit, so adding one during processing
 * allocates no memory. The list takes nothing until room has been reserved.
 */
#include "RunnerEventList.h"

#include <cstring>

using namespace Steinberg;

tresult PLUGIN_API RunnerEventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0 || index >= (int32) events.size())
        return kInvalidArgument;
    e = events[(size_t) index];
    return kResultOk;
}

tresult PLUGIN_API RunnerEventList::addEvent (Vst::Event& e)
{
    // A full list drops the event, counts it and answers kResultFalse; growing here would
    // allocate.
    if (events.size() == events.capacity())
    {
        ++refusedCount;
        return kResultFalse;
    }
    events.push_back (e);
    return kResultOk;
}

tresult PLUGIN_API RunnerEventList::queryInterface (const TUID iid, void** obj)
{
    if (std::memcmp (iid, FUnknown_iid, sizeof (TUID)) == 0
        || std::memcmp (iid, Vst::IEventList_iid, sizeof (TUID)) == 0)
    {
        // The caller receives a reference of its own and has to release it.
        addRef();
        *obj = static_cast<Vst::IEventList*> (this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

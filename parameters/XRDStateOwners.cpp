#include "parameters/XRDStateOwners.h"

juce::String XRDStateOwners::get (Path which) const
{
    const std::lock_guard<std::mutex> lock (pathsLock_);
    return paths_[(int) which];
}

void XRDStateOwners::set (Path which, const juce::String& value)
{
    // A path changes between units, never inside a save or restore of
    // another thread.
    const std::lock_guard<std::recursive_mutex> unit (document_);
    const std::lock_guard<std::mutex> lock (pathsLock_);
    paths_[(int) which] = value;
}

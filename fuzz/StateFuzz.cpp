// The plug-in state as a host hands it back: the container and the XML that
// setStateInformation reads, then the parameter list's state loader on a
// fresh list with its effects rack.
#include "FuzzParameterList.h"

#include <algorithm>
#include <climits>

namespace
{
void fuzzState (const uint8_t* data, size_t size)
{
    auto state = XRDParameterList::stateFromBlock (data, (int) std::min<size_t> (size, INT_MAX));
    if (state == nullptr)
        return;
    torvellfuzz::FuzzParameterList f;
    f.list->loadState (*state);
}
} // namespace

TORVELL_FUZZ_TARGET ("state", fuzzState)

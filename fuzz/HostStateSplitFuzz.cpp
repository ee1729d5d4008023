// A restored state as the host hands it to the plug-in's VST3 wrapper: split
// at its end, where the wrapper keeps a section of its own, and the plug-in's
// block read as setStateInformation reads it (the parameter list's loader is
// the state target's).
#include "FuzzSupport.h"

#include "foundation/ZnHostStateSplit.h"
#include "parameters/LocalParameters.h"

#include <climits>
#include <cstring>

namespace
{
void fuzzHostStateSplit (const uint8_t* data, size_t size)
{
    const auto split = znSplitHostState (data, size);
    if (split.ownSize > size || (split.bypass && ! split.bypassFound))
        std::abort();
    // A bypass is found only behind the exact trailer the wrapper writes:
    // eight zero bytes aside, the 29-byte section, its length and the text.
    if (split.bypassFound)
    {
        constexpr size_t trailerSize = 8 + 29 + 8 + 15;
        if (size - split.ownSize != trailerSize || data[size - 23] != 29
            || std::memcmp (data + size - 15, "JUCEPrivateData", 15) != 0)
            std::abort();
    }
    if (split.ownSize > 0 && split.ownSize <= (size_t) INT_MAX)
        XRDParameterList::stateFromBlock (data, (int) split.ownSize);
}
} // namespace

TORVELL_FUZZ_TARGET ("host-state-split", fuzzHostStateSplit)

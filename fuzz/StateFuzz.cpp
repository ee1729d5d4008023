// The plug-in state as a host hands it back: the container and the XML that
// setStateInformation reads, then the parameter list's state loader on a
// fresh list with its effects rack.
#include "FuzzParameterList.h"

#include <algorithm>
#include <climits>

namespace
{
/** Whether the container's text (after its magic and length, up to the
    length it gives or the block's end, without a closing NUL) is UTF-8. */
bool textIsUtf8 (const uint8_t* data, size_t size)
{
    if (size < 9)
        return true;
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (data + 4);
    auto available = std::min (length, size - 8);
    if (available > 0 && data[8 + available - 1] == 0)
        --available;
    return juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + 8), (int) std::min<size_t> (available, INT_MAX));
}

void fuzzState (const uint8_t* data, size_t size)
{
    auto state = XRDParameterList::stateFromBlock (data, (int) std::min<size_t> (size, INT_MAX));
    if (state == nullptr)
        return;
    // A damaged byte refuses the whole state: one taken in part would load
    // as success with its later elements (the controller map) lost.
    if (! textIsUtf8 (data, size))
        std::abort();
    torvellfuzz::FuzzParameterList f;
    f.list->loadState (*state);
}
} // namespace

TORVELL_FUZZ_TARGET ("state", fuzzState)

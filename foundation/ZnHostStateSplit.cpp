#include "ZnHostStateSplit.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr char trailerText[] = "JUCEPrivateData";
constexpr size_t trailerTextSize = sizeof (trailerText) - 1;
constexpr size_t lengthFieldSize = 8;
constexpr size_t zeroPadSize = 8;

/** The section with bypass off, as the wrapper writes it: the root's type
    (NUL-terminated), one property (a compressed int: one byte of count, then
    1), the property's name, its value (a compressed int giving the value's
    size, 1, and the boolean marker: 2 true, 3 false), no children. */
constexpr uint8_t sectionBypassOff[] = { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a', 0,
                                         1, 1,
                                         'B', 'y', 'p', 'a', 's', 's', 0,
                                         1, 1, 3,
                                         0 };
constexpr size_t sectionSize = sizeof (sectionBypassOff);
static_assert (sectionSize == 29);
constexpr size_t bypassMarkerOffset = 27;
constexpr uint8_t markerTrue = 2;
constexpr uint8_t markerFalse = 3;
} // namespace

ZnHostStateSplit znSplitHostState (const void* data, size_t size) noexcept
{
    ZnHostStateSplit split;
    split.ownSize = size;
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || size < trailerTextSize + lengthFieldSize
        || std::memcmp (bytes + size - trailerTextSize, trailerText, trailerTextSize) != 0)
        return split;

    const auto lengthAt = size - trailerTextSize - lengthFieldSize;   // bytes in front of the length field
    uint64_t length = 0;
    for (size_t i = lengthFieldSize; i-- > 0;)
        length = (length << 8) | bytes[lengthAt + i];

    split.ownSize = lengthAt;
    if (length > lengthAt || lengthAt - length < zeroPadSize)
        return split;

    const auto sectionAt = lengthAt - (size_t) length;
    split.ownSize = sectionAt - zeroPadSize;
    if (length != sectionSize)
        return split;

    const auto* section = bytes + sectionAt;
    const auto marker = section[bypassMarkerOffset];
    if ((marker != markerTrue && marker != markerFalse)
        || std::memcmp (section, sectionBypassOff, bypassMarkerOffset) != 0
        || std::memcmp (section + bypassMarkerOffset + 1, sectionBypassOff + bypassMarkerOffset + 1,
                        sectionSize - bypassMarkerOffset - 1) != 0)
        return split;

    split.bypassFound = true;
    split.bypass = marker == markerTrue;
    return split;
}

// The split of a restored state into the plug-in's block and the section the
// framework's VST3 wrapper appends behind it (foundation/ZnHostStateSplit.h).
#include "HostStateBytes.h"
#include "foundation/ZnHostStateSplit.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace hoststate;

// The plug-in's part of the states below. Its size is the expected ownSize wherever the split
// finds where the trailer starts.
const Bytes block = text ("the plug-in's own block", true);

// One state and its expected split. ownSize counts the bytes from the front that belong to the
// plug-in, and bypass is false in the rows where bypassFound is false.
struct Row
{
    const char* what;
    Bytes state;
    size_t ownSize;
    bool bypassFound;
    bool bypass;
};

// Takes the bytes by value, so off and plain stay intact for the other rows. The index is not
// checked and must lie inside b.
Bytes withByteChanged (Bytes b, size_t at, uint8_t value)
{
    b[at] = value;
    return b;
}
} // namespace

TEST (ZnHostStateSplit, SplitsEachStateAtTheBlocksEndAndReadsOnlyTheWrappersOwnSection)
{
    // The section is 29 bytes long. The rows below change byte 0 in the root name, 17 the property
    // count, 23 in the property name, 27 the value's type and 28 the child count.
    const auto off = bypassSection (false);
    const auto plain = block + trailer (off, 29);
    // A trailer ends with an 8-byte length and a 15-byte text, 23 bytes together, so this is where
    // the length begins.
    const auto lengthAt = plain.size() - 23;
    // A usable length leads back over the section and the 8 zeros before it, so ownSize is the
    // block's size even when the section's content is refused. With lengthAt - 7 only 7 bytes
    // remain for those zeros, so just the last 23 bytes are split off and ownSize is lengthAt. The
    // huge lengths probe the arithmetic: 2^64 - 1 plus 8 wraps round to 7, which would pass a
    // check made by adding.
    const std::vector<Row> rows {
        { "nothing", {}, 0, false, false },
        { "a block without the trailer", block, block.size(), false, false },
        { "bypass off", plain, block.size(), true, false },
        { "bypass on", block + trailer (bypassSection (true), 29), block.size(), true, true },
        { "the section alone behind an empty block", trailer (bypassSection (true), 29), 0, true, true },
        { "no section (length 0)", block + Bytes (8, 0) + le64 (0) + text (wrapperName), block.size(), false, false },
        { "a bypass written as an integer", block + trailer (withByteChanged (off, 27, 1), 29), block.size(), false, false },
        { "another property name", block + trailer (withByteChanged (off, 23, 'x'), 29), block.size(), false, false },
        { "another root name", block + trailer (withByteChanged (off, 0, 'X'), 29), block.size(), false, false },
        { "two properties claimed", block + trailer (withByteChanged (off, 17, 2), 29), block.size(), false, false },
        { "a child claimed", block + trailer (withByteChanged (off, 28, 1), 29), block.size(), false, false },
        { "one byte more", block + trailer (off + Bytes { 0 }, 30), block.size(), false, false },
        { "the 21-byte section claiming 2^31 - 1 properties",
          block + trailer (text (wrapperName, true) + Bytes { 4, 0xff, 0xff, 0xff, 0x7f }, 21), block.size(), false, false },
        { "a length into the zeros in front", block + trailer (off, lengthAt - 7), lengthAt, false, false },
        { "a length of everything in front of it", block + trailer (off, lengthAt), lengthAt, false, false },
        { "a length equal to the state", block + trailer (off, plain.size()), lengthAt, false, false },
        { "a length one past the state", block + trailer (off, plain.size() + 1), lengthAt, false, false },
        { "a length 4 KB past the state", block + trailer (off, plain.size() + 4096), lengthAt, false, false },
        { "a length of 2^63 + 12,345", block + trailer (off, (1ull << 63) + 12345), lengthAt, false, false },
        { "a length of 2^64 - 1", block + trailer (off, ~0ull), lengthAt, false, false },
        { "the text alone", text (wrapperName), 15, false, false },
        { "the text and a length cut short", Bytes (7, 0) + text (wrapperName), 22, false, false },
        { "the text and a length of 0 alone", le64 (0) + text (wrapperName), 0, false, false },
        { "a damaged text", withByteChanged (plain, plain.size() - 1, 'x'), plain.size(), false, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // An empty vector need not return a null pointer from data(), so null is passed explicitly
        // to cover that input with size 0.
        const auto split = znSplitHostState (row.state.empty() ? nullptr : row.state.data(), row.state.size());
        EXPECT_EQ (split.ownSize, row.ownSize);
        EXPECT_EQ (split.bypassFound, row.bypassFound);
        EXPECT_EQ (split.bypass, row.bypass);
    }
}

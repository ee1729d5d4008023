#pragma once

#include <cstddef>

/** Where the plug-in's own block ends in a state a host restores, and the
    host's bypass the framework's VST3 wrapper kept behind it.

    The wrapper appends to every state the plug-in writes: eight zero bytes, a
    section of its own, the section's length (64 bits, little-endian) and the
    text "JUCEPrivateData" (15 bytes, no NUL). For a plug-in without a bypass
    parameter of its own, the section is a 29-byte tree: a root called
    "JUCEPrivateData" holding one property, "Bypass", a boolean, and no
    children; a plug-in with one writes no section (length 0). */
struct ZnHostStateSplit
{
    size_t ownSize = 0;         // bytes of the plug-in's block, from the start of the state
    bool bypassFound = false;   // the state ends in a well-formed section of that one shape
    bool bypass = false;        // the section's bypass, when found
};

/** Splits a state without reading past size, in time independent of what the
    bytes claim. A state that does not end in the text is the plug-in's
    block whole. A length that leaves room in front for the eight bytes is
    the section's: the block ends before those bytes, and the host's bypass
    is found only when the section is exactly the 29-byte tree above (any
    other section is ignored). A length that does not (past the state, or
    into those eight bytes) is no section: the block is everything in front
    of the length field, the plug-in's reader taking what its own header
    gives. Any thread; no allocation. */
ZnHostStateSplit znSplitHostState (const void* data, size_t size) noexcept;

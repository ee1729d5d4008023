#pragma once

#include "engine/ZnSamplePool.h"

/** The text of a sample database within ZnSamplePool's bounds: its records
    (and the root and four sections) with up to maxAttributesPerRecord
    attributes each (a sample record of the format has 25), each written with
    an end tag or not. A decoded text with more "<" or "=" than that is
    refused (boundsExceeded) before it is parsed: the parse of such a text
    alone would take time and memory out of proportion to any database that
    loads. */
namespace ZnDatabaseTextBounds
{
inline constexpr int64_t maxAttributesPerRecord = 32;
inline constexpr int64_t maxRecords = 5 + (int64_t) ZnSamplePool::maxGroupsPerDatabase
                                      + ZnSamplePool::maxCycleGroupsPerDatabase + ZnSamplePool::maxSamplesPerDatabase;
/** "<" of start and end tags, with room for a header and comments. */
inline constexpr int64_t maxTags = 2 * maxRecords + 64;
/** "=" of attributes, with the compact-file names. */
inline constexpr int64_t maxAttributes = maxAttributesPerRecord * maxRecords + ZnSamplePool::maxCompactFilesPerDatabase;
} // namespace ZnDatabaseTextBounds

/*
 * Keeps a replacement counter per riff and the one mutex callers hold around it, both as
 * function-local statics built on first use.
 */
#include "riffbox/ZnRiffReplacement.h"

#include <map>

namespace
{
std::map<const ZnRiff*, uint32_t>& counts()
{
    static std::map<const ZnRiff*, uint32_t> perRiff;
    return perRiff;
}
} // namespace

std::recursive_mutex& ZnRiffReplacement::lock() noexcept
{
    static std::recursive_mutex shared;
    return shared;
}

uint32_t ZnRiffReplacement::count (const ZnRiff* riff)
{
    const auto found = counts().find (riff);
    // Looked up with find, so asking about a riff adds no entry.
    return found == counts().end() ? 0 : found->second;
}

void ZnRiffReplacement::noteReplaced (const ZnRiff* riff)
{
    ++counts()[riff];
}

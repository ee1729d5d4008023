#pragma once

#include "riffbox/ZnRiff.h"

#include <cstdint>
#include <mutex>

/** Whole replacements of an edited riff made on a thread other than the
    message thread (a host's state restore), against the riff page's paint
    and input.

    The restoring thread reads the riff aside, then swaps it in holding
    lock() and calls noteReplaced. The riff page holds lock() while it
    paints or takes input, and drops every pointer into the riff's notes
    when count() changed since it last looked. One recursive lock serves the
    process (replacements are rare and short; the page's handlers nest);
    the counts are per riff. The audio thread never waits for it: it only
    tries it, to read the riff's timing as riff play starts or re-times
    (ZnRiffbox::refreshRiffTiming), and keeps the timing last published when
    the try fails. */
namespace ZnRiffReplacement
{
std::recursive_mutex& lock() noexcept;
/** How often riff was replaced so far; call holding lock(). */
uint32_t count (const ZnRiff* riff);
/** riff was replaced as a whole; call holding lock(). */
void noteReplaced (const ZnRiff* riff);
} // namespace ZnRiffReplacement

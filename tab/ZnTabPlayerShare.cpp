#include "tab/ZnTabPlayer.h"

#include <algorithm>

// The tab page's readers: the shared song, the published cursor and the
// reload position.

namespace
{
    // The cursor word: beat + 1 in bits 0..30, measure + 1 in bits 31..61,
    // positioned in bit 62 (0 for a field means -1, none).
    constexpr int fieldBits = 31;
    constexpr uint64_t fieldMask = (uint64_t (1) << fieldBits) - 1;
    constexpr uint64_t positionedBit = uint64_t (1) << (2 * fieldBits);

    uint64_t packField (int value) noexcept
    {
        return value < 0 ? 0 : std::min ((uint64_t) value + 1, fieldMask);
    }

    int unpackField (uint64_t bits) noexcept
    {
        return (int) (bits & fieldMask) - 1;
    }
}

void ZnTabPlayer::publishPosition() noexcept
{
    const int m = positioned ? measureIndex : lastMeasureIndex;
    const int b = positioned ? beatIndex : lastBeatIndex;
    publishedCursor.store (packField (b) | (packField (m) << fieldBits) | (positioned ? positionedBit : 0),
                           std::memory_order_release);

    const uint32_t sequence = markSequence.load (std::memory_order_relaxed);
    markSequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    markTrack.store (trackIndex, std::memory_order_relaxed);
    markMeasure.store (m, std::memory_order_relaxed);
    markRepeats.store (repeatCount, std::memory_order_relaxed);
    markAlternates.store (alternateCount, std::memory_order_relaxed);
    markSequence.store (sequence + 2, std::memory_order_release);
}

ZnTabPlayer::Cursor ZnTabPlayer::getCursor() const noexcept
{
    const uint64_t word = publishedCursor.load (std::memory_order_acquire);
    return { unpackField (word >> fieldBits), unpackField (word), (word & positionedBit) != 0 };
}

ZnTabPlayer::ReadScope::ReadScope (const ZnTabPlayer& p) noexcept : player (p)
{
    // Counted in before the load: a loading thread that still finds the
    // count at zero has unpublished its records before this load.
    player.readersInside.fetch_add (1, std::memory_order_seq_cst);
    record = player.published.load (std::memory_order_seq_cst);
}

ZnTabPlayer::ReadScope::~ReadScope()
{
    player.readersInside.fetch_sub (1, std::memory_order_release);
}

ZnTabPlayer::Shown ZnTabPlayer::shareShown() const
{
    const ReadScope scope (*this);
    return scope.shown() != nullptr ? *scope.shown() : Shown {};
}

std::shared_ptr<const ZnTabTrack> ZnTabPlayer::getTrack() const
{
    auto shown = shareShown();
    return shown.track != nullptr ? std::shared_ptr<const ZnTabTrack> (std::move (shown.song), shown.track) : nullptr;
}

uint32_t ZnTabPlayer::getSongGeneration() const noexcept
{
    return songGeneration.load (std::memory_order_acquire);
}

ZnTabPlayer::ReloadMark ZnTabPlayer::getReloadMark() const noexcept
{
    for (;;)
    {
        const uint32_t before = markSequence.load (std::memory_order_acquire);
        ReloadMark mark { markTrack.load (std::memory_order_relaxed), markMeasure.load (std::memory_order_relaxed),
                          markRepeats.load (std::memory_order_relaxed),
                          markAlternates.load (std::memory_order_relaxed) };
        std::atomic_thread_fence (std::memory_order_acquire);
        if ((before & 1) == 0 && markSequence.load (std::memory_order_relaxed) == before)
            return mark;
    }
}

bool ZnTabPlayer::restorePosition (const ReloadMark& mark)
{
    return handOver (restoreCode, mark.measure, mark.repeatCount, nullptr, mark.alternateCount);
}

void ZnTabPlayer::restoreNow (int measure, int repeats, int alternates)
{
    if (song == nullptr || track == nullptr)
        return;
    // The remembered measure when it is in the track and has beats, with its
    // counters; else the first measure with beats, counters as they are.
    const bool kept = hasBeats (measure);
    const int target = kept ? measure : firstMeasureWithBeats();
    if (! hasBeats (target) || ! jumpNow (target, 0))
        return;
    if (kept)
    {
        repeatCount = std::max (0, repeats);
        alternateCount = std::max (0, alternates);
        publishPosition();
    }
}

#include "tab/ZnTabPlayerReader.h"

bool ZnTabPlayerReader::refresh()
{
    if (player.getSongGeneration() == generation)
        return false;
    take();
    return true;
}

void ZnTabPlayerReader::take()
{
    // The generation first: a song installed after this read makes the next
    // refresh take again.
    generation = player.getSongGeneration();
    auto shown = player.shareShown();   // the song and its track from one install
    song = std::move (shown.song);
    track = shown.track;
    followCursor();
}

const ZnTabBeat* ZnTabPlayerReader::followCursor() noexcept
{
    cursor = player.getCursor();
    beat = showsSelectedTrack() ? beatAt (track, cursor.measure, cursor.beat) : nullptr;
    return beat;
}

bool ZnTabPlayerReader::showsSelectedTrack() const noexcept
{
    // The shown song is alive, so no other track can have its track's address.
    return track != nullptr && player.getTrack().get() == track;
}

const ZnTabBeat* ZnTabPlayerReader::beatAt (const ZnTabTrack* t, int m, int b) noexcept
{
    if (t == nullptr || m < 0 || m >= (int) t->measures.size())
        return nullptr;
    const auto& beats = t->measures[(size_t) m].beats;
    return b >= 0 && b < (int) beats.size() ? &beats[(size_t) b] : nullptr;
}

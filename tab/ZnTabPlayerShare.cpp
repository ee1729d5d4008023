#include "tab/ZnTabPlayer.h"

// The tab page's readers: the shared song, the published cursor and the
// reload position. Placeholders until the page's readers are built.

ZnTabPlayer::Cursor ZnTabPlayer::getCursor() const noexcept
{
    return { getPlayMeasure(), getPlayBeat(), false };
}

std::shared_ptr<const ZnTabSong> ZnTabPlayer::shareSong() const
{
    return {};
}

uint32_t ZnTabPlayer::getSongGeneration() const noexcept
{
    return 0;
}

ZnTabPlayer::ReloadMark ZnTabPlayer::getReloadMark() const noexcept
{
    return { getTrackIndex(), getPlayMeasure(), -1, -1 };
}

bool ZnTabPlayer::restorePosition (const ReloadMark&)
{
    return false;
}

#pragma once

#include "tab/ZnTabPlayer.h"

#include <memory>

/** A reader's own hold on the tab player's song, for the tab page: a shared
    reference that keeps the song alive through any later load, the track
    shown from it and the beat highlighted in that track. Readers call
    refresh before they read, so they retake everything once the player has
    installed another song, and never read a freed one.

    One thread (the message thread); it never waits for the audio thread.
    The player outlives the reader. */
class ZnTabPlayerReader
{
public:
    explicit ZnTabPlayerReader (const ZnTabPlayer& tabPlayer) noexcept : player (tabPlayer) {}

    /** Retakes song, track and cursor when the player's song generation
        changed since the last take; true when it did. */
    bool refresh();
    /** Takes the player's song, its selected track and the cursor now. */
    void take();
    /** The highlighted beat becomes the beat at the player's published
        cursor in the shown track; none when the shown track is not the
        player's selected one or the cursor lies outside it. */
    const ZnTabBeat* followCursor() noexcept;

    const ZnTabSong* getSong() const noexcept { return song.get(); }
    const ZnTabTrack* getTrack() const noexcept { return track; }
    const ZnTabBeat* getBeat() const noexcept { return beat; }
    /** The cursor last read (measure and beat -1 when none). */
    ZnTabPlayer::Cursor getCursor() const noexcept { return cursor; }
    /** True when the shown track is the track the player has selected now. */
    bool showsSelectedTrack() const noexcept;

    /** Beat b of measure m of track, or null when it lies outside. */
    static const ZnTabBeat* beatAt (const ZnTabTrack* track, int m, int b) noexcept;

private:
    const ZnTabPlayer& player;
    std::shared_ptr<const ZnTabSong> song;
    uint32_t generation = 0;
    const ZnTabTrack* track = nullptr;   // in song
    const ZnTabBeat* beat = nullptr;     // in track
    ZnTabPlayer::Cursor cursor;
};

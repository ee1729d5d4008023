#include "tab/ZnTabPlayer.h"

#include "foundation/ZnParameterListV1.h"
#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPVersion.h"
#include "tab/ZnGPXReader.h"

#include <algorithm>
#include <mutex>

// Loading a tab file (any thread but the audio thread). Every reader works on
// the file's bytes in memory; nothing is written to disk.

bool ZnTabPlayer::load (const juce::String& path)
{
    const juce::File file (path);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! file.existsAsFile()
        || file.getSize() > maxFileBytes)
        return false;
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return false;
    return loadFromMemory (data.getData(), data.getSize(), file.getFileName());
}

bool ZnTabPlayer::loadFromMemory (const void* data, size_t size, const juce::String& fileName)
{
    if (data == nullptr || size == 0 || size > (size_t) maxFileBytes)
        return false;
    // The extension as written: "gpx" and "gp" pick the containers, case-sensitively.
    const juce::String extension = fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", false, true)
                                                                : fileName;
    auto newSong = std::make_unique<ZnTabSong>();
    const int playable = readSong (data, size, extension, *newSong);
    if (playable < 0)
        return false;
    return install (std::move (newSong), playable, fileName);
}

int ZnTabPlayer::readSong (const void* data, size_t size, const juce::String& extension, ZnTabSong& song)
{
    try
    {
        if (extension == "gpx")
            ZnGPXReader::readSong (data, size, true, song);
        else if (extension == "gp")
            ZnGP7Reader::readSong (data, size, true, song);
        else
            ZnGPVersion::readSong (data, size, true, song);
    }
    catch (...)
    {
        return -1;
    }
    return findPlayableTrack (song);
}

int ZnTabPlayer::findPlayableTrack (const ZnTabSong& s)
{
    for (size_t k = 0; k < s.tracks.size(); ++k)
        if (isPlayable (s.tracks[k]))
            return (int) k;
    return -1;
}

bool ZnTabPlayer::install (std::unique_ptr<ZnTabSong> newSong, int playable, const juce::String& fileName)
{
    if (newSong->title.isEmpty())
        newSong->title = "t" + fileName.upToLastOccurrenceOf (".", false, false);
    const auto trackCount = (float) newSong->tracks.size();

    // The song goes over whole, in a box with a reference of its own; the
    // holder of the clock gate swaps it in and gives the box back holding the
    // old song's reference. The loading side keeps one more for shareSong.
    SongBox shared (newSong.release());
    auto box = std::make_unique<SongBox> (shared);
    {
        const std::lock_guard<std::mutex> guard (retireLock);
        freeRetiredLocked();
        sharedSongs.push_back (shared);
    }
    if (! handOver (installCode, playable, 0, box.get()))
    {
        const std::lock_guard<std::mutex> guard (retireLock);
        sharedSongs.erase (std::find (sharedSongs.begin(), sharedSongs.end(), shared));
        return false;
    }
    box.release();        // the holder's now; it comes back through retiredSongs
    freeRetiredSongs();   // at once when no block runs, else at the next load

    if (auto* trackParam = parameters.getParam (pTrack))
    {
        trackParam->max_ = trackCount - 1.0f;
        trackParam->default_ = (float) playable;
    }
    setParam (pTrack, (float) playable);
    return true;
}

void ZnTabPlayer::installNow (SongBox* incoming, int playable)
{
    // Nothing of the old song may be used after the swap: modules are
    // dropped, beat pointers reset; a running player stops at its next tick,
    // ending its notes from the record of sounding notes.
    clearModules();
    if (isOn)
        stopRequested.store (true);
    // Only a swap: the old song's reference goes back in the box, and a
    // loading thread drops it. Room for every install the gate's queue can
    // hold, and one more.
    song.swap (*incoming);
    const bool returned = retiredSongs.push (incoming);
    jassert (returned);
    juce::ignoreUnused (returned);
    publishedSong.store (song.get(), std::memory_order_release);
    trackIndex = playable;
    track = &song->tracks[(size_t) playable];
    publishTrack();
    measureIndex = 0;
    repeatCount = alternateCount = 0;
    lastBeat = nullptr;
    lastMeasureIndex = lastBeatIndex = -1;
    for (int s = 0; s < numStrings; ++s)
        clearHeld (s);
    int first = 0;
    while (first + 1 < (int) track->measures.size() && ! hasBeats (first))
        ++first;
    placeOn (first, 0);
    positioned = true;
    hasPendingStart = false;
    songGeneration.fetch_add (1, std::memory_order_acq_rel);
    publishPosition();
}

void ZnTabPlayer::freeRetiredSongs()
{
    const std::lock_guard<std::mutex> guard (retireLock);
    freeRetiredLocked();
}

void ZnTabPlayer::freeRetiredLocked()
{
    SongBox* box = nullptr;
    while (retiredSongs.pop (box))
    {
        // The song a box brings back is no longer installed: the loading
        // side lets go of it too. A reader's reference keeps it alive.
        const auto kept = std::find (sharedSongs.begin(), sharedSongs.end(), *box);
        if (*box != nullptr && kept != sharedSongs.end())
            sharedSongs.erase (kept);
        delete box;
    }
}

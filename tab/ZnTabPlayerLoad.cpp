#include "tab/ZnTabPlayer.h"

#include "foundation/ZnParameterListV1.h"
#include "foundation/ZnSafeXml.h"
#include "tab/ZnGP7Reader.h"
#include "tab/ZnGPVersion.h"
#include "tab/ZnGPXReader.h"

#include <algorithm>
#include <mutex>

// Loading a tab file (any thread but the audio thread). Every reader works on
// the file's bytes in memory; nothing is written to disk.

bool ZnTabPlayer::load (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    juce::MemoryBlock data;
    if (znReadUntrustedFile (file, maxFileBytes, data) != ZnFileRead::read)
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

void ZnTabPlayer::keepOneNotePerString (ZnTabSong& s)
{
    std::vector<bool> taken;
    for (auto& track : s.tracks)
    {
        const size_t strings = track.strings.size();
        for (auto& measure : track.measures)
            for (auto& beat : measure.beats)
                for (auto& voice : beat.voices)
                {
                    taken.assign (strings, false);
                    auto& notes = voice.notes;
                    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                                 [&] (const ZnTabNote& note)
                                                 {
                                                     if (note.string < 1 || (size_t) note.string > strings
                                                         || taken[(size_t) note.string - 1])
                                                         return true;
                                                     taken[(size_t) note.string - 1] = true;
                                                     return false;
                                                 }),
                                 notes.end());
                }
    }
}

bool ZnTabPlayer::install (std::unique_ptr<ZnTabSong> newSong, int playable, const juce::String& fileName)
{
    keepOneNotePerString (*newSong);
    if (newSong->title.isEmpty())
        newSong->title = "t" + fileName.upToLastOccurrenceOf (".", false, false);
    const auto trackCount = (float) newSong->tracks.size();

    // The song goes over whole, in a box with a reference of its own and the
    // song's published records (one per track, each with a reference); the
    // holder of the clock gate swaps both in and gives the box back holding
    // the old song's. The records stay here until a reader cannot see them.
    SongBox shared (newSong.release());
    auto records = std::make_unique<Installed>();
    records->byTrack.reserve (shared->tracks.size());
    records->boundaries.reserve (shared->tracks.size());
    for (size_t k = 0; k < shared->tracks.size(); ++k)
    {
        records->byTrack.push_back ({ shared, &shared->tracks[k], (int) k });
        records->boundaries.push_back (findBoundaries (*shared, shared->tracks[k]));
    }
    auto box = std::make_unique<InstallBox> (InstallBox { shared, records.get() });
    const Installed* const handed = records.get();
    {
        const std::lock_guard<std::mutex> guard (retireLock);
        freeRetiredLocked();
        installedSongs.push_back (std::move (records));
    }
    if (! handOver (installCode, playable, 0, box.get()))
    {
        const std::lock_guard<std::mutex> guard (retireLock);
        installedSongs.erase (std::find_if (installedSongs.begin(), installedSongs.end(),
                                            [handed] (const auto& r) { return r.get() == handed; }));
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

void ZnTabPlayer::installNow (InstallBox* incoming, int playable)
{
    // Nothing of the old song may be used after the swap: modules are
    // dropped, beat pointers reset; a running player stops at its next tick,
    // ending its notes from the record of sounding notes.
    clearModules();
    if (isOn)
        stopRequested.store (true);
    // Only a swap: the old song's reference and records go back in the
    // box, and a loading thread drops them. The new record is published
    // before the box goes back, so a loading thread that frees the old
    // records finds every later reader on the new one. Room for every
    // install the gate's queue can hold, and one more.
    song.swap (incoming->song);
    std::swap (installed, incoming->installed);
    trackIndex = playable;
    track = &song->tracks[(size_t) playable];
    publishTrack();
    const bool returned = retiredSongs.push (incoming);
    jassert (returned);
    juce::ignoreUnused (returned);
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
    InstallBox* box = nullptr;
    while (retiredSongs.pop (box))
    {
        // The song a box brings back is no longer published: its records
        // wait until no reader is inside. A reader's reference keeps the
        // song itself alive.
        const auto kept = std::find_if (installedSongs.begin(), installedSongs.end(),
                                        [box] (const auto& r) { return r.get() == box->installed; });
        if (kept != installedSongs.end())
        {
            unpublishedSongs.push_back (std::move (*kept));
            installedSongs.erase (kept);
        }
        delete box;
    }
    // A reader counted in after this load sees the newer record: the holder
    // published it before giving the box back.
    if (readersInside.load (std::memory_order_seq_cst) == 0)
        unpublishedSongs.clear();
}

#include "riffbox/ZnRiffbox.h"

#include "foundation/ZnSafeXml.h"
#include "riffbox/ZnRiffTiming.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int maxReferenceNote = 79;
constexpr int maxBaseFret = 18;
constexpr int numFxSounds = 13;
constexpr int numKeys = 16 * 128;   // channel x note
constexpr int maxTracks = 1024;

int keyOf (const juce::MidiMessage& m) { return (m.getChannel() - 1) * 128 + m.getNoteNumber(); }

/** The note-off time of every note-on of track (-1 when none): the next
    note-off of its channel and note, or the next note-on of that key, which
    ends it at its own time, as the framework's matching of note pairs does,
    in one pass. implicitOffs counts the note-ons that end an earlier note,
    each standing for one added note-off event. */
std::vector<double> matchNoteOffs (const juce::MidiMessageSequence& track, int& implicitOffs)
{
    std::vector<double> offTimes ((size_t) track.getNumEvents(), -1.0);
    std::vector<int> open ((size_t) numKeys, -1);
    implicitOffs = 0;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (! m.isNoteOn() && ! m.isNoteOff (true))
            continue;
        const int key = keyOf (m);
        if (key < 0 || key >= numKeys)
            continue;
        auto& pending = open[(size_t) key];
        if (pending >= 0)
        {
            offTimes[(size_t) pending] = m.getTimeStamp();
            if (m.isNoteOn())
                ++implicitOffs;
            pending = -1;
        }
        if (m.isNoteOn())
            pending = i;
    }
    return offTimes;
}

/** The busiest track of midi (events plus the note-offs that note-ons stand
    for; the first of equal ones) and, in offTimes, its note-off times. */
int busiestTrack (const juce::MidiFile& midi, std::vector<double>& offTimes)
{
    int chosen = 0;
    int mostEvents = -1;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        int implicitOffs = 0;
        auto offs = matchNoteOffs (*midi.getTrack (t), implicitOffs);
        const int count = midi.getTrack (t)->getNumEvents() + implicitOffs;
        if (count > mostEvents)
        {
            mostEvents = count;
            chosen = t;
            offTimes = std::move (offs);
        }
    }
    return chosen;
}

/** Adds a measure to riff when tick lies past its end and it can still grow. */
void growToTick (ZnRiff& riff, int64_t tick, int64_t measureTicks)
{
    if (tick >= int64_t (riff.measures) * measureTicks && riff.measures <= ZnRiff::maxMeasures - 1)
        ++riff.measures;
}
} // namespace

// The grid, strings and fretting the import places notes with, on
// convertMidiDataToRiff's stack.
struct ZnRiffbox::MidiImport
{
    /** A track time in riff ticks. Riff ticks beyond 64 measures change
        nothing (the riff cannot grow further), so every time is capped there
        before it becomes an int. */
    int64_t riffTick (double time) const
    {
        const double t = std::trunc ((time - origin) * factor);
        return (int64_t) juce::jlimit (0.0, maxTick, std::isfinite (t) ? t : maxTick);
    }

    int ticksPerStep = 1;
    int perMeasure = 1;
    int64_t measureTicks = 1;
    int startStep = 0;
    double origin = 0.0;                  // time of the track's first event
    double factor = 1.0;                  // riff ticks per track tick
    double maxTick = 0.0;
    int open[numStrings] {};              // open-string notes, lane 0 the lowest
    int highestNote = 0;
    int fxNotes[numFxSounds] {};
    int reference = maxReferenceNote;     // the lowest note read on a string
    int baseFret = 0;
    int byPitch[numStrings] {};           // lanes by ascending open note
};

bool ZnRiffbox::convertMidiToRiff (const juce::String& path, int startMeasure, bool, int playingPosition, bool)
{
    juce::MemoryBlock bytes;
    if (znReadUntrustedFile (juce::File (path), maxImportFileBytes, bytes) != ZnFileRead::read)
        return false;
    return convertMidiDataToRiff (bytes.getData(), bytes.getSize(), startMeasure, playingPosition);
}

bool ZnRiffbox::convertMidiDataToRiff (const void* data, size_t size, int startMeasure, int playingPosition)
{
    if (editedRiff == nullptr || data == nullptr || size == 0 || (int64_t) size > maxImportFileBytes)
        return false;

    // The framework's reader checks every chunk against what is left and
    // refuses truncated tracks; note pairs are matched here in one pass.
    juce::MidiFile midi;
    juce::MemoryInputStream stream (data, size, false);
    if (! midi.readFrom (stream, false))
        return false;

    const int division = midi.getTimeFormat();
    if (division <= 0 || midi.getNumTracks() < 1 || midi.getNumTracks() > maxTracks)
        return false;   // division 0, SMPTE time or no track

    std::vector<double> offTimes;
    const auto& track = *midi.getTrack (busiestTrack (midi, offTimes));

    MidiImport grid;
    setImportGrid (grid, track, division, startMeasure);
    setImportStrings (grid);
    setImportFretting (grid, track, playingPosition);

    ZnRiff riff = *editedRiff;   // built aside, replaces the edited riff on success
    riff.clear();
    const int measuresBefore = riff.measures;
    importNotes (riff, grid, track, offTimes);

    riff.measures = juce::jmax (1, (int) riff.measures);
    *editedRiff = riff;
    if (riff.measures != measuresBefore)
        link.raiseGuiUpdateFlag (guiFlagRiffChanged);
    return true;
}

void ZnRiffbox::setImportGrid (MidiImport& grid, const juce::MidiMessageSequence& track, int division,
                               int startMeasure) const
{
    grid.ticksPerStep = juce::jmax (1, getTicksPerStep() > 0 ? getTicksPerStep()
                                                             : ZnRiffTiming::ticksPerStep (getTimeSignature(), getQuantize()));
    grid.perMeasure = juce::jmax (1, getStepsPerMeasure() > 0 ? getStepsPerMeasure()
                                                               : ZnRiffTiming::stepsPerMeasure (getTimeSignature()));
    grid.measureTicks = int64_t (grid.perMeasure) * grid.ticksPerStep;
    grid.startStep = juce::jlimit (0, ZnRiff::maxMeasures - 1, startMeasure) * grid.perMeasure;

    grid.origin = track.getNumEvents() > 0 ? track.getEventPointer (0)->message.getTimeStamp() : 0.0;
    grid.factor = double (480.0f / float (division));
    grid.maxTick = double (grid.measureTicks) * (ZnRiff::maxMeasures + 1);
}

void ZnRiffbox::setImportStrings (MidiImport& grid)
{
    for (int s = 0; s < numStrings; ++s)
        grid.open[s] = getOpenStringNote (s);
    grid.highestNote = grid.open[numStrings - 1] + highestFret;

    for (int i = 0; i < numFxSounds; ++i)
        grid.fxNotes[i] = getFxNote (i);
}

void ZnRiffbox::setImportFretting (MidiImport& grid, const juce::MidiMessageSequence& track, int playingPosition)
{
    const auto& open = grid.open;

    // Reference note: the lowest playable note of the first channel.
    int reference = maxReferenceNote;
    int referenceChannel = -1;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (! m.isNoteOn())
            continue;
        const int n = m.getNoteNumber();
        if (! ((n >= open[0] || n >= open[1]) && n <= grid.highestNote))
            continue;
        if (referenceChannel < 0)
            referenceChannel = m.getChannel();
        else if (m.getChannel() != referenceChannel)
            break;
        reference = std::min (reference, n);
    }
    grid.reference = reference;

    const int referenceString = reference >= open[1] ? 1 : 0;
    int baseFret = std::min (reference - open[referenceString], juce::jmax (0, playingPosition));
    if (baseFret > maxBaseFret || baseFret < 0)
        baseFret = 0;
    grid.baseFret = baseFret;

    // Strings from the highest open note down; equal open notes keep the
    // higher index first when walking down.
    auto& byPitch = grid.byPitch;
    for (int s = 0; s < numStrings; ++s)
        byPitch[s] = s;
    std::stable_sort (byPitch, byPitch + numStrings, [&open] (int a, int b) { return open[a] < open[b]; });
}

void ZnRiffbox::importNotes (ZnRiff& riff, const MidiImport& grid, const juce::MidiMessageSequence& track,
                             const std::vector<double>& offTimes)
{
    const int ticksPerStep = grid.ticksPerStep;
    const int startStep = grid.startStep;
    std::vector<int> openAt ((size_t) numKeys, -1);
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (! m.isNoteOn() && ! m.isNoteOff (true))
            continue;

        const int64_t tick = grid.riffTick (m.getTimeStamp());

        // A note-on that ends a pending note of its key stands for one more
        // note-off event at its time.
        const int key = keyOf (m);
        if (key >= 0 && key < numKeys)
        {
            if (openAt[(size_t) key] >= 0 && m.isNoteOn())
                growToTick (riff, tick, grid.measureTicks);
            openAt[(size_t) key] = m.isNoteOn() ? i : -1;
        }
        growToTick (riff, tick, grid.measureTicks);

        if (! m.isNoteOn())
            continue;

        const int remainder = int (tick % ticksPerStep);
        const int begin = int (tick / ticksPerStep) + startStep + (remainder > ticksPerStep / 2 ? 1 : 0);

        int end = begin - 1;
        if (offTimes[(size_t) i] >= 0.0)
        {
            const int64_t offTick = grid.riffTick (offTimes[(size_t) i]);
            end = int (offTick / ticksPerStep) + startStep - (offTick % ticksPerStep <= ticksPerStep / 2 ? 1 : 0);
        }
        placeImportedNote (riff, grid, m.getNoteNumber(), m.getVelocity(), begin, std::max (end, begin));
    }
}

void ZnRiffbox::placeImportedNote (ZnRiff& riff, const MidiImport& grid, int n, int velocity, int begin, int last)
{
    const auto& open = grid.open;
    const auto* fx = std::find (grid.fxNotes, grid.fxNotes + numFxSounds, n);
    const bool isFx = fx != grid.fxNotes + numFxSounds;
    if (! isFx && (n < grid.reference || n > grid.highestNote))
        return;

    int list = ZnRiff::fxLane;
    int fret = 0;
    if (! isFx)
    {
        list = 0;
        for (int k = numStrings - 1; k >= 0; --k)
            if (open[grid.byPitch[k]] + grid.baseFret <= n)
            {
                list = grid.byPitch[k];
                break;
            }
        fret = juce::jlimit (0, highestFret, n - open[list]);
    }

    // Note-ons arrive in time order and a later one never begins on an
    // earlier step, so the list stays in order of begin with the new note
    // last; its notes never overlap (the import starts from an empty riff,
    // and a new note cuts short the note it lands on), so only the last
    // note can cover begin, and nothing lies after the new one to stop it:
    // one look at the last note, not a walk of the list for every note-on.
    auto& notes = *riff.listForLane (list);
    jassert (notes.empty() || notes.back().begin <= begin);
    if (! notes.empty() && begin <= notes.back().end)
    {
        if (notes.back().begin == begin)
            return;
        notes.back().end = begin - 1;
    }

    auto& note = notes.emplace_back (newNote (begin, list, fret, velocity));
    note.end = std::max (begin, last);
    if (isFx)
        note.articulation = int (fx - grid.fxNotes);
}

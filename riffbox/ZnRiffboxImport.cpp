#include "riffbox/ZnRiffbox.h"

#include "riffbox/ZnRiffTiming.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int guiFlagRiffChanged = 7;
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
} // namespace

bool ZnRiffbox::convertMidiToRiff (const juce::String& path, int startMeasure, bool, int playingPosition, bool)
{
    const juce::File file (path);
    if (! file.existsAsFile() || file.getSize() > maxImportFileBytes)
        return false;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || (int64_t) bytes.getSize() > maxImportFileBytes)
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

    // The busiest track; the first of equal ones.
    int chosen = 0;
    int mostEvents = -1;
    std::vector<double> offTimes;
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
    const auto& track = *midi.getTrack (chosen);

    const int ticksPerStep = juce::jmax (1, getTicksPerStep() > 0 ? getTicksPerStep()
                                                                  : ZnRiffTiming::ticksPerStep (getTimeSignature(), getQuantize()));
    const int perMeasure = juce::jmax (1, getStepsPerMeasure() > 0 ? getStepsPerMeasure()
                                                                    : ZnRiffTiming::stepsPerMeasure (getTimeSignature()));
    const int64_t measureTicks = int64_t (perMeasure) * ticksPerStep;
    const int startStep = juce::jlimit (0, ZnRiff::maxMeasures - 1, startMeasure) * perMeasure;

    // Riff ticks beyond 64 measures change nothing (the riff cannot grow
    // further), so every time is capped there before it becomes an int.
    const double origin = track.getNumEvents() > 0 ? track.getEventPointer (0)->message.getTimeStamp() : 0.0;
    const double factor = double (480.0f / float (division));
    const double maxTick = double (measureTicks) * (ZnRiff::maxMeasures + 1);
    auto riffTick = [&] (double time)
    {
        const double t = std::trunc ((time - origin) * factor);
        return (int64_t) juce::jlimit (0.0, maxTick, std::isfinite (t) ? t : maxTick);
    };

    int open[numStrings];
    for (int s = 0; s < numStrings; ++s)
        open[s] = getOpenStringNote (s);
    const int highestNote = open[numStrings - 1] + highestFret;

    int fxNotes[numFxSounds];
    for (int i = 0; i < numFxSounds; ++i)
        fxNotes[i] = getFxNote (i);

    // Reference note: the lowest playable note of the first channel.
    int reference = maxReferenceNote;
    int referenceChannel = -1;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (! m.isNoteOn())
            continue;
        const int n = m.getNoteNumber();
        if (! ((n >= open[0] || n >= open[1]) && n <= highestNote))
            continue;
        if (referenceChannel < 0)
            referenceChannel = m.getChannel();
        else if (m.getChannel() != referenceChannel)
            break;
        reference = std::min (reference, n);
    }

    const int referenceString = reference >= open[1] ? 1 : 0;
    int baseFret = std::min (reference - open[referenceString], juce::jmax (0, playingPosition));
    if (baseFret > maxBaseFret || baseFret < 0)
        baseFret = 0;

    // Strings from the highest open note down; equal open notes keep the
    // higher index first when walking down.
    int byPitch[numStrings];
    for (int s = 0; s < numStrings; ++s)
        byPitch[s] = s;
    std::stable_sort (byPitch, byPitch + numStrings, [&open] (int a, int b) { return open[a] < open[b]; });

    ZnRiff riff = *editedRiff;   // built aside, replaces the edited riff on success
    riff.clear();
    const int measuresBefore = riff.measures;

    auto grow = [&] (int64_t tick)
    {
        if (tick >= int64_t (riff.measures) * measureTicks && riff.measures <= ZnRiff::maxMeasures - 1)
            ++riff.measures;
    };

    std::vector<int> openAt ((size_t) numKeys, -1);
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (! m.isNoteOn() && ! m.isNoteOff (true))
            continue;

        const int64_t tick = riffTick (m.getTimeStamp());

        // A note-on that ends a pending note of its key stands for one more
        // note-off event at its time.
        const int key = keyOf (m);
        if (key >= 0 && key < numKeys)
        {
            if (openAt[(size_t) key] >= 0 && m.isNoteOn())
                grow (tick);
            openAt[(size_t) key] = m.isNoteOn() ? i : -1;
        }
        grow (tick);

        if (! m.isNoteOn())
            continue;

        const int n = m.getNoteNumber();
        const int velocity = m.getVelocity();
        const auto* fx = std::find (fxNotes, fxNotes + numFxSounds, n);
        const bool isFx = fx != fxNotes + numFxSounds;

        const int remainder = int (tick % ticksPerStep);
        const int begin = int (tick / ticksPerStep) + startStep + (remainder > ticksPerStep / 2 ? 1 : 0);

        int end = begin - 1;
        if (offTimes[(size_t) i] >= 0.0)
        {
            const int64_t offTick = riffTick (offTimes[(size_t) i]);
            end = int (offTick / ticksPerStep) + startStep - (offTick % ticksPerStep <= ticksPerStep / 2 ? 1 : 0);
        }
        const int last = std::max (end, begin);

        if (! isFx && (n < reference || n > highestNote))
            continue;

        int list = ZnRiff::fxLane;
        int fret = 0;
        if (! isFx)
        {
            list = 0;
            for (int k = numStrings - 1; k >= 0; --k)
                if (open[byPitch[k]] + baseFret <= n)
                {
                    list = byPitch[k];
                    break;
                }
            fret = juce::jlimit (0, highestFret, n - open[list]);
        }

        auto& notes = *riff.listForLane (list);
        auto covering = std::find_if (notes.begin(), notes.end(),
                                      [begin] (const ZnRiffNote& o) { return o.begin <= begin && begin <= o.end; });
        if (covering != notes.end())
        {
            if (covering->begin == begin)
                continue;
            covering->end = begin - 1;
        }

        auto* note = insertNote (riff, begin, list, fret, velocity);
        if (note == nullptr)
            continue;

        // Extend up to the last step, stopping before a step on which another
        // note of the list lies.
        int newEnd = last;
        for (const auto& other : notes)
            if (&other != note && other.end > begin)
            {
                const int blockedAt = std::max (begin, other.begin - 1);
                if (blockedAt < other.end)
                    newEnd = std::min (newEnd, blockedAt);
            }
        note->end = std::max (begin, newEnd);

        if (isFx)
            note->articulation = int (fx - fxNotes);
    }

    riff.measures = juce::jmax (1, (int) riff.measures);
    *editedRiff = riff;
    if (riff.measures != measuresBefore)
        link.raiseGuiUpdateFlag (guiFlagRiffChanged);
    return true;
}

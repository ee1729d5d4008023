/*
 * Turns the selected track's beats into timed MIDI events and saves them through ZnMidiFileSave.
 * generateFileIn has buildExportTrack fill the sequence, then works out the target path and writes
 * the file. buildExportTrack hands the beats one by one to exportBeat, whose steps share one
 * ExportPass: the running time S, the key switch in force, the let-ring notes by string and the
 * counts of open notes. exportNotes starts notes and exportNoteOffs ends them, so apart from ties
 * both must skip the same notes. exportBeatEnd has to run between them, because it yields the end
 * time E, which also becomes the next beat's start.
 */
#include "tab/ZnTabPlayer.h"

#include "engine/ZnMidiFileSave.h"
#include "foundation/ZnUtility.h"
#include "foundation/ZnParameterListV1.h"
#include "foundation/LocalAppInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The tab MIDI export (message thread): the selected track, measures in
// order (repeats not followed), voice 0 only, 480 ticks per quarter note.

namespace
{
// A let-ring note waiting for its note-off. It keeps its own pitch and channel, so flushHeld can
// end it long after its beat has gone by.
struct Held
{
    bool active = false;
    int pitch = 0;
    int channel = 1;
};

// Limits keys and bends, and cuts velocities and controller values to seven bits. addEvent inserts
// by timestamp, so the export steps may write events out of time order; events at the same time
// keep the order of the calls.
class ExportWriter
{
public:
    explicit ExportWriter (juce::MidiMessageSequence& target) : sequence (target) {}

    void note (bool on, int channel, int key, int velocity, double time)
    {
        const auto k = juce::jlimit (0, 127, key);
        // The mask wraps instead of limiting: 128 would become 0, and a note-on with velocity 0
        // counts as a note-off. Velocities therefore have to be limited before they get here.
        if (on)
            sequence.addEvent (juce::MidiMessage::noteOn (channel, k, (juce::uint8) (velocity & 0x7f)), time);
        else
            sequence.addEvent (juce::MidiMessage::noteOff (channel, k, (juce::uint8) (velocity & 0x7f)), time);
    }

    void controller (int number, int value, double time)
    {
        sequence.addEvent (juce::MidiMessage::controllerEvent (1, number, value & 0x7f), time);
    }

    void pitchBend (int value, double time)
    {
        sequence.addEvent (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, value)), time);
    }

    juce::MidiMessageSequence& sequence;
};

bool isRest (const ZnTabBeat& beat) { return beat.voices[0].notes.empty(); }

bool hasStroke (const ZnTabBeat* beat) { return beat != nullptr && beat->effect.strokeDirection != 0; }

// beatLength counts in quarter notes: 1.0 gives 480 ticks, 0.5 gives 240.
double lengthTicks (const ZnTabBeat& beat)
{
    return ZnTabPlayer::beatLength (beat) * 480.0;
}

// Bend and tremolo-bar curves: one event every 8 positions, then the centre.
template <typename ValueAt>
void writeCurve (ExportWriter& out, const std::vector<ZnTabBendPoint>& points, double start, double span,
                 ValueAt valueAt)
{
    if (points.empty())
        return;
    // Positions 0 to 1200 cover the whole span, whatever its length in ticks. The steps stop at
    // the last point, so a curve whose only point is at 0 writes nothing but the centre.
    const int last = std::clamp (points.back().position, 0, 1200);
    for (int q = 0; q < last; q += 8)
    {
        const double v = valueAt (q);
        // With a value of 4 the bend is 8192 + 8188 = 16380, just inside the 14-bit range; -4
        // gives 4. A value that is not finite becomes the centre, as casting it to int would be
        // undefined.
        const int bend = std::isfinite (v) ? (int) (v * 2047.0) : 0;
        out.pitchBend (8192 + bend, start + span * q / 1200.0);
    }
    out.pitchBend (8192, start + span);
}

// The surrounding points of q: the last point at or before q and the next.
std::pair<const ZnTabBendPoint*, const ZnTabBendPoint*> around (const std::vector<ZnTabBendPoint>& points, int q)
{
    // Needs at least one point, in ascending positions. Before the first point both results are
    // the first, and from the last point on both are the last. The callers then see a span of 0
    // and use that point's value unchanged.
    const ZnTabBendPoint* a = &points.front();
    const ZnTabBendPoint* b = &points.front();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (points[i].position <= q)
        {
            a = &points[i];
            b = i + 1 < points.size() ? &points[i + 1] : &points[i];
        }
    }
    return { a, b };
}
} // namespace

// Drops the first character of title, then illegal characters, outer spaces and leading dots:
// "x..song" gives "song.mid".
juce::String ZnTabPlayer::exportFileName (const juce::String& title)
{
    // Titles come from files: only a plain file name inside the export folder.
    auto name = juce::File::createLegalFileName (title.substring (1)).trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1);
    return name + ".mid";
}

juce::String ZnTabPlayer::generateFile()
{
    return generateFileIn (juce::File (LocalAppInfo::getInstance().getZnPath()));
}

// Returns the full path of the written file, or an empty string on any failure. The track is built
// before the folder is created, so an empty track leaves nothing on disk.
juce::String ZnTabPlayer::generateFileIn (const juce::File& makerFolder)
{
    if (song == nullptr || track == nullptr)
        return {};
    juce::MidiMessageSequence events;
    if (! buildExportTrack (events))
        return {};

    const auto folder = makerFolder.getChildFile (exportFolderName);
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return {};
    const auto target = folder.getChildFile (exportFileName (song->title));
    // The resolved path is checked again, so that a name which leads out of the folder, or which
    // already belongs to a directory, is refused.
    if (target.getParentDirectory() != folder || target.isDirectory())
        return {};

    // A failed write leaves an earlier export untouched and returns no path.
    if (! ZnMidiFileSave::write (events, exportTicksPerQuarter, target))
        return {};
    return target.getFullPathName();
}

// The running state of one export pass, on buildExportTrack's stack.
struct ZnTabPlayer::ExportPass
{
    explicit ExportPass (juce::MidiMessageSequence& events) : out (events) {}

    /** Ends the let-ring note held on string (1..4) at time, if any. */
    void flushHeld (int string, double time)
    {
        auto& hn = held[(size_t) string];
        if (! hn.active)
            return;
        out.note (false, hn.channel, hn.pitch, 80, time);
        // Goes with the note-off above: without it exportEnd would take the note for still open
        // and end it a second time.
        --open[(size_t) hn.channel][(size_t) hn.pitch];
        hn.active = false;
    }

    /** A velocity through the dynamic table, "T-Vel Prop" and "T-Vel Hum";
        draws one shared random value. Not limited. */
    int humanise (int velocity) const
    {
        const int b = dynamicVelocity (velocity);
        const uint64_t r = ZnUtility::nextRandom();
        // The remainder lies in 0..2h, so the offset lies in -h..h: h = 5 gives -5 to 5. With h =
        // 0 the offset is 0, but a random value is still drawn. A proportion of 0.5 and a table
        // value of 81 add 40, as the cast truncates.
        return (int) ((int64_t) (r % (uint64_t) (2 * h + 1)) - h) + (int) (proportion * (float) b);
    }

    ExportWriter out;
    bool byChannel = false;
    float proportion = 1.0f;
    int64_t h = 0;                  // velocity humanisation range
    int64_t w = 0;                  // swing range, half ticks
    int capoValue = 0;

    // Starts at 1 so that the events written at S - 1 for the first beat land on tick 0 and not
    // before it. exportBeatEnd takes this tick back once.
    double S = 1.0;                 // start of the current beat, ticks
    bool first = true;              // no beat written yet
    int c = -1;                     // the articulation key switch in force
    bool pending = false;           // a key switch change not yet written
    bool pedalUsed = false;
    std::array<Held, numStrings + 1> held {};   // by string number 1..4
    const ZnTabBeat* previous = nullptr;
    // Channels are 1 to 16, so row 0 stays unused. A count goes up at a tab note-on and down at
    // its note-off; key switches and dead-note sounds write both at once and are not counted.
    std::array<std::array<int, 128>, 17> open {}; // tab note-ons without their off, by channel and key
};

// What the export steps read of the beat being written.
struct ZnTabPlayer::ExportBeat
{
    ExportBeat (const ZnTabBeat& b, const ZnTabBeat* following)
        : beat (b),
          notes (b.voices[0].notes),
          L (lengthTicks (b)),
          next (following),
          X (following != nullptr && following->isTied() ? lengthTicks (*following) : 0.0),
          stroke (hasStroke (&b)),
          tiedBeat (b.isTied()),
          slaps (b.effect.slapping),
          pops (b.effect.popping),
          naturalHarmonic (b.hasHarmonic && b.harmonicType == 0)
    {
    }

    const ZnTabBeat& beat;
    const std::vector<ZnTabNote>& notes;   // voice 0
    const double L;                        // length, ticks
    const ZnTabBeat* const next;           // the beat after, or null
    // Lets bends and vibrato run on through the tied beat. Only the directly following beat is
    // added, not a longer chain of ties.
    const double X;                        // length of a tied next beat, else 0
    const bool stroke;
    const bool tiedBeat;
    const bool slaps;
    const bool pops;
    const bool naturalHarmonic;
};

// Fills events from scratch and returns false when there is nothing to write, for instance when no
// measure has beats.
bool ZnTabPlayer::buildExportTrack (juce::MidiMessageSequence& events)
{
    events.clear();
    if (song == nullptr || track == nullptr || track->measures.empty())
        return false;

    ExportPass pass (events);
    pass.byChannel = exportByChannel != nullptr && *exportByChannel;
    pass.proportion = param (pVelProp) / 100.0f;
    // Negative settings become 0, which keeps the later moduli 2h + 1 and 2w + 1 at 1 or more.
    pass.h = (int64_t) std::max (0, (int) param (pVelHum));
    pass.w = (int64_t) std::max (0, (int) param (pSwing));
    pass.capoValue = track->capo;

    const int nMeasures = (int) track->measures.size();
    for (int m = 0; m < nMeasures; ++m)
    {
        const auto& beats = track->measures[(size_t) m].beats;
        for (int bi = 0; bi < (int) beats.size(); ++bi)
            exportBeat (pass, ExportBeat (beats[(size_t) bi], nextBeatInTrack (m, bi)), bi == (int) beats.size() - 1);
    }

    exportEnd (pass);
    // Links each note-on with its note-off, so it has to follow the last event, including those
    // from exportEnd.
    events.updateMatchedPairs();
    return events.getNumEvents() > 0;
}

// Runs the steps for one beat in a fixed order. The pedal and key switch steps read pass.first,
// pass.previous and pass.c as the beat before left them, so those may change only after their last
// reader.
void ZnTabPlayer::exportBeat (ExportPass& pass, const ExportBeat& eb, bool endsMeasure)
{
    if (eb.notes.empty())
    {
        // 1. A rest.
        exportRest (pass);
    }
    else
    {
        // 2. Pedal; 3. effect sound of a dead-note beat; 4. articulation key
        // switch; 5. slide out; 6. tremolo bar; 7. beat vibrato; 8. notes.
        exportPedal (pass, eb);
        if (eb.beat.hasDeadNote)
            exportDeadNoteSound (pass, eb);
        if (! eb.tiedBeat)
            exportKeySwitch (pass, eb);
        exportSlideOut (pass, eb);
        exportTremoloBar (pass, eb);
        exportBeatVibrato (pass, eb);
        exportNotes (pass, eb);
    }

    // 9. Beat end with swing; 10. note-offs; 11. end of the measure.
    const double E = exportBeatEnd (pass, eb);
    exportNoteOffs (pass, eb, E);
    if (endsMeasure)
        exportMeasureEnd (pass, eb, E);
    // Points into the song and not into eb, which is a temporary of the caller's loop. The song
    // must therefore stay unchanged during the pass.
    pass.previous = &eb.beat;
    pass.S = E;
}

// The channel table runs from string 4 at index 0 to string 1 at index 3 and holds channels from
// 0. Without a table, string 1 gets MIDI channel 1, string 2 channel 2 and so on.
int ZnTabPlayer::exportChannel (const ExportPass& pass, int string) const
{
    if (! pass.byChannel)
        return 1;
    const int index = 4 - string;
    const int ch = exportChannels != nullptr && index >= 0 && index < 4 ? (int) exportChannels[index].load (std::memory_order_relaxed)
                                                                         : string - 1;
    return std::clamp (ch, 0, 15) + 1;
}

int ZnTabPlayer::exportPitch (const ExportPass& pass, const ExportBeat& eb, const ZnTabNote& note) const
{
    if (! eb.naturalHarmonic)
    {
        const int tuning = note.string >= 1 && note.string <= (int) track->strings.size()
                             ? track->strings[(size_t) note.string - 1].value : 0;
        // Added in 64 bits so that extreme frets or tunings cannot overflow before the limit. A
        // tuning of 28, fret 3 and no capo give 28 + 3 + 12 = 43.
        const int64_t pitch = (int64_t) note.fret + tuning + pass.capoValue + 12;
        return (int) std::clamp<int64_t> (pitch, 0, 127);
    }
    // Natural harmonics use the fixed open-string notes, so neither the track's tuning nor the
    // capo moves them.
    const int open = note.string >= 1 && note.string <= 4 ? openStringNotes[4 - note.string] : 0;
    const int interval = ZnBassTables::harmonicInterval (note.fret);
    return open + interval;
}

// Shared by exportNotes and exportNoteOffs, so that a note left out gets neither event. For
// natural harmonics only pitches 52 to 79 pass, which also keeps them valid as indexes into the
// open counts.
bool ZnTabPlayer::skipsNote (const ExportPass& pass, const ExportBeat& eb, const ZnTabNote& note) const
{
    if (! eb.naturalHarmonic)
        return neckFret (pass.capoValue, note.fret) < 0;
    const int p = exportPitch (pass, eb, note);
    return p < 52 || p > 79;
}

void ZnTabPlayer::exportRest (ExportPass& pass)
{
    for (int s = 1; s <= numStrings; ++s)
        pass.flushHeld (s, pass.S - 2);
    // Controller 64 is the sustain pedal: values below 64 lift it, so 1 means up and 127 down.
    if (pass.first || hasStroke (pass.previous))
        pass.out.controller (64, 1, pass.S - 1);
}

void ZnTabPlayer::exportPedal (ExportPass& pass, const ExportBeat& eb)
{
    const auto* previous = pass.previous;
    if (eb.stroke)
    {
        // Between two stroke beats the pedal stays down, so it is pressed only on the first of
        // them. At a bar line exportMeasureEnd does the lifting and pressing.
        if (pass.first || ! hasStroke (previous))
            pass.out.controller (64, 127, pass.S - 1);
        pass.pedalUsed = true;
    }
    else if (pass.first)
    {
        pass.out.controller (64, 1, pass.S - 1);
    }
    else if (pass.pedalUsed && ! eb.tiedBeat && previous != nullptr
             && (hasStroke (previous) || previous->isTied() || isRest (*previous)))
    {
        pass.out.controller (64, 1, pass.S - 1);
    }
}

void ZnTabPlayer::exportDeadNoteSound (ExportPass& pass, const ExportBeat& eb)
{
    const auto& beat = eb.beat;
    const int n = eb.notes.front().string;
    int sound = -1;
    // Slaps on strings 1 to 4 play keys 89, 90, 92 and 93, pops play 94 to 97, and a ghost note
    // makes either 91. Without slap or pop, sound stays -1 and nothing is written.
    if (eb.slaps)
        sound = beat.hasGhostNote ? 91 : n == 1 ? 89 : n == 2 ? 90 : n == 3 ? 92 : n == 4 ? 93 : -1;
    else if (eb.pops)
        sound = beat.hasGhostNote ? 91 : 93 + n;
    if (sound >= 89 && sound <= 97)
    {
        const int v = std::clamp (pass.humanise (beat.deadNoteVelocity), 1, 127);
        pass.out.note (true, 1, sound, v, pass.S);
        pass.out.note (false, 1, sound, 80, pass.S + eb.L - 2);
    }
}

// Picks one articulation key per untied beat; the first matching test wins, so a palm-muted slap
// gives 26. The key is written one tick ahead of the beat, and only when it changes or an earlier
// change is still pending.
void ZnTabPlayer::exportKeySwitch (ExportPass& pass, const ExportBeat& eb)
{
    const auto& beat = eb.beat;
    const double S = pass.S;
    const double L = eb.L;
    // 6 stands for no slide here, as none of the tests below match it.
    const int slide = beat.hasSlide ? beat.slideType : 6;
    int k = 24;
    if (slide == 4 || slide == 5)
        k = 27;
    else if (eb.naturalHarmonic)
        k = 25;
    else if (beat.hasPalmMute)
        k = 26;
    else if (slide == 0 || slide == 1)
        k = 28;
    else if (beat.hasHammer)
        k = 29;
    else if (eb.slaps)
        k = 31;
    const bool legato = k == 28 || k == 29;
    const bool wasLegato = pass.c == 28 || pass.c == 29;
    if (legato && wasLegato)
    {
        // In a run of legato beats the switch is struck again one tick before this beat ends,
        // ready for the next.
        pass.out.note (true, 1, k, 30, S - 1 + L);
        pass.out.note (false, 1, k, 30, S + 59 + L);
    }
    if (k != pass.c || pass.pending)
    {
        pass.pending = true;
        // A change right after a legato beat is held back by one beat. From 28 to 24, the first
        // beat with 24 only sets pending and c; the next one finds k equal to c but pending set,
        // and writes 24.
        if (! wasLegato && ! (eb.stroke && legato))
        {
            pass.out.note (true, 1, k, 30, S - 1);
            pass.out.note (false, 1, k, 30, S + 59);
            pass.pending = false;
        }
    }
    pass.c = k;
}

void ZnTabPlayer::exportSlideOut (ExportPass& pass, const ExportBeat& eb)
{
    if (eb.beat.hasSlide && (eb.beat.slideType == 2 || eb.beat.slideType == 3))
    {
        // Strikes key 27 halfway through: with L = 480 it sounds from S + 240 to S + 300. pass.c
        // is left alone.
        pass.out.note (true, 1, 27, 30, pass.S + eb.L / 2);
        pass.out.note (false, 1, 27, 30, pass.S + eb.L / 2 + 60);
    }
}

void ZnTabPlayer::exportTremoloBar (ExportPass& pass, const ExportBeat& eb)
{
    // Linear between its points.
    const auto& bar = eb.beat.effect.tremoloBarPoints;
    if (eb.beat.effect.hasTremoloBar && ! bar.empty())
        writeCurve (pass.out, bar, pass.S, eb.L + eb.X, [&bar] (int q)
        {
            const auto [a, b] = around (bar, q);
            const float span = (float) (b->position - a->position);
            const float u = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) (q - a->position) / span) : 0.0f;
            const float v = (float) a->value + ((float) b->value - (float) a->value) * u;
            // The limit of 4 either way keeps writeCurve inside the pitch wheel range. Halfway
            // between values 0 and -2 the result is -1, a bend of 8192 - 2047 = 6145.
            return (double) juce::jlimit (-4.0f, 4.0f, v);
        });
}

void ZnTabPlayer::exportBeatVibrato (ExportPass& pass, const ExportBeat& eb)
{
    if (eb.beat.effect.vibrato)
    {
        pass.out.controller (1, 127, pass.S);
        pass.out.controller (1, 0, pass.S + eb.L + eb.X - 2);
    }
}

void ZnTabPlayer::exportNotes (ExportPass& pass, const ExportBeat& eb)
{
    // In ascending string order (reversed for a down stroke).
    std::array<const ZnTabNote*, 16> order {};
    int count = 0;
    for (const auto& note : eb.notes)
        if (count < (int) order.size())
            order[(size_t) count++] = &note;
    // Only the first count entries are set; the null ones behind them must stay out of the sort
    // and the reversal.
    std::stable_sort (order.begin(), order.begin() + count,
                      [] (const ZnTabNote* a, const ZnTabNote* b) { return a->string < b->string; });
    if (eb.beat.effect.strokeDirection == 2)
        std::reverse (order.begin(), order.begin() + count);
    for (int i = 0; i < count; ++i)
    {
        const auto& note = *order[(size_t) i];
        // A tied note was already struck by an earlier beat, so it gets no note-on. Skipped notes
        // still use up an index i, so the others keep their places in the stroke.
        if (note.tied || (note.effect.deadNote && (eb.slaps || eb.pops)) || skipsNote (pass, eb, note)
            || note.string < 1 || note.string > numStrings)
            continue;
        exportNote (pass, eb, note, i, count);
    }
}

// Writes one note-on with its velocity, string key, vibrato and bend. The note-off follows later
// from exportNoteOffs, flushHeld or exportEnd.
void ZnTabPlayer::exportNote (ExportPass& pass, const ExportBeat& eb, const ZnTabNote& note, int i, int count)
{
    const auto& beat = eb.beat;
    const double S = pass.S;
    // A stroke spreads its notes by the tempo the song plays at (a song
    // without one plays at the default tempo, and spreads by it too).
    const double d = eb.stroke && beat.effect.strokeValue > 0
                       ? i * ZnTabSong::playedTempo (song->tempo) * (1920.0 / count / beat.effect.strokeValue) / 120.0
                       : 0.0;
    // Later rules override earlier ones: an accented dead note gets 126 / 2 = 63, but 127 if the
    // beat is popped.
    int v = std::clamp (pass.humanise (note.velocity), 1, 126);
    if (note.effect.accentuated || note.effect.heavyAccentuated)
        v = 126;
    if (note.effect.deadNote)
        v /= 2;
    if (note.effect.harmonic && note.effect.harmonicType != 0)
        v = 127;
    if (eb.pops)
        v = 127;

    // Ends a note still ringing on this string before the new one starts, as a string has one held
    // slot.
    pass.flushHeld (note.string, S - 2);
    const int pitch = exportPitch (pass, eb, note);
    const int channel = exportChannel (pass, note.string);
    if (pass.byChannel)
    {
        pass.out.note (true, channel, pitch, v, S + d);
    }
    else
    {
        // On a single channel a short key names the string, one tick before its note. The 2 * i
        // offset keeps the pairs apart: the first uses S - 1 and S, the second S + 1 and S + 2.
        const int key = exportNoteBase - note.string + 1;
        pass.out.note (true, 1, key, 30, S - 1 + 2 * i + d);
        pass.out.note (false, 1, key, 30, S + 59 + d);
        pass.out.note (true, 1, pitch, v, S + 2 * i + d);
    }
    // Limited just as the writer limits the key, so the count belongs to the key really sent.
    ++pass.open[(size_t) channel][(size_t) juce::jlimit (0, 127, pitch)];

    if (note.effect.vibrato)
    {
        pass.out.controller (1, 93, S);
        pass.out.controller (1, 0, S + eb.L + eb.X - 2);
    }
    const auto& points = note.effect.bendPoints;
    if (note.effect.bend && ! points.empty())
        writeCurve (pass.out, points, S, eb.L + eb.X, [&points] (int q)
        {
            const auto [a, b] = around (points, q);
            // Geometric on 1 + value; values at or below -1 have no logarithm.
            const double va = std::clamp ((double) a->value, -0.99, 4.0);
            const double vb = std::clamp ((double) b->value, -0.99, 4.0);
            const double span = (double) (b->position - a->position);
            const double u = span > 0.0 ? std::clamp ((q - a->position) / span, 0.0, 1.0) : 0.0;
            // Halfway from 0 to 1 this gives the square root of 2 minus 1, about 0.414, so the
            // bend is 8192 + 847 and not the 1023 of a straight line.
            return std::exp (std::log1p (va) + u * (std::log1p (vb) - std::log1p (va))) - 1.0;
        });
}

double ZnTabPlayer::exportBeatEnd (ExportPass& pass, const ExportBeat& eb)
{
    const uint64_t r = ZnUtility::nextRandom();
    // w counts half ticks, so w = 20 moves the end by up to 10 ticks either way. Since E starts
    // the next beat, each shift carries on into all later beats.
    const double j = (double) ((int64_t) (r % (uint64_t) (2 * pass.w + 1)) - pass.w) * 0.5;
    double E = pass.S + eb.L + j;
    if (pass.first)
        E -= 1.0;
    pass.first = false;
    return E;
}

// Ends the notes that stop with this beat. A tie's origin is left open and its last tied note
// writes the note-off, so a tied pair counts up once and down once.
void ZnTabPlayer::exportNoteOffs (ExportPass& pass, const ExportBeat& eb, double E)
{
    for (const auto& note : eb.notes)
    {
        if (note.tieOrigin || skipsNote (pass, eb, note) || note.string < 1 || note.string > numStrings
            || (note.effect.deadNote && (eb.slaps || eb.pops)))
            continue;
        const int pitch = exportPitch (pass, eb, note);
        const int channel = exportChannel (pass, note.string);
        if (note.effect.letRing)
        {
            // Frees the string's slot before it is filled again. The open count stays up until
            // flushHeld ends the note.
            pass.flushHeld (note.string, E - 2);
            pass.held[(size_t) note.string] = { true, pitch, channel };
            continue;
        }
        const bool legato = note.effect.hammer
                         || (note.effect.slide && (note.effect.slideType == 0 || note.effect.slideType == 1));
        // Legato notes overlap the next beat by 20 ticks; the others stop 2 ticks before it.
        pass.out.note (false, channel, pitch, 80, legato ? E + 20 : E - 2);
        --pass.open[(size_t) channel][(size_t) juce::jlimit (0, 127, pitch)];
    }
}

// Let-ring notes do not cross the bar line. After a stroke the pedal is lifted 60 ticks before it
// is pressed again, and that press has to happen here, since exportPedal writes none when the
// previous beat had a stroke.
void ZnTabPlayer::exportMeasureEnd (ExportPass& pass, const ExportBeat& eb, double E)
{
    for (int s = 1; s <= numStrings; ++s)
        pass.flushHeld (s, E - 2);
    if (eb.stroke)
    {
        pass.out.controller (64, 1, E - 61);
        if (hasStroke (eb.next))
            pass.out.controller (64, 127, E - 1);
    }
}

// Adds one note-off for each note-on still counted, all at the end of the last beat. Counts of
// zero or less write nothing.
void ZnTabPlayer::exportEnd (ExportPass& pass)
{
    // Notes still open at the end (let ring, tied forward into nothing) end here.
    for (int s = 1; s <= numStrings; ++s)
        pass.flushHeld (s, pass.S - 2);
    for (int ch = 1; ch <= 16; ++ch)
        for (int key = 0; key < 128; ++key)
            for (int k = 0; k < pass.open[(size_t) ch][(size_t) key]; ++k)
                pass.out.note (false, ch, key, 80, pass.S);
}

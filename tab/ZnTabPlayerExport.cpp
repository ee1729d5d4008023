#include "tab/ZnTabPlayer.h"

#include "engine/ZnMidiFileSave.h"
#include "foundation/ZnUtility.h"
#include "parameters/ZnParameterListV1.h"
#include "foundation/LocalAppInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The tab MIDI export (message thread): the selected track, measures in
// order (repeats not followed), voice 0 only, 480 ticks per quarter note.

namespace
{
struct Held
{
    bool active = false;
    int pitch = 0;
    int channel = 1;
};

class ExportWriter
{
public:
    explicit ExportWriter (juce::MidiMessageSequence& target) : sequence (target) {}

    void note (bool on, int channel, int key, int velocity, double time)
    {
        const auto k = juce::jlimit (0, 127, key);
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

bool isTiedBeat (const ZnTabBeat& beat)
{
    for (const auto& n : beat.voices[0].notes)
        if (n.tied)
            return true;
    return false;
}

bool hasStroke (const ZnTabBeat* beat) { return beat != nullptr && beat->effect.strokeDirection != 0; }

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
    const int last = std::clamp (points.back().position, 0, 1200);
    for (int q = 0; q < last; q += 8)
    {
        const double v = valueAt (q);
        const int bend = std::isfinite (v) ? (int) (v * 2047.0) : 0;
        out.pitchBend (8192 + bend, start + span * q / 1200.0);
    }
    out.pitchBend (8192, start + span);
}

// The surrounding points of q: the last point at or before q and the next.
std::pair<const ZnTabBendPoint*, const ZnTabBendPoint*> around (const std::vector<ZnTabBendPoint>& points, int q)
{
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
    if (target.getParentDirectory() != folder || target.isDirectory())
        return {};

    // A failed write leaves an earlier export untouched and returns no path.
    if (! ZnMidiFileSave::write (events, exportTicksPerQuarter, target))
        return {};
    return target.getFullPathName();
}

bool ZnTabPlayer::buildExportTrack (juce::MidiMessageSequence& events)
{
    events.clear();
    if (song == nullptr || track == nullptr || track->measures.empty())
        return false;

    ExportWriter out (events);
    const bool byChannel = exportByChannel != nullptr && *exportByChannel;
    const float proportion = param (pVelProp) / 100.0f;
    const auto h = (int64_t) std::max (0, (int) param (pVelHum));
    const auto w = (int64_t) std::max (0, (int) param (pSwing));
    const int capoValue = track->capo;

    auto humanise = [&] (int velocity)
    {
        const int b = dynamicVelocity (velocity);
        const uint64_t r = ZnUtility::nextRandom();
        return (int) ((int64_t) (r % (uint64_t) (2 * h + 1)) - h) + (int) (proportion * (float) b);
    };
    auto channelOf = [&] (int string)
    {
        if (! byChannel)
            return 1;
        const int index = 4 - string;
        const int ch = exportChannels != nullptr && index >= 0 && index < 4 ? (int) exportChannels[index]
                                                                             : string - 1;
        return std::clamp (ch, 0, 15) + 1;
    };
    auto tuningOf = [&] (int string)
    {
        return string >= 1 && string <= (int) track->strings.size() ? track->strings[(size_t) string - 1].value : 0;
    };

    double S = 1.0;
    bool first = true;
    int c = -1;
    bool pending = false;
    bool pedalUsed = false;
    std::array<Held, numStrings + 1> held {};   // by string number 1..4
    const ZnTabBeat* previous = nullptr;
    std::array<std::array<int, 128>, 17> open {}; // tab note-ons without their off, by channel and key

    auto flushHeld = [&] (int string, double time)
    {
        auto& hn = held[(size_t) string];
        if (! hn.active)
            return;
        out.note (false, hn.channel, hn.pitch, 80, time);
        --open[(size_t) hn.channel][(size_t) hn.pitch];
        hn.active = false;
    };

    const int nMeasures = (int) track->measures.size();
    for (int m = 0; m < nMeasures; ++m)
    {
        const auto& beats = track->measures[(size_t) m].beats;
        for (int bi = 0; bi < (int) beats.size(); ++bi)
        {
            const auto& beat = beats[(size_t) bi];
            const auto& notes = beat.voices[0].notes;
            const double L = lengthTicks (beat);
            const ZnTabBeat* next = nextBeatInTrack (m, bi);
            const double X = next != nullptr && isTiedBeat (*next) ? lengthTicks (*next) : 0.0;
            const bool stroke = hasStroke (&beat);
            const bool tiedBeat = isTiedBeat (beat);
            const bool slaps = beat.effect.slapping;
            const bool pops = beat.effect.popping;
            const bool naturalHarmonic = beat.hasHarmonic && beat.harmonicType == 0;

            auto pitchOf = [&] (const ZnTabNote& note)
            {
                if (! naturalHarmonic)
                    return note.fret + tuningOf (note.string) + capoValue + 12;
                const int open = note.string >= 1 && note.string <= 4 ? openStringNotes[4 - note.string] : 0;
                const int interval = ZnBassTables::harmonicInterval (note.fret);
                return open + interval;
            };
            auto skippedHarmonic = [&] (const ZnTabNote& note)
            {
                const int p = pitchOf (note);
                return naturalHarmonic && (p < 52 || p > 79);
            };

            if (notes.empty())
            {
                // 1. A rest.
                for (int s = 1; s <= numStrings; ++s)
                    flushHeld (s, S - 2);
                if (first || hasStroke (previous))
                    out.controller (64, 1, S - 1);
            }
            else
            {
                // 2. Pedal.
                if (stroke)
                {
                    if (first || ! hasStroke (previous))
                        out.controller (64, 127, S - 1);
                    pedalUsed = true;
                }
                else if (first)
                {
                    out.controller (64, 1, S - 1);
                }
                else if (pedalUsed && ! tiedBeat && previous != nullptr
                         && (hasStroke (previous) || isTiedBeat (*previous) || isRest (*previous)))
                {
                    out.controller (64, 1, S - 1);
                }

                // 3. Effect sound of a dead-note beat.
                if (beat.hasDeadNote)
                {
                    const int n = notes.front().string;
                    int sound = -1;
                    if (slaps)
                        sound = beat.hasGhostNote ? 91 : n == 1 ? 89 : n == 2 ? 90 : n == 3 ? 92 : n == 4 ? 93 : -1;
                    else if (pops)
                        sound = beat.hasGhostNote ? 91 : 93 + n;
                    if (sound >= 89 && sound <= 97)
                    {
                        const int v = std::clamp (humanise (beat.deadNoteVelocity), 1, 127);
                        out.note (true, 1, sound, v, S);
                        out.note (false, 1, sound, 80, S + L - 2);
                    }
                }

                // 4. Articulation key switch.
                if (! tiedBeat)
                {
                    const int slide = beat.hasSlide ? beat.slideType : 6;
                    int k = 24;
                    if (slide == 4 || slide == 5)
                        k = 27;
                    else if (naturalHarmonic)
                        k = 25;
                    else if (beat.hasPalmMute)
                        k = 26;
                    else if (slide == 0 || slide == 1)
                        k = 28;
                    else if (beat.hasHammer)
                        k = 29;
                    else if (slaps)
                        k = 31;
                    const bool legato = k == 28 || k == 29;
                    const bool wasLegato = c == 28 || c == 29;
                    if (legato && wasLegato)
                    {
                        out.note (true, 1, k, 30, S - 1 + L);
                        out.note (false, 1, k, 30, S + 59 + L);
                    }
                    if (k != c || pending)
                    {
                        pending = true;
                        if (! wasLegato && ! (stroke && legato))
                        {
                            out.note (true, 1, k, 30, S - 1);
                            out.note (false, 1, k, 30, S + 59);
                            pending = false;
                        }
                    }
                    c = k;
                }

                // 5. Slide out.
                if (beat.hasSlide && (beat.slideType == 2 || beat.slideType == 3))
                {
                    out.note (true, 1, 27, 30, S + L / 2);
                    out.note (false, 1, 27, 30, S + L / 2 + 60);
                }

                // 6. Tremolo bar, linear between its points.
                const auto& bar = beat.effect.tremoloBarPoints;
                if (beat.effect.hasTremoloBar && ! bar.empty())
                    writeCurve (out, bar, S, L + X, [&bar] (int q)
                    {
                        const auto [a, b] = around (bar, q);
                        const float span = (float) (b->position - a->position);
                        const float u = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) (q - a->position) / span) : 0.0f;
                        const float v = (float) a->value + ((float) b->value - (float) a->value) * u;
                        return (double) juce::jlimit (-4.0f, 4.0f, v);
                    });

                // 7. Beat vibrato.
                if (beat.effect.vibrato)
                {
                    out.controller (1, 127, S);
                    out.controller (1, 0, S + L + X - 2);
                }

                // 8. Notes, in ascending string order (reversed for a down stroke).
                std::array<const ZnTabNote*, 16> order {};
                int count = 0;
                for (const auto& note : notes)
                    if (count < (int) order.size())
                        order[(size_t) count++] = &note;
                std::stable_sort (order.begin(), order.begin() + count,
                                  [] (const ZnTabNote* a, const ZnTabNote* b) { return a->string < b->string; });
                if (beat.effect.strokeDirection == 2)
                    std::reverse (order.begin(), order.begin() + count);
                for (int i = 0; i < count; ++i)
                {
                    const auto& note = *order[(size_t) i];
                    if (note.tied || (note.effect.deadNote && (slaps || pops)) || skippedHarmonic (note)
                        || note.string < 1 || note.string > numStrings)
                        continue;
                    const double d = stroke && beat.effect.strokeValue > 0
                                       ? i * song->tempo * (1920.0 / count / beat.effect.strokeValue) / 120.0
                                       : 0.0;
                    int v = std::clamp (humanise (note.velocity), 1, 126);
                    if (note.effect.accentuated || note.effect.heavyAccentuated)
                        v = 126;
                    if (note.effect.deadNote)
                        v /= 2;
                    if (note.effect.harmonic && note.effect.harmonicType != 0)
                        v = 127;
                    if (pops)
                        v = 127;

                    flushHeld (note.string, S - 2);
                    const int pitch = pitchOf (note);
                    const int channel = channelOf (note.string);
                    if (byChannel)
                    {
                        out.note (true, channel, pitch, v, S + d);
                    }
                    else
                    {
                        const int key = exportNoteBase - note.string + 1;
                        out.note (true, 1, key, 30, S - 1 + 2 * i + d);
                        out.note (false, 1, key, 30, S + 59 + d);
                        out.note (true, 1, pitch, v, S + 2 * i + d);
                    }
                    ++open[(size_t) channel][(size_t) juce::jlimit (0, 127, pitch)];

                    if (note.effect.vibrato)
                    {
                        out.controller (1, 93, S);
                        out.controller (1, 0, S + L + X - 2);
                    }
                    const auto& points = note.effect.bendPoints;
                    if (note.effect.bend && ! points.empty())
                        writeCurve (out, points, S, L + X, [&points] (int q)
                        {
                            const auto [a, b] = around (points, q);
                            // Geometric on 1 + value; values at or below -1 have no logarithm.
                            const double va = std::clamp ((double) a->value, -0.99, 4.0);
                            const double vb = std::clamp ((double) b->value, -0.99, 4.0);
                            const double span = (double) (b->position - a->position);
                            const double u = span > 0.0 ? std::clamp ((q - a->position) / span, 0.0, 1.0) : 0.0;
                            return std::exp (std::log1p (va) + u * (std::log1p (vb) - std::log1p (va))) - 1.0;
                        });
                }
            }

            // 9. Beat end with swing.
            const uint64_t r = ZnUtility::nextRandom();
            const double j = (double) ((int64_t) (r % (uint64_t) (2 * w + 1)) - w) * 0.5;
            double E = S + L + j;
            if (first)
                E -= 1.0;
            first = false;

            // 10. Note-offs.
            for (const auto& note : notes)
            {
                if (note.tieOrigin || skippedHarmonic (note) || note.string < 1 || note.string > numStrings
                    || (note.effect.deadNote && (slaps || pops)))
                    continue;
                const int pitch = pitchOf (note);
                const int channel = channelOf (note.string);
                if (note.effect.letRing)
                {
                    flushHeld (note.string, E - 2);
                    held[(size_t) note.string] = { true, pitch, channel };
                    continue;
                }
                const bool legato = note.effect.hammer
                                 || (note.effect.slide && (note.effect.slideType == 0 || note.effect.slideType == 1));
                out.note (false, channel, pitch, 80, legato ? E + 20 : E - 2);
                --open[(size_t) channel][(size_t) juce::jlimit (0, 127, pitch)];
            }

            // 11. End of the measure.
            if (bi == (int) beats.size() - 1)
            {
                for (int s = 1; s <= numStrings; ++s)
                    flushHeld (s, E - 2);
                if (stroke)
                {
                    out.controller (64, 1, E - 61);
                    if (hasStroke (next))
                        out.controller (64, 127, E - 1);
                }
            }
            previous = &beat;
            S = E;
        }
    }

    // Notes still open at the end (let ring, tied forward into nothing) end here.
    for (int s = 1; s <= numStrings; ++s)
        flushHeld (s, S - 2);
    for (int ch = 1; ch <= 16; ++ch)
        for (int key = 0; key < 128; ++key)
            for (int k = 0; k < open[(size_t) ch][(size_t) key]; ++k)
                out.note (false, ch, key, 80, S);

    events.updateMatchedPairs();
    return events.getNumEvents() > 0;
}

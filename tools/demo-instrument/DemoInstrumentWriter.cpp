#include "DemoInstrumentWriter.h"

#include "engine/ZnPackedWavFile.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const stringNames[4] { "E", "A", "D", "G" };
constexpr int openNotes[4] { 40, 45, 50, 55 };
constexpr int highestFret = 22;
constexpr uint64_t maxCompactFileBytes = 8ull * 1024 * 1024;
// Frames of a sustained recording (about 0.46 s): the pluck's decay, then a
// steady tail of whole periods where the loop lies. The plug-in plays its
// groups with a sustain level of its own (0 dB by default), so the fall of a
// held note there is the recording's: at least 24 dB before the loop. Longer
// than a streamed sample's head, so a held note also plays frames read from
// disk.
constexpr int sustainFrames = 20480;
// Frames of a harmonic's recording (about 0.33 s), decaying as far.
constexpr int harmonicFrames = 14336;
// A loop spans the whole periods that fit into at most this many frames at
// the end of a recording (and at most its last quarter).
constexpr int longestLoopFrames = 2048;

// Levels of the recordings (PluckSynth::Request::level): a noise's peak, a
// note's RMS over its first 0.35 s, so that neighbouring notes sound about as
// loud whatever their crest. With the default state a note's main and DI
// voices add up in phase; with the group gains and the effects these levels
// keep the renders of `make demo` below -2 dBFS.
constexpr double noisePeak = 0.55, noteLevel = 0.084;
// A plucked note (sustained or accented) is levelled where the plug-in plays
// it from with its default start time: over the 0.1 s from 35 ms into its
// recording, the part that tells how hard it was struck. Within 0.1 dB the
// same for every note and round robin.
constexpr double pluckedLevel = 0.08;
constexpr int pluckedLevelFrom = 1544, pluckedLevelLength = 4410;
// The soft layer's level against the loud layer's. The plug-in's velocity gain
// runs on in proportion across the layers' boundary (63 | 64), so the layers
// join there: 64 sounds as loud as 63 or a little louder, never softer, also
// after the rack's equaliser, which takes more of the brighter loud layer's
// upper partials (1.1 dB).
constexpr double softLayerGain = 0.88;

// A group sustain level below -97 dB is silence.
constexpr double silentSustainDb = -99.0;

/** Time constant in seconds of the fall of a held note of a looped group
    once its recording has decayed: about 6.7 dB a second for a plucked
    note, slower for the ringing harmonics. */
double heldDecaySeconds (PluckSynth::Kind kind)
{
    return kind == PluckSynth::Kind::harmonic ? 2.0 : 1.3;
}

std::vector<int> range (int first, int last)
{
    std::vector<int> notes;
    for (int n = first; n <= last; ++n)
        notes.push_back (n);
    return notes;
}

void appendLE (std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}

/** Writes data to target through a temporary file in the same folder. */
bool writeAtomically (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        auto out = temporary.getFile().createOutputStream();
        if (out == nullptr || ! out->write (data, size))
            return false;
        out->flush();
        if (out->getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

/** Compact sample files of one database, filled record by record. */
struct CompactFiles
{
    std::string dbName;
    uint64_t limit;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;

    std::pair<std::string, uint64_t> append (const std::vector<uint8_t>& record)
    {
        if (files.empty() || files.back().second.size() + record.size() > limit)
            files.push_back ({ dbName + "_" + std::to_string (files.size() + 1) + ".zcf", {} });
        auto& [name, bytes] = files.back();
        const uint64_t offset = bytes.size();
        bytes.insert (bytes.end(), record.begin(), record.end());
        return { name, offset };
    }
};

/** The notes of a group to write: all, or those in only (when it is not
    empty), or the group's first note when it covers none of them, so that
    every group keeps a recording. */
std::vector<int> notesToWrite (const std::vector<int>& notes, const std::vector<int>& only)
{
    if (only.empty())
        return notes;
    std::vector<int> kept;
    for (int n : notes)
        if (std::find (only.begin(), only.end(), n) != only.end())
            kept.push_back (n);
    if (kept.empty() && ! notes.empty())
        kept.push_back (notes.front());
    return kept;
}
} // namespace

DemoInstrumentWriter::DemoInstrumentWriter (Options o) : options (std::move (o)) {}

double DemoInstrumentWriter::frequencyOfNote (int note)
{
    return 440.0 * std::pow (2.0, (note - 81) / 12.0);
}

DemoInstrumentWriter::SustainLoop DemoInstrumentWriter::sustainLoop (int frames, double frequency)
{
    // The loop ends on the last frame and starts no earlier than three
    // quarters in (after the pluck has decayed) nor longestLoopFrames before
    // the end, unless a period needs more,
    // and never so early that its crossfade would read the fade-in. It spans
    // as many whole periods as fit, and the recording is tuned so that they
    // are whole: the loop repeats the waveform without a seam and the note
    // keeps its pitch (a loop of any other length would sound at the loop's
    // own rate).
    constexpr double rate = PluckSynth::sampleRate;
    SustainLoop loop;
    loop.end = frames - 1;
    const double period = rate / frequency;
    int earliest = std::max ({ frames * 3 / 4, frames - 1 - longestLoopFrames, PluckSynth::earliestLoopStart });
    if (loop.end - earliest < period)
        earliest = PluckSynth::earliestLoopStart;
    const int periods = (int) std::floor ((loop.end - earliest) / period);
    if (periods < 1)
    {
        // Too short for one period: keep the note untuned, loop the tail.
        loop.start = earliest;
        loop.frequency = frequency;
        return loop;
    }
    const int length = (int) std::lround (periods * period);
    loop.start = (int) loop.end - length;
    loop.frequency = periods * rate / length;
    return loop;
}

std::vector<std::string> DemoInstrumentWriter::databaseNames() const
{
    std::vector<std::string> names { options.product };
    for (int i = 1; i <= options.complements; ++i)
        names.push_back (options.product + "Vaz" + std::to_string (i));
    return names;
}

std::vector<DemoGroupPlan> DemoInstrumentWriter::mainPlan (bool small)
{
    using K = PluckSynth::Kind;
    std::vector<DemoGroupPlan> plan;
    if (small)
    {
        plan.push_back ({ 79, "Sustain E", K::sustain, range (40, 42), 2, 3, true, 2400, 2, 2 });
        plan.push_back ({ 24, "Harmonic E", K::harmonic, range (52, 53), 1, 2, true, 1200, 1, 3 });
        plan.push_back ({ 28, "Palm Mute Loud E", K::mutedLoud, range (40, 42), 1, 1, false, 800, 1, 2 });
        plan.push_back ({ 13, "Fret Release", K::releaseNoise, { 0 }, 1, 1, false, 600, 2, 3 });
        return plan;
    }

    for (int s = 0; s < 4; ++s)
    {
        const std::string sn = stringNames[s];
        const auto notes = range (openNotes[s], openNotes[s] + highestFret);
        plan.push_back ({ 79 - s, "Sustain " + sn, K::sustain, notes, 2, 2, true, sustainFrames, 2, 2 });
        plan.push_back ({ 36 - s, "Accent " + sn, K::accent, notes, 1, 1, true, sustainFrames, 1, 2 });
        plan.push_back ({ 24 - s, "Harmonic " + sn, K::harmonic, range (openNotes[s] + 10, openNotes[s] + 33), 1, 1, true, harmonicFrames, 1, 3 });
        plan.push_back ({ 28 - s, "Palm Mute Loud " + sn, K::mutedLoud, notes, 1, 2, false, 2048, 1, 2 });
        plan.push_back ({ 8 - s, "Palm Mute Soft " + sn, K::mutedSoft, notes, 1, 1, false, 2048, 1, 2 });
        // A legato note sounds as long as its key is held: recorded as long
        // as a sustained note and looped, with one layer, cycle and channel.
        plan.push_back ({ 20 - s, "Hammer-On " + sn, K::hammer, notes, 1, 1, true, sustainFrames, 1, 2 });
        plan.push_back ({ 32 - s, "Pull-Off " + sn, K::hammer, notes, 1, 1, true, sustainFrames, 1, 2 });
        plan.push_back ({ 75 - s, "Legato Slide Up " + sn, K::slideUp, notes, 1, 1, true, sustainFrames, 1, 2 });
        plan.push_back ({ 49 - s, "Legato Slide Down " + sn, K::slideDown, notes, 1, 1, true, sustainFrames, 1, 2 });
        plan.push_back ({ 57 - s, "Slide In " + sn, K::slideIn, notes, 1, 1, false, 2048, 1, 2 });
        plan.push_back ({ 71 - s, "Slide Out " + sn, K::slideOut, notes, 1, 1, false, 2048, 1, 2 });
        plan.push_back ({ 12 - s, "Fret Noise " + sn, K::fretNoise, notes, 1, 1, false, 2048, 1, 2 });
        plan.push_back ({ 43 - s, "Finger Release " + sn, K::releaseNoise, notes, 1, 1, false, 2048, 1, 2 });
        plan.push_back ({ 3 - s, "Buzz " + sn, K::buzz, notes, 1, 1, false, 2048, 1, 2 });
        plan.push_back ({ 65 - s, "String Slap " + sn, K::scrape, { 0 }, 1, 2, false, 2048, 1, 2 });
        if (s < 2)
        {
            plan.push_back ({ 59 - s, "Slap " + sn, K::slap, notes, 1, 1, false, 2048, 1, 2 });
            plan.push_back ({ 67 - s, "Pop Mute " + sn, K::pop, { 0 }, 1, 2, false, 2048, 1, 2 });
        }
        else
            plan.push_back ({ 41 - s, "Slap Mute " + sn, K::knock, { 0 }, 1, 2, false, 2048, 1, 2 });
    }
    const auto low = range (35, 39);
    plan.push_back ({ 80, "Sustain Low", K::sustain, low, 2, 2, true, sustainFrames, 2, 2 });
    plan.push_back ({ 37, "Accent Low", K::accent, low, 1, 1, true, sustainFrames, 1, 2 });
    plan.push_back ({ 4, "Buzz Low", K::buzz, low, 1, 1, false, 2048, 1, 2 });
    plan.push_back ({ 13, "Fret Release", K::releaseNoise, { 0 }, 1, 2, false, 2048, 1, 2 });
    const std::pair<int, const char*> effects[] {
        { 14, "Hit Rim" }, { 15, "Hit Top(mute)" }, { 16, "Hit Top(open)" }, { 44, "Scratch 1" },
        { 45, "Scratch 2" }, { 51, "FX Slide 1" }, { 50, "FX Slide 2" }, { 53, "FX Slide 3" },
        { 52, "FX Slide 4" }, { 60, "Slap Left" }, { 61, "Slap Right" }
    };
    for (auto [id, name] : effects)
        plan.push_back ({ id, name, id >= 50 && id <= 53 ? K::scrape : K::knock, { 0 }, 1, 1, false, 4096, 2, 2 });
    return plan;
}

std::vector<DemoGroupPlan> DemoInstrumentWriter::complementPlan (bool small)
{
    using K = PluckSynth::Kind;
    std::vector<DemoGroupPlan> plan;
    if (small)
    {
        plan.push_back ({ 79, "Sustain E", K::sustain, range (40, 42), 2, 3, true, 2400, 1, 2 });
        return plan;
    }
    for (int s = 0; s < 4; ++s)
    {
        const std::string sn = stringNames[s];
        const auto notes = range (openNotes[s], openNotes[s] + highestFret);
        plan.push_back ({ 79 - s, "Sustain " + sn, K::sustain, notes, 2, 2, true, sustainFrames, 1, 2 });
        plan.push_back ({ 36 - s, "Accent " + sn, K::accent, notes, 1, 1, true, sustainFrames, 1, 2 });
        plan.push_back ({ 28 - s, "Palm Mute Loud " + sn, K::mutedLoud, notes, 1, 2, false, 2048, 1, 2 });
    }
    plan.push_back ({ 80, "Sustain Low", K::sustain, range (35, 39), 2, 2, true, sustainFrames, 1, 2 });
    plan.push_back ({ 37, "Accent Low", K::accent, range (35, 39), 1, 1, true, sustainFrames, 1, 2 });
    return plan;
}

juce::String DemoInstrumentWriter::write (const juce::File& folder)
{
    written.clear();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return "cannot create folder " + folder.getFullPathName();
    if (auto error = writeDatabase (folder, options.product, mainPlan (options.small), false); error.isNotEmpty())
        return error;
    auto complementGroups = complementPlan (options.small);
    complementGroups.insert (complementGroups.end(), options.extraComplementGroups.begin(),
                             options.extraComplementGroups.end());
    for (int i = 1; i <= options.complements; ++i)
        if (auto error = writeDatabase (folder, options.product + "Vaz" + std::to_string (i), complementGroups, true);
            error.isNotEmpty())
            return error;
    return {};
}

juce::String DemoInstrumentWriter::writeDatabase (const juce::File& folder, const std::string& dbName,
                                                  const std::vector<DemoGroupPlan>& plan, bool complement)
{
    CompactFiles files { dbName, options.small ? 24 * 1024 : maxCompactFileBytes, {} };

    juce::XmlElement root ("DBConfigs");
    root.setAttribute ("DBName", juce::String (dbName));
    auto* compact = root.createNewChildElement ("CompactConfigs");
    auto* groupSection = root.createNewChildElement ("GroupConfigs");
    auto* cycleSection = root.createNewChildElement ("CycleConfigs");
    auto* sampleSection = root.createNewChildElement ("SampleConfigs");

    int sampleId = 1;
    for (auto group : plan)
    {
        group.notes = notesToWrite (group.notes, options.onlyNotes);
        auto* g = groupSection->createNewChildElement ("Group");
        g->setAttribute ("GroupID", group.groupId);
        g->setAttribute ("Name", juce::String (group.name));
        g->setAttribute ("Attack", 0.001);
        // A looped (held) note keeps falling after its recording has decayed:
        // the group's envelope takes it toward silence (no sustain level).
        g->setAttribute ("Decay", group.loop ? heldDecaySeconds (group.kind) : 0.5);
        g->setAttribute ("Sustain", group.loop ? silentSustainDb : 0.0);
        g->setAttribute ("Release", group.loop ? 0.3 : 0.1);

        for (int note : group.notes)
            for (int layer = 0; layer < group.layers; ++layer)
            {
                const int cycleGroupId = note * 10 + layer;
                const int velTop = group.layers == 1 ? 127 : (layer == 0 ? 127 : 63);
                const int velBottom = group.layers == 1 ? 0 : (layer == 0 ? 64 : 0);
                auto* c = cycleSection->createNewChildElement ("Cycle");
                c->setAttribute ("CycleGroupID", cycleGroupId);
                c->setAttribute ("OwnerGroupID", group.groupId);
                c->setAttribute ("NoteRangeL", note);
                c->setAttribute ("NoteRangeR", note);
                c->setAttribute ("VelBottom", velBottom);
                c->setAttribute ("VelTop", velTop);
                c->setAttribute ("VelLayer", layer);

                for (int cycle = 0; cycle < group.cycles; ++cycle)
                {
                    // A complement's recording is the DI take of the main
                    // recording at the same coordinates: one pluck, one seed.
                    // The layers of a cycle are one pluck too, struck softer
                    // or harder (darker or brighter), so that a note sounds
                    // the same across the velocity boundary but for its
                    // colour.
                    uint64_t seed = PluckSynth::mix (options.seed, (uint64_t) group.groupId);
                    seed = PluckSynth::mix (seed, (uint64_t) note * 16);
                    seed = PluckSynth::mix (seed, (uint64_t) cycle * 2);

                    PluckSynth::Request request;
                    request.kind = group.kind;
                    request.take = complement ? PluckSynth::Take::directInput : PluckSynth::Take::microphones;
                    request.frequency = frequencyOfNote (note == 0 ? 40 : note);
                    const auto loop = group.loop ? sustainLoop (group.frames, request.frequency) : SustainLoop {};
                    if (group.loop)
                    {
                        request.frequency = loop.frequency;
                        request.loopStart = loop.start;
                    }
                    const bool plucked = group.kind == PluckSynth::Kind::sustain || group.kind == PluckSynth::Kind::accent;
                    request.level = PluckSynth::isNoise (group.kind) ? noisePeak : (plucked ? pluckedLevel : noteLevel);
                    if (layer > 0)
                        request.level *= softLayerGain;
                    // (A test fixture's recording shorter than that is
                    // levelled over all of it, as any other note.)
                    if (plucked && group.frames >= pluckedLevelFrom + pluckedLevelLength)
                    {
                        request.levelFrom = pluckedLevelFrom;
                        request.levelLength = pluckedLevelLength;
                    }
                    request.brightness = layer == 0 ? 1.2 : 0.6;
                    request.numFrames = group.frames;
                    request.numChannels = group.channels;
                    request.seed = seed;
                    const auto frames = PluckSynth::render (request);

                    // Every third recording keeps a short lead-in before its frame 0.
                    const uint64_t cueOffset = (sampleId % 3 == 0) ? 32 : 0;
                    const uint64_t totalFrames = cueOffset + (uint64_t) group.frames;
                    const int full = group.bytesPerSample == 2 ? 32767 : 8388607;

                    std::vector<uint8_t> record (ZnPackedWavFile::signature.begin(), ZnPackedWavFile::signature.end());
                    record.push_back ((uint8_t) group.channels);
                    record.push_back ((uint8_t) group.bytesPerSample);
                    appendLE (record, totalFrames, 8);
                    record.insert (record.end(), { 'b', 'o', 'o', 'm' });

                    DemoSampleRecord info;
                    for (uint64_t i = 0; i < totalFrames * (uint64_t) group.channels; ++i)
                    {
                        const bool lead = i < cueOffset * (uint64_t) group.channels;
                        const double x = lead ? 0.0 : frames[(size_t) (i - cueOffset * (uint64_t) group.channels)];
                        const auto value = (int32_t) std::lround (std::clamp (x, -1.0, 1.0) * full);
                        appendLE (record, (uint64_t) (uint32_t) value, group.bytesPerSample);
                        if (options.keepPcm && ! lead)
                            info.pcm.push_back (value);
                    }
                    const auto [fileName, offset] = files.append (record);

                    info.dbName = dbName;
                    info.groupName = group.name;
                    info.fileName = fileName;
                    info.groupId = group.groupId;
                    info.sampleId = sampleId;
                    info.rootNote = note;
                    info.velLayer = layer;
                    info.cycle = cycle;
                    info.offset = offset;
                    info.channels = group.channels;
                    info.bytesPerSample = group.bytesPerSample;
                    info.cueOffset = cueOffset;
                    info.numFrames = (uint64_t) group.frames;
                    info.looped = group.loop;
                    info.loopStart = loop.start;
                    info.loopEnd = loop.end;

                    auto* s = sampleSection->createNewChildElement ("Sample");
                    s->setAttribute ("SampleID", sampleId);
                    s->setAttribute ("GroupName", juce::String (group.name));
                    s->setAttribute ("RootNote", note);
                    s->setAttribute ("NoteRangeLeft", note);
                    s->setAttribute ("NoteRangeRight", note);
                    s->setAttribute ("VelBottom", velBottom);
                    s->setAttribute ("VelTop", velTop);
                    s->setAttribute ("VelLayer", layer);
                    s->setAttribute ("Cycle", cycle + 1);
                    s->setAttribute ("StartSamplePos", 0);
                    s->setAttribute ("EndSamplePos", 0);
                    s->setAttribute ("UseLoop", group.loop ? 1 : 0);
                    s->setAttribute ("LoopStartPos", (int) info.loopStart);
                    s->setAttribute ("LoopEndPos", (int) info.loopEnd);
                    s->setAttribute ("CueStartPos", 0);
                    s->setAttribute ("Tune", 0);
                    s->setAttribute ("Gain", 1.0);
                    s->setAttribute ("UseCue", cueOffset > 0 ? 1 : 0);
                    s->setAttribute ("CueOffset", (int) cueOffset);
                    s->setAttribute ("CueNumFrames", group.frames);
                    s->setAttribute ("CycleGroupID", cycleGroupId);
                    s->setAttribute ("IsDounblingEnabled", 0);
                    s->setAttribute ("IsTuningEnabled", group.kind == PluckSynth::Kind::sustain || group.kind == PluckSynth::Kind::harmonic ? 1 : 0);
                    s->setAttribute ("CompactFileName", juce::String (fileName));
                    s->setAttribute ("Offset", juce::String ((juce::int64) offset));
                    written.push_back (std::move (info));
                    ++sampleId;
                }
            }
    }

    for (size_t k = 0; k < files.files.size(); ++k)
    {
        const auto& [name, bytes] = files.files[k];
        compact->setAttribute ("CompactFileName" + juce::String ((int) k + 1), juce::String (name));
        if (! writeAtomically (folder.getChildFile (name), bytes.data(), bytes.size()))
            return "cannot write " + folder.getChildFile (name).getFullPathName();
    }

    const auto text = root.toString().toStdString();
    const auto encoded = juce::MemoryBlock (text.data(), text.size()).toBase64Encoding().toStdString();
    const auto target = folder.getChildFile (juce::String (dbName) + "_DBConfig.cf");
    if (! writeAtomically (target, encoded.data(), encoded.size()))
        return "cannot write " + target.getFullPathName();
    return {};
}

/*
 * Turns the edited riff into a MIDI track and saves it as a .mid file. buildExportTrack walks the
 * riff step by step, adding effect notes first, then bends, vibrato and slide-out switches, then
 * the articulation key switch, and finally the string notes, plain ones ahead of legato ones. The
 * clock's offsets and the last key switch carry over from one step to the next, so steps must be
 * handled in rising order. generateFileIn has the whole track in memory before it touches the
 * disk, and reports every failure as an empty path.
 */
#include "riffbox/ZnRiffbox.h"

#include "engine/ZnMidiFileSave.h"
#include "foundation/ZnUtility.h"
#include "foundation/LocalAppInfo.h"
#include "riffbox/ZnRiffTiming.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
constexpr int wheelCentre = 8192;
// Four of these above the centre give 8192 + 8188 = 16380, still within the 14-bit limit of 16383;
// a step of 2048 would overshoot it by one.
constexpr int wheelStepsPerQuarter = 2047;   // one bend value (a quarter of the upward range)
// Bends are sampled this many times whatever the note's length, so a 480-tick note is sampled
// every 0.4 ticks; bendMinTicks then thins out the events.
constexpr int bendPointsPerNote = 1200;
constexpr int bendMinTicks = 10;             // at least this far apart when the value changes
constexpr int keySwitchLength = 60;

juce::MidiMessage at (juce::MidiMessage message, double time)
{
    message.setTimeStamp (time);
    return message;
}

// Note numbers wrap into 0 to 127 (130 becomes 2), while velocities are clamped. The sequence
// inserts by time stamp, so callers may add events out of time order.
void addNoteEvent (juce::MidiMessageSequence& track, int channel, int note, int velocity, double onTime,
                   double offTime, int offVelocity)
{
    track.addEvent (at (juce::MidiMessage::noteOn (channel, note & 127, (juce::uint8) juce::jlimit (0, 127, velocity)),
                        onTime));
    track.addEvent (at (juce::MidiMessage::noteOff (channel, note & 127, (juce::uint8) juce::jlimit (0, 127, offVelocity)),
                        offTime));
}

/** Per-step times of the export grid: note offset l(s) and release offset
    Z(s) in riff ticks, as the player's swing would place them. */
struct ExportClock
{
    int ticksPerStep;
    int swing;
    int noteOffset = 0;
    int releaseOffset = 0;

    // Takes a value from -swing to swing and halves it towards zero: with swing 10, a remainder of
    // 3 gives (3 - 10) / 2 = -3. A swing of 0 gives 0 but still consumes one random number.
    int draw() const
    {
        const auto z = ZnUtility::nextRandom();
        return (int (z % uint64_t (2 * swing + 1)) - swing) / 2;
    }

    /** Note time of step s: T(0) = 1, T(1) = W + l - 1, T(s) = sW + l. */
    double noteTime (int s) const
    {
        // The first step ignores the offset and starts at 1, which leaves tick 0 free for the key
        // switch that goes one tick ahead of it.
        if (s == 0)
            return 1.0;
        if (s == 1)
            return ticksPerStep + noteOffset - 1.0;
        return double (s) * ticksPerStep + noteOffset;
    }
};
} // namespace

//==============================================================================
std::pair<bool, ZnRiffNote> ZnRiffbox::findNote (const ZnRiff& riff, int step, int list)
{
    if (const auto* notes = riff.listForLane (list))
        for (const auto& note : *notes)
            if (note.begin <= step && step <= note.end)
                return { true, note };
    return { false, ZnRiffNote() };
}

//==============================================================================
void ZnRiffbox::exportNoteMidi (juce::MidiMessageSequence& track, ZnRiffNote& note, int string, double keySwitchTime,
                                double noteOnTime, double spread, double offOffset, bool)
{
    const auto* riff = editedRiff;
    const int ticks = riff != nullptr ? ZnRiffTiming::ticksPerStep (riff->timeSignature, riff->quantize) : 120;
    const int totalStepsOfRiff = riff != nullptr
                                   ? ZnRiffTiming::stepsPerMeasure (riff->timeSignature)
                                         * juce::jlimit (0, ZnRiff::maxMeasures, (int) riff->measures)
                                   : 0;
    const bool stringForce = midiExportMode.load() != 0;
    const bool harmonic = getArticulationAcronym (note.articulation).contains ("NH");

    if (stringForce && exportStringNotes.load() && ! harmonic)
    {
        // The highest string index maps to exportBaseNote itself and each lower string to one note
        // below: with six strings, string 0 gives exportBaseNote - 5.
        const int forceNote = (string + 1 + exportBaseNote - numStrings) & 127;
        addNoteEvent (track, 1, forceNote, exportKeySwitchVelocity, keySwitchTime + spread,
                      keySwitchTime + spread + keySwitchLength, exportKeySwitchVelocity);
    }

    const int noteNumber = harmonic ? getHarmonicNote (string, note.fret, note.velocity)
                                    : note.fret + getOpenStringNote (string);

    int channel = 1;
    // Without string forcing the channel tells the strings apart. Stored channels count from 0,
    // hence the + 1, and the string is clamped before it is used as an index.
    if (! stringForce && stringChannels != nullptr)
        channel = juce::jlimit (1, 16, stringChannels[juce::jlimit (0, numStrings - 1, string)].load() + 1);

    const bool humanising = isPlaying() || exportHumanise.load();
    const int velocity = humanising ? humanisedVelocity (note.velocity) : juce::jlimit (0, 127, (int) note.velocity);
    const bool legatoNote = note.legato == ZnRiffNote::legatoSlide || note.legato == ZnRiffNote::hammerOnPullOff;
    // With string forcing each note must follow its own force note, so both are shifted by the
    // same spread: for a chord at T the order is force T - 1, note T, force T + 1, note T + 2.
    // Plain notes without forcing start together.
    const double onTime = stringForce || legatoNote ? noteOnTime + spread : noteOnTime;

    // The note's end boundary; a note reaching past the riff ends with it.
    const int endBoundary = juce::jmin ((int) note.end + 1, totalStepsOfRiff);
    double offTime;
    // Shortening applies only to notes without any legato setting. At 120 ticks per step, a note
    // on steps 4 to 7 has its boundary at step 8: duration 50 ends it at 120 * (4 + 4 * 0.5) =
    // 720, full length at 958, and legato at 970, overlapping whatever starts on step 8. The
    // offset is added on top.
    if (note.duration <= 99 && note.legato == ZnRiffNote::noLegato)
        offTime = ticks * (note.begin + (endBoundary - note.begin) * note.duration / 100.0) + offOffset;
    else if (legatoNote)
        offTime = double (endBoundary) * ticks + 10 + offOffset;
    else
        offTime = double (endBoundary) * ticks - 2 + offOffset;

    addNoteEvent (track, channel, noteNumber, velocity, onTime, offTime, note.offVelocity);
}

//==============================================================================
bool ZnRiffbox::buildExportTrack (juce::MidiMessageSequence& track)
{
    track.clear();
    if (editedRiff == nullptr)
        return false;

    ZnRiff& riff = *editedRiff;
    const int ticks = ZnRiffTiming::ticksPerStep (riff.timeSignature, riff.quantize);
    const int totalStepsOfRiff = ZnRiffTiming::stepsPerMeasure (riff.timeSignature)
                                 * juce::jlimit (0, ZnRiff::maxMeasures, (int) riff.measures);
    if (totalStepsOfRiff < 1)
        return false;

    const bool humanising = isPlaying() || exportHumanise.load();
    ExportClock clock { ticks, juce::jlimit (0, 100, swing.load()) };
    // Without exportHumanise this single draw serves every release in the track, and note starts
    // keep an offset of 0.
    clock.releaseOffset = clock.draw();   // drawn whatever the settings
    int lastKeySwitch = 0;

    for (int s = 0; s < totalStepsOfRiff; ++s)
    {
        const double noteTime = clock.noteTime (s);
        const double keySwitchTime = noteTime - 1.0;
        bool anyNoteBegan = false;

        for (const auto& note : riff.fxNotes)
        {
            if (note.begin != s)
                continue;
            // Set before the range check, so an effect note with an unusable sound index still
            // counts as a start and moves the humanised offsets on.
            anyNoteBegan = true;
            if (note.articulation < 0 || note.articulation > ZnRiffNote::maxFxSound)
                continue;
            const int velocity = humanising ? humanisedVelocity (note.velocity) : juce::jlimit (0, 127, (int) note.velocity);
            const double off = double (juce::jmin ((int) note.end + 1, totalStepsOfRiff)) * ticks - 1 + clock.releaseOffset;
            addNoteEvent (track, 1, getFxNote (note.articulation), velocity, keySwitchTime, off, note.velocity);
        }

        // These point into the riff's own lists, so the lists must not grow or shrink while a step
        // is being exported.
        std::vector<std::pair<ZnRiffNote*, int>> plain, legato;   // note, string list
        for (int list = 0; list < numStrings; ++list)
        {
            for (auto& note : riff.stringNotes[list])
            {
                if (note.begin != s)
                    continue;
                anyNoteBegan = true;
                const int length = note.lengthInSteps();

                if (note.legato == ZnRiffNote::slideOut)
                {
                    // expressionPos is a percentage of the note's length: a four-step note from
                    // step 4 with position 50 switches at step 6, tick 720 at 120 per step, plus
                    // the note offset.
                    const double on = (s + note.expressionPos * length * double (0.01f)) * ticks + clock.noteOffset;
                    addNoteEvent (track, 1, slideOutKeySwitch, note.velocity, on, on + keySwitchLength, note.velocity);
                }

                if (note.bendType != 0 && note.bendPointCount > 0)
                {
                    const int count = juce::jlimit (1, ZnRiffNote::maxBendPoints, (int) note.bendPointCount);
                    auto value = [&note] (int k) { return juce::jlimit (0, ZnRiffNote::maxBendValue, (int) note.bendPoints[(size_t) k].value); };
                    auto position = [&note] (int k) { return note.bendPoints[(size_t) k].position; };
                    int lastValue = 0;
                    double lastTime = 0.0;
                    bool first = true;
                    // Kept outside the sampling loop: when no pair of points encloses a sample,
                    // the previous wheel value stays in force.
                    int w = wheelCentre;
                    for (int i = 0; i < bendPointsPerNote; ++i)
                    {
                        const double x = i / double (bendPointsPerNote);
                        // The curve is flat before the first point and after the last one; only
                        // samples between them are interpolated.
                        if (x <= position (0))
                            w = value (0) * wheelStepsPerQuarter + wheelCentre;
                        else if (x >= position (count - 1))
                            w = value (count - 1) * wheelStepsPerQuarter + wheelCentre;
                        else
                            for (int k = 0; k + 1 < count; ++k)
                                if (position (k) <= x && x < position (k + 1))
                                {
                                    // The enclosing test is half open, so two points at the same
                                    // position never match and this divisor is above zero.
                                    const double t = (x - position (k)) / (position (k + 1) - position (k));
                                    // Interpolates the logarithm of the value, with 1 added so
                                    // that a value of 0 is allowed. Halfway from 0 to 3 this gives
                                    // about sqrt (1 * 4) - 1 = 1, not the 1.5 of a straight line.
                                    const double a = std::log (value (k) + 1.0);
                                    const double b = std::log (value (k + 1) + 1.0);
                                    w = int ((std::exp (a + (b - a) * t) - 1.0) * wheelStepsPerQuarter) + wheelCentre;
                                    break;
                                }
                        w = juce::jlimit (0, 16383, w);
                        const double time = double (int (x * length * ticks + noteTime));
                        // The first sample is written whatever its value, which sets the wheel at
                        // the note's start. A change that comes too soon does not update
                        // lastValue, so a later sample can still carry it.
                        if (first || (w != lastValue && time >= lastTime + bendMinTicks))
                        {
                            track.addEvent (at (juce::MidiMessage::pitchWheel (1, w), time));
                            first = false;
                            lastValue = w;
                            lastTime = time;
                        }
                    }
                    const double end = double (length) * ticks + noteTime - 1;
                    if (lastValue != wheelCentre && end != lastTime)
                        track.addEvent (at (juce::MidiMessage::pitchWheel (1, wheelCentre), end));
                }
                else
                {
                    // An unbent note centres the wheel at its start, so that a bend from an
                    // earlier note does not detune it.
                    track.addEvent (at (juce::MidiMessage::pitchWheel (1, wheelCentre), noteTime));
                }

                if (note.vibratoRange > 0)
                {
                    // Scales 0 to 100 onto the controller range and truncates: 50 gives 63. The
                    // matching zero comes one tick before the note's length runs out, so the
                    // vibrato does not run into the next note.
                    const int depth = int (juce::jlimit (0, 100, (int) note.vibratoRange) * 0.01f * 127);
                    track.addEvent (at (juce::MidiMessage::controllerEvent (1, 1, depth), noteTime));
                    track.addEvent (at (juce::MidiMessage::controllerEvent (1, 1, 0), double (length) * ticks + noteTime - 1));
                }

                (note.legato == ZnRiffNote::legatoSlide || note.legato == ZnRiffNote::hammerOnPullOff ? legato : plain).push_back ({ &note, list });
            }
        }

        // One note decides the articulation switch for the whole step: the plain note on the
        // lowest list index, or the first legato note when there is no plain one.
        const ZnRiffNote* leader = ! plain.empty() ? plain.front().first : ! legato.empty() ? legato.front().first : nullptr;
        if (leader != nullptr)
        {
            const int ks = getArticulationKeyswitch (leader->articulation, true, true);
            if (ks != -1 && ks != lastKeySwitch)
            {
                if (lastKeySwitch == hammerOnKeySwitch)
                    addNoteEvent (track, 1, ks, exportKeySwitchVelocity, noteTime + 20, noteTime + 80, exportKeySwitchVelocity);
                else if (lastKeySwitch != legatoSlideKeySwitch)
                {
                    // Step 0 has its key switch time at 0, so moving it a tick earlier, as on
                    // later steps, would give a negative time.
                    const double on = s == 0 ? keySwitchTime : keySwitchTime - 1;
                    const double off = s == 0 ? keySwitchTime + keySwitchLength : keySwitchTime + keySwitchLength - 1;
                    addNoteEvent (track, 1, ks, exportKeySwitchVelocity, on, off, exportKeySwitchVelocity);
                }
                lastKeySwitch = ks;
            }
        }

        for (size_t i = 0; i < plain.size(); ++i)
            exportNoteMidi (track, *plain[i].first, plain[i].second, keySwitchTime, noteTime, 2.0 * i,
                            clock.releaseOffset, false);

        if (! legato.empty())
        {
            // The legato switch waits until the plain notes have started, so it does not affect
            // them under string forcing. With two plain notes at T it falls on T + 3, and the
            // legato notes follow at T + 4 and T + 6.
            const double n = double (plain.size());
            const int ks = legato.front().first->legato == ZnRiffNote::hammerOnPullOff ? hammerOnKeySwitch : legatoSlideKeySwitch;
            addNoteEvent (track, 1, ks, exportKeySwitchVelocity, keySwitchTime + 2 * n,
                          keySwitchTime + keySwitchLength + 2 * n, exportKeySwitchVelocity);
            // Remembered like any other switch, so the next step compares its articulation with
            // the legato switch rather than with the one before it.
            lastKeySwitch = ks;
            for (size_t j = 0; j < legato.size(); ++j)
                exportNoteMidi (track, *legato[j].first, legato[j].second, keySwitchTime, noteTime, 2.0 * (n + j),
                                clock.releaseOffset, false);
        }

        if (anyNoteBegan && exportHumanise.load())
        {
            // The offset that moved this step's releases becomes the offset of the following
            // starts, so the gap between neighbours survives. With an offset of 3, a full note
            // ending at boundary 960 stops at 961 and the next starts at 963. Steps where nothing
            // begins leave both offsets alone.
            clock.noteOffset = clock.releaseOffset;
            clock.releaseOffset = clock.draw();
        }
    }

    if (track.getNumEvents() == 0)
        return false;

    // Added after the empty check, because it would otherwise make a riff without notes look
    // exportable. It sits one tick before the step that would follow the riff, so the track
    // reaches the riff's end even when the last steps are silent.
    track.addEvent (at (juce::MidiMessage::controllerEvent (1, 64, 1), clock.noteTime (totalStepsOfRiff) - 1));
    return true;
}

//==============================================================================
juce::String ZnRiffbox::generateFile()
{
    return generateFileIn (juce::File (LocalAppInfo::getInstance().getZnPath()));
}

juce::String ZnRiffbox::generateFileIn (const juce::File& makerFolder)
{
    if (editedRiff == nullptr)
        return {};

    juce::MidiMessageSequence track;
    if (! buildExportTrack (track))
        return {};

    // The riff name comes from files and host state: only a plain file name
    // inside the export folder is accepted.
    juce::String name = editedRiff->name;
    // Trailing asterisks are dropped, so "Solo*" and "Solo" share one target file.
    while (name.endsWithChar ('*'))
        name = name.dropLastCharacters (1);
    name = juce::File::createLegalFileName (name).trim();
    // These names would denote no file, or the folder itself or its parent.
    if (name.isEmpty() || name == "." || name == "..")
        name = "Riff";

    const auto folder = makerFolder.getChildFile (exportFolderName);
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return {};

    const auto target = folder.getChildFile (name + ".mid");
    // Confirms that the cleaned name still resolves directly inside the export folder, and refuses
    // a name already taken by a directory.
    if (target.getParentDirectory() != folder || target.isDirectory())
        return {};

    if (! writeExportFile (track, target))
        return {};
    return target.getFullPathName();
}

bool ZnRiffbox::writeExportFile (const juce::MidiMessageSequence& track, const juce::File& target) const
{
    // A failed write leaves an earlier export untouched.
    return ZnMidiFileSave::write (track, exportTicksPerQuarter, target);
}

// torvell-host's real-time mode and its timed host changes, through the
// built bundle: what is heard and from which block, in audio time only.
#include "TestSupport.h"
#include "e2e/HostDataRoot.h"
#include "tools/HostWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
/** How often the plug-in's message thread carries out parameter work left
    by the audio thread (its deferred-changes timer), in milliseconds. */
constexpr double drainIntervalMs = 10.0;

// Host ids as torvell-host --list-params names them.
constexpr const char* masterVolume = "51";
constexpr const char* rackOn = "1666";
constexpr const char* eqGain2 = "1790";   // a filter redesign: left to the message thread
constexpr const char* delayOn = "48663";

/** Peak of both channels over samples [from, to). */
float peak (const juce::AudioBuffer<float>& audio, int from, int to)
{
    from = std::clamp (from, 0, audio.getNumSamples());
    to = std::clamp (to, from, audio.getNumSamples());
    float p = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        p = std::max (p, audio.getMagnitude (c, from, to - from));
    return p;
}

float blockPeak (const juce::AudioBuffer<float>& audio, int block) { return peak (audio, block * blockSize, (block + 1) * blockSize); }

int sampleAt (double seconds) { return (int) std::lround (seconds * rate); }
int blockHolding (double seconds) { return sampleAt (seconds) / blockSize; }

/** A render of the built plug-in in its own data root; the WAV is read back
    and the JSON kept. */
struct Render
{
    bool ok = false;
    juce::var json;
    juce::AudioBuffer<float> audio;
    CommandResult result;
};

Render render (const HostDataRoot& root, const juce::String& name, const juce::StringArray& extra)
{
    Render r;
    const auto wav = root.file (name + ".wav");
    juce::StringArray args { "--rate", juce::String (rate), "--block", juce::String (blockSize), "--out", wav.getFullPathName() };
    args.addArray (extra);
    r.json = root.run (args, r.result);
    r.ok = r.result.exitCode == 0 && r.json.isObject() && (int) r.json["nan_or_inf"] == 0 && readHostWav (wav, r.audio);
    return r;
}
} // namespace

// A short bass line rendered in real time: the notes come out at their
// samples, the audio matches the offline render of the same line, and the
// JSON reports the mode and the late blocks.
TEST (HostRealtime, PlaysTheLineAtItsSamplesAsOfflineDoes)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    // The rack bypassed: its start-up work on the message thread would make
    // the two renders differ in their last bits.
    const juce::StringArray line { "--seconds", "1.5", "--set", juce::String (rackOn) + "=0", "--note", "0.1:40:110:0.3",
                                   "--note", "0.55:41:90:0.3", "--note", "1.0:42:100:0.3" };
    auto realtimeArgs = line;
    realtimeArgs.addArray ({ "--realtime", "--midi-out", root.file ("rt.mid").getFullPathName() });
    const auto live = render (root, "rt", realtimeArgs);
    ASSERT_TRUE (live.ok) << live.result.output;
    auto offlineArgs = line;
    offlineArgs.addArray ({ "--midi-out", root.file ("off.mid").getFullPathName() });
    const auto offline = render (root, "off", offlineArgs);
    ASSERT_TRUE (offline.ok) << offline.result.output;

    EXPECT_TRUE ((bool) live.json["realtime"]);
    EXPECT_FALSE ((bool) offline.json["realtime"]);
    for (const auto* json : { &live.json, &offline.json })
        EXPECT_GE ((int) (*json)["late_blocks"], 0);
    EXPECT_EQ ((int) live.json["midi_out_notes"], 3);

    // What was played and when: the plug-in's MIDI out holds the three notes
    // as offline, and the audio is the offline render's, block for block
    // (a note in another block would differ by the note itself).
    auto noteOns = [] (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        juce::MidiFile midi;
        std::vector<std::pair<int, double>> notes;
        if (! midi.readFrom (stream))
            return notes;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (auto* e : *midi.getTrack (t))
                if (e->message.isNoteOn())
                    notes.push_back ({ e->message.getNoteNumber(), e->message.getTimeStamp() });
        return notes;
    };
    const auto liveNotes = noteOns (root.file ("rt.mid"));
    ASSERT_EQ (liveNotes.size(), 3u);
    EXPECT_EQ (liveNotes, noteOns (root.file ("off.mid")));
    EXPECT_EQ (liveNotes[0].first, 40);
    EXPECT_EQ (liveNotes[2].first, 42);

    EXPECT_LT (peak (live.audio, 0, sampleAt (0.1)), 1.0e-6f) << "nothing sounds before the first note";
    ASSERT_EQ (live.audio.getNumSamples(), offline.audio.getNumSamples());
    EXPECT_GT (peak (live.audio, 0, live.audio.getNumSamples()), 0.1f);
    // Block by block the levels agree (the renders are not bit-equal: the
    // plug-in's message thread runs beside both); a note in another block
    // would put a level off by far more than this. A machine busy enough to
    // starve the streaming thread makes a real-time block quieter (a
    // dropout, as a host would hear it), never louder: a few such blocks are
    // allowed, a sound where the offline render has none never is.
    int sounding = 0, agreeing = 0;
    for (int b = 0; b < live.audio.getNumSamples() / blockSize; ++b)
    {
        const float off = blockPeak (offline.audio, b), on = blockPeak (live.audio, b);
        if (off > 1.0e-3f)
        {
            ++sounding;
            agreeing += std::abs (on / off - 1.0f) <= 0.5f ? 1 : 0;
            EXPECT_LT (on, 1.5f * off) << "block " << b;
        }
        else if (off < 1.0e-5f)
        {
            EXPECT_LT (on, 1.0e-3f) << "block " << b << " sounds where the offline render is silent";
        }
    }
    EXPECT_GE (agreeing, sounding - std::max (2, sounding / 10)) << agreeing << " of " << sounding << " sounding blocks agree";
}

// Automation in playback: a plain value (the master volume) is heard from
// the block that holds its time; a change whose work the plug-in leaves to
// its message thread (an equaliser band's gain) arrives with that block, is
// carried out within one drain interval and heard from the next block after
// it. Before that block both renders are the same.
TEST (HostRealtime, AutomationIsHeardFromItsBlockOrWithinOneDrainInterval)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    constexpr double at = 0.5;
    const juce::StringArray note { "--realtime", "--seconds", "1", "--note", "0.1:41:120:0.9" };

    struct Case
    {
        const char* name;
        juce::StringArray extra;   // the steady state of both renders
        juce::String change;       // ID=NORMALISED at `at`
        bool louder;
        bool deferred;             // carried out on the message thread
    };
    const Case cases[] {
        { "master volume", { "--set", juce::String (rackOn) + "=0" }, juce::String (masterVolume) + "=0", false, false },
        { "equaliser gain", {}, juce::String (eqGain2) + "=1", true, true },
    };
    // What a render pair shows against the case, empty when it holds.
    auto problems = [&] (const Case& c) -> std::string
    {
        auto plainArgs = note;
        plainArgs.addArray (c.extra);
        auto automatedArgs = plainArgs;
        automatedArgs.addArray ({ "--set-at", juce::String (at) + ":" + c.change });
        const auto plain = render (root, "plain", plainArgs);
        if (! plain.ok)
            return "plain render failed: " + plain.result.output.toStdString();
        const auto automated = render (root, "automated", automatedArgs);
        if (! automated.ok)
            return "automated render failed: " + automated.result.output.toStdString();

        // The ratio of the automated block's level to the plain one's, over
        // the block's second half: the plug-in smooths a plain value over
        // about 200 frames, so a change made before a block may still be
        // faint where the note's waveform peaks early in that block.
        auto ratio = [&] (int block)
        {
            const int from = block * blockSize + blockSize / 2, to = (block + 1) * blockSize;
            return peak (automated.audio, from, to) / std::max (peak (plain.audio, from, to), 1.0e-9f);
        };
        auto changed = [&] (int block) { return c.louder ? ratio (block) > 1.5f : ratio (block) < 0.7f; };

        // A dropout (a starved streaming thread on a busy machine) can make
        // a block of either real-time render quieter: two such blocks are
        // allowed in each stretch checked below.
        constexpr int allowedDropouts = 2;
        std::string found;
        const int holding = blockHolding (at);
        int unlike = 0;
        for (int b = blockHolding (0.15); b < holding; ++b)
            unlike += std::abs (ratio (b) - 1.0f) > 0.1f ? 1 : 0;
        if (unlike > allowedDropouts)
            found += std::to_string (unlike) + " blocks before the change differ; ";
        const int drainBlocks = (sampleAt (drainIntervalMs / 1000.0) + blockSize - 1) / blockSize;
        const int latest = c.deferred ? holding + 1 + drainBlocks : holding;
        int first = -1;
        for (int b = holding; b <= latest + 4 && first < 0; ++b)
            if (changed (b))
                first = b;
        if (first < holding || first > latest)
            found += "first changed block " + std::to_string (first) + ", block holding the time " + std::to_string (holding)
                     + ", latest allowed " + std::to_string (latest) + "; ";
        // And it stays changed.
        int unchanged = 0;
        for (int b = latest + 1; b < latest + 10; ++b)
            unchanged += changed (b) ? 0 : 1;
        if (unchanged > allowedDropouts)
            found += std::to_string (unchanged) + " blocks after the change are not changed; ";
        return found;
    };

    // A machine busy enough to starve the streaming thread for longer than
    // the allowance spoils one render pair, not every one: a pair is rendered
    // again up to twice. A change heard early or late fails each pair alike.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string all, last;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            last = problems (c);
            if (last.empty())
                break;
            all += "attempt " + std::to_string (attempt + 1) + ": " + last + "\n";
        }
        EXPECT_TRUE (last.empty()) << all;
    }
}

// The tempo-synced delay follows the transport's tempo: at 120 BPM its
// echoes come every half second after a note, at 60 BPM every second, from
// the start of an offline render as after a --tempo-at change, offline and
// in real time.
TEST (HostRealtime, TheDelayEchoesAtTheHostTempo)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);

    // An echo starts in [t, t + 0.1 s) when the level there is well above
    // the note's fading tail just before.
    auto echoAt = [] (const juce::AudioBuffer<float>& audio, double t)
    { return peak (audio, sampleAt (t), sampleAt (t + 0.1)) > 2.0f * peak (audio, sampleAt (t - 0.1), sampleAt (t)); };

    struct Case
    {
        const char* name;
        juce::StringArray tempo;
        bool realtime;
        double note;       // a short note at this time
        double spacing;    // the echo spacing expected after it
    };
    const Case cases[] {
        { "offline at 60 BPM", { "--tempo", "60" }, false, 0.1, 1.0 },
        { "offline at 120 BPM", { "--tempo", "120" }, false, 0.1, 0.5 },
        { "offline, 120 then 60 BPM", { "--tempo", "120", "--tempo-at", "0.8:60" }, false, 1.2, 1.0 },
        // In real time the delay re-times on the message thread within a
        // timer period (100 ms); the note comes well after.
        { "real time, 120 then 60 BPM", { "--tempo", "120", "--tempo-at", "0.8:60" }, true, 1.2, 1.0 },
        { "real time, 60 then 120 BPM", { "--tempo", "60", "--tempo-at", "0.8:120" }, true, 1.2, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray args { "--set", juce::String (delayOn) + "=1", "--seconds", juce::String (c.note + 1.3), "--note",
                                 juce::String (c.note) + ":41:120:0.1" };
        args.addArray (c.tempo);
        if (c.realtime)
            args.add ("--realtime");
        const auto r = render (root, "delay", args);
        ASSERT_TRUE (r.ok) << r.result.output;
        EXPECT_TRUE (echoAt (r.audio, c.note + c.spacing)) << "no echo after " << c.spacing << " s";
        if (c.spacing > 0.5)
        {
            EXPECT_FALSE (echoAt (r.audio, c.note + 0.5)) << "an echo at the old tempo's spacing";
        }
    }
}

// Bad timed changes end with a one-line error and a non-zero exit before
// anything is rendered.
TEST (HostRealtime, BadTimedChangesAreRefused)
{
    HostDataRoot root;
    ASSERT_TRUE (root.ok);
    const juce::StringArray cases[] {
        { "--set-at", "0.5:999999=0.5" },                 // no such parameter
        { "--seconds", "1", "--set-at", "1:51=0.5" },     // past the end
        { "--seconds", "1", "--tempo-at", "2:90" },       // past the end
        { "--set-at", "-1:51=0.5" },
        { "--tempo-at", "1:0" },
    };
    for (const auto& args : cases)
    {
        CommandResult result;
        root.run (args, result);
        EXPECT_NE (result.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (result.lastLine().startsWith ("torvell-host: error:")) << result.output;
    }
}

// tools/bench/summary.sh, the table make bench prints: which benchmark and
// field each figure is read from, how the tools are called, and n/a (never a
// failure) for a figure that cannot be had. Fake tools stand in for the host
// and fluidsynth; no time is checked.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
// Taken from the source tree, so the tests run the script itself and not an installed copy.
const juce::File summaryScript = juce::File (TORVELL_SOURCE_DIR).getChildFile ("tools/bench/summary.sh");

/** One benchmark result as Google Benchmark writes it to --benchmark_out. */
struct Entry
{
    // counter is the name of the JSON field that carries value, such as ns_per_voice_frame.
    std::string runName, counter;
    double value;
    std::string aggregate = {};   // empty: an iteration
};

// Builds a whole results file from the entries. An aggregate gets its kind appended to name but
// not to run_name: BM_StreamedVoices/128/manual_time_median still has the run name
// BM_StreamedVoices/128/manual_time. A reader therefore has to tell a median from an iteration by
// more than the run name.
std::string benchmarkJson (const std::vector<Entry>& entries)
{
    // The context holds nested lists and objects of its own, which the script has to get past
    // before it reaches the benchmarks.
    std::string json = "{\n  \"context\": {\n    \"date\": \"2026-12-14T10:00:00+00:00\",\n    \"num_cpus\": 8,\n"
                       "    \"caches\": [\n      {\n        \"type\": \"Data\",\n        \"level\": 1\n      }\n    ],\n"
                       "    \"library_build_type\": \"release\"\n  },\n  \"benchmarks\": [\n";
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const bool aggregate = ! e.aggregate.empty();
        // The counter is written with four decimals and an exponent, 12.5 as 12.5000e+00, so the
        // script has to understand exponents. The comma is left off after the last entry to keep
        // the JSON valid.
        json += "    {\n      \"name\": \"" + e.runName + (aggregate ? "_" + e.aggregate : "") + "\",\n"
                + "      \"family_index\": 0,\n      \"per_family_instance_index\": 0,\n"
                + "      \"run_name\": \"" + e.runName + "\",\n"
                + "      \"run_type\": \"" + (aggregate ? "aggregate" : "iteration") + "\",\n"
                + "      \"repetitions\": 3,\n      \"threads\": 1,\n"
                + (aggregate ? "      \"aggregate_name\": \"" + e.aggregate + "\",\n      \"aggregate_unit\": \"time\",\n" : "")
                + "      \"iterations\": 1000,\n      \"real_time\": 1.2e+05,\n      \"cpu_time\": 1.2e+05,\n"
                + "      \"time_unit\": \"ns\",\n"
                + "      \"" + e.counter + "\": " + juce::String (e.value, 4).toStdString() + "e+00\n"
                + "    }" + (i + 1 < entries.size() ? "," : "") + "\n";
    }
    return json + "  ]\n}\n";
}

/** The table's rows by figure: measured, goal, verdict (columns are two spaces apart or more). */
using Table = std::map<std::string, std::vector<std::string>>;

// Turns the printed table into a map. Only lines that open with a bracket, as in "(a) ...", are
// rows; headings and notes are passed over. If a figure were printed twice, the later row would
// replace the earlier one.
Table parseTable (const juce::String& output)
{
    Table table;
    // A single space stays inside a cell, so "<= 5 ns" remains one column.
    const std::regex gap ("\\s{2,}");
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        // Held in a variable because the token iterators point into it. Trimming the end keeps
        // trailing padding from counting as a column gap.
        const auto text = line.trimEnd().toStdString();
        if (text.rfind ("(", 0) != 0)
            continue;
        // Index -1 asks for the text between the gaps, not for the gaps themselves.
        std::vector<std::string> columns (std::sregex_token_iterator (text.begin(), text.end(), gap, -1), {});
        // A row printed without a verdict has three columns; the fourth is filled with an empty
        // string, which is why expected rows end in "".
        columns.resize (4);
        table[columns[0]] = { columns[1], columns[2], columns[3] };
    }
    return table;
}

// Runs the script with toolDir at the front of the PATH and returns the parsed table. The raw text
// goes to output for use in failure messages.
Table runSummary (const juce::StringArray& extra, const juce::File& toolDir, juce::String& output)
{
    // The fakes come first on the PATH, ahead of any installed fluidsynth.
    juce::StringArray args { "env", "PATH=" + toolDir.getFullPathName() + ":" + juce::String (std::getenv ("PATH")), "bash",
                             summaryScript.getFullPathName() };
    args.addArray (extra);
    const auto result = runCommand (args);
    output = result.output;
    // Checked on every run, so a case with a missing or failing tool must still end with exit code
    // 0.
    EXPECT_EQ (result.exitCode, 0) << output;
    return parseTable (output);
}

// Writes an executable bash script. The explicit "\n" matters: JUCE would otherwise write "\r\n",
// and the carriage return would become part of the interpreter name on the first line.
juce::File writeScript (const juce::File& file, const juce::String& body)
{
    file.replaceWithText ("#!/usr/bin/env bash\n" + body, false, false, "\n");
    file.setExecutePermission (true);
    return file;
}

// These two are only the beginnings of row labels, and the tests add the rest. The constants below
// are whole labels. All serve as map keys, so they must match the script's wording to the letter.
const std::string streamed = "(a) streamed voices at 48 kHz: ", rack = "(b) effects rack, ";
const std::string firstSound = "(c) createInstance to end of first sounding block";
const std::string process = "(c) torvell-host process, 0.1 s of audio (median of 3)";
const std::string torvellRender = "(d) 60 s four-voice file: torvell-host (median of 3)";
const std::string fluidRender = "(d) 60 s four-voice file: fluidsynth (median of 3)";
const std::string ratio = "(d) render time ratio torvell-host / fluidsynth";
} // namespace

// Each case writes a results file, runs the script on it and compares the (a) and (b) rows. Rows a
// case does not list must read n/a, which shows that a figure was not borrowed from a similarly
// named benchmark.
TEST (BenchSummary, ReadsEachBenchmarkFigureFromItsOwnRun)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        Table expected;   // rows checked; every other benchmark row must be n/a
    };
    // In the first case the equaliser entry has a different counter, so its row stays n/a. In the
    // second the median aggregate 5.5 is over the goal of 5, although the median of the three
    // iterations, 5.2, and the mean, 6.0, are also there to be picked by mistake. In the third,
    // 30, 10 and 20 give 20, and the even count 2 and 4 gives the midpoint 3. Suffixes such as
    // /manual_time and /min_time:0.500 must not hide a benchmark.
    const std::vector<Case> cases {
        { "one run each; neighbours by name and prefix are not confused",
          { { "BM_StreamedVoices/1", "ns_per_voice_frame", 12.5 },
            { "BM_StreamedVoices/16", "ns_per_voice_frame", 8.25 },
            { "BM_StreamedVoices/128", "ns_per_voice_frame", 4.0 },
            { "BM_StreamedVoices/1280", "ns_per_voice_frame", 99.0 },
            { "BM_StreamedVoicesMono/128", "ns_per_voice_frame", 98.0 },
            { "BM_EffectsRack/default", "ms_per_audio_second", 31.0 },
            { "BM_EffectsRack/default_x", "ms_per_audio_second", 97.0 },
            { "BM_EffectsRack/equaliser", "other_counter", 96.0 } },
          { { streamed + "1, per voice-frame", { "12.50 ns", "-", "" } },
            { streamed + "16, per voice-frame", { "8.25 ns", "-", "" } },
            { streamed + "128, per voice-frame", { "4.00 ns", "<= 5 ns", "met" } },
            { rack + "default settings, per second of audio", { "31.00 ms", "-", "" } } } },
        { "repetitions: the median aggregate, not the mean nor an iteration",
          { { "BM_StreamedVoices/128/manual_time", "ns_per_voice_frame", 4.0 },
            { "BM_StreamedVoices/128/manual_time", "ns_per_voice_frame", 9.0 },
            { "BM_StreamedVoices/128/manual_time", "ns_per_voice_frame", 5.2 },
            { "BM_StreamedVoices/128/manual_time", "ns_per_voice_frame", 6.0, "mean" },
            { "BM_StreamedVoices/128/manual_time", "ns_per_voice_frame", 5.5, "median" },
            { "BM_StreamedVoices/128/manual_time", "ns_per_voice_frame", 2.0, "stddev" } },
          { { streamed + "128, per voice-frame", { "5.50 ns", "<= 5 ns", "not met" } } } },
        { "repetitions without aggregates: the median of the runs",
          { { "BM_EffectsRack/reverb/min_time:0.500", "ms_per_audio_second", 30.0 },
            { "BM_EffectsRack/reverb/min_time:0.500", "ms_per_audio_second", 10.0 },
            { "BM_EffectsRack/reverb/min_time:0.500", "ms_per_audio_second", 20.0 },
            { "BM_EffectsRack/delay", "ms_per_audio_second", 2.0 },
            { "BM_EffectsRack/delay", "ms_per_audio_second", 4.0 } },
          { { rack + "reverb alone, per second of audio", { "20.00 ms", "-", "" } },
            { rack + "delay alone, per second of audio", { "3.00 ms", "-", "" } } } },
    };

    ScopedTempDir temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto json = temp.get().getChildFile ("bench.json");
        // Every case overwrites the same file, so nothing carries over from the one before.
        json.replaceWithText (benchmarkJson (c.entries), false, false, "\n");
        juce::String output;
        const auto table = runSummary ({ "--bench-json", json.getFullPathName() }, temp.get(), output);
        for (const auto& [figure, row] : table)
        {
            const auto wanted = c.expected.find (figure);
            if (wanted != c.expected.end())
            {
                EXPECT_EQ (row, wanted->second) << figure << "\n" << output;
            }
            else if (figure[1] == 'a' || figure[1] == 'b')
            {
                // The character after the bracket is the section letter. Sections (c) and (d) time
                // real tools, and no host is passed here, so those rows are left alone.
                EXPECT_EQ (row[0], "n/a") << figure << "\n" << output;
            }
        }
        // The loop above only sees rows that were printed; this one catches an expected row that
        // is missing.
        for (const auto& [figure, row] : c.expected)
            EXPECT_EQ (table.count (figure), 1u) << figure << "\n" << output;
    }
}

// The fake tools compare their arguments with the exact calls wanted and exit with an error on any
// other. A wrong call by the script therefore shows up as n/a in a row where a time is expected.
TEST (BenchSummary, TimesTheHostAndFluidsynthAsTheyAreCalledAndNeverFails)
{
    ScopedTempDir temp;
    const auto tools = temp.get().getChildFile ("tools");
    tools.createDirectory();
    const auto root = temp.get().getChildFile ("root");
    root.createDirectory();
    const auto bundle = temp.get().getChildFile ("Fake.vst3");
    bundle.createDirectory();
    const auto midi = temp.get().getChildFile ("line.mid");
    // A few bytes are enough, since the fakes check only the paths and never open the files.
    midi.replaceWithText ("MThd");
    const auto soundFont = temp.get().getChildFile ("fake.sf2");
    soundFont.replaceWithText ("RIFF");

    // Fakes that answer only when called with the arguments make bench's figures need.
    const juce::String prologue = "[ \"$1\" = " + bundle.getFullPathName().quoted() + " ] && [ \"$2 $3\" = \"--data-root "
                                  + root.getFullPathName() + "\" ] || exit 3\nshift 3\n";
    // The prologue has shifted away the bundle and data root, so "$*" is what remains. FIELD is a
    // placeholder that hostWith fills in. If the arguments differ, control falls through to the
    // render check that follows.
    const auto startRun = "[ \"$*\" = \"--note 0:40:100:0.1 --seconds 0.1\" ] && { echo '{\"loaded\": true, FIELD\"late_blocks\": 0}'; exit 0; }\n";
    // Eight arguments are compared and the ninth, the output path, is left to the script. Anything
    // else ends in exit 4.
    const auto renderRun = "[ \"$1 $2 $3 $4 $5 $6 $7 $8\" = \"--midi " + midi.getFullPathName()
                           + " --tempo 120 --play --seconds 60 --out\" ] && [ $# = 9 ] && { echo '{\"loaded\": true}'; exit 0; }\nexit 4\n";
    // Joins the three parts into one host script; field is either a complete JSON member with its
    // trailing comma or empty, so the answer is valid JSON both ways.
    const auto hostWith = [&] (const juce::String& name, const juce::String& field)
    { return writeScript (temp.get().getChildFile (name), prologue + juce::String (startRun).replace ("FIELD", field) + renderRun); };
    const auto host = hostWith ("host", "\"first_sound_ms\": 42.5, ");
    const auto hostWithoutField = hostWith ("host-old", "");
    // Fails before looking at its arguments, so both the start run and the render run fail.
    const auto failingHost = writeScript (temp.get().getChildFile ("host-broken"), "echo 'cannot load' >&2\nexit 1\n");
    // Must bear this exact name, because the script finds it through the PATH. The fourth
    // argument, the output file, is not compared, but the total of eight is.
    writeScript (tools.getChildFile ("fluidsynth"),
                 "[ \"$1 $2 $3\" = \"-ni -q -F\" ] && [ \"$5 $6 $7 $8\" = \"-r 48000 " + soundFont.getFullPathName() + " "
                     + midi.getFullPathName() + "\" ] && [ $# = 8 ] && exit 0\nexit 5\n");

    struct Case
    {
        const char* what;
        juce::File host;
        juce::String soundFont;
        Table expected;   // measured "*" stands for any time in the unit that follows
    };
    // The first sound is reported by the fake, so 42.5 against 150 has a certain verdict; measured
    // times do not, and get "*". Without the field only the first-sound row is lost, as the
    // process is still timed. Without a SoundFont or a working host the ratio lacks one of its two
    // times and becomes n/a. Rows a case leaves out are not checked, such as fluidsynth's own time
    // with the failing host.
    const std::vector<Case> cases {
        { "everything at hand", host, soundFont.getFullPathName(),
          { { firstSound, { "42.5 ms", "<= 150 ms", "met" } },
            { process, { "* s", "<= 0.3 s", "*" } },
            { torvellRender, { "* s", "-", "" } },
            { fluidRender, { "* s", "-", "" } },
            { ratio, { "*", "<= 0.5", "*" } } } },
        { "a host that does not report the field", hostWithoutField, soundFont.getFullPathName(),
          { { firstSound, { "n/a", "<= 150 ms", "n/a" } }, { process, { "* s", "<= 0.3 s", "*" } } } },
        { "no SoundFont", host, temp.get().getChildFile ("missing.sf2").getFullPathName(),
          { { torvellRender, { "* s", "-", "" } }, { fluidRender, { "n/a", "-", "" } }, { ratio, { "n/a", "<= 0.5", "n/a" } } } },
        { "a host that fails", failingHost, soundFont.getFullPathName(),
          { { firstSound, { "n/a", "<= 150 ms", "n/a" } },
            { process, { "n/a", "<= 0.3 s", "n/a" } },
            { torvellRender, { "n/a", "-", "" } },
            { ratio, { "n/a", "<= 0.5", "n/a" } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String output;
        // none.json is never created, so each case also covers a run without benchmark results.
        const auto table = runSummary ({ "--bench-json", temp.get().getChildFile ("none.json").getFullPathName(), "--host",
                                         c.host.getFullPathName(), "--bundle", bundle.getFullPathName(), "--data-root",
                                         root.getFullPathName(), "--midi", midi.getFullPathName(), "--runs", "3",
                                         "--soundfont", c.soundFont },
                                       tools, output);
        for (const auto& [figure, expected] : c.expected)
        {
            // An ASSERT, because at() on the next line would throw for a missing row.
            ASSERT_EQ (table.count (figure), 1u) << figure << "\n" << output;
            const auto& row = table.at (figure);
            for (size_t i = 0; i < expected.size(); ++i)
            {
                const auto& want = expected[i];
                // Stands for a bare number, as in the ratio, or for either verdict. It does not
                // accept n/a, so the figure must really have been measured.
                if (want == "*")
                {
                    EXPECT_TRUE (row[i] == "met" || row[i] == "not met" || std::regex_match (row[i], std::regex ("[0-9.]+")))
                        << figure << ": " << row[i];
                }
                else if (want.rfind ("* ", 0) == 0)
                {
                    // substr (2) drops the star and the space and leaves the unit: "* s" accepts
                    // "0.02 s" but neither "0.02 ms" nor n/a.
                    EXPECT_TRUE (std::regex_match (row[i], std::regex ("[0-9.]+ " + want.substr (2)))) << figure << ": " << row[i];
                }
                else
                {
                    EXPECT_EQ (row[i], want) << figure << "\n" << output;
                }
            }
        }
    }
}

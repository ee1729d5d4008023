#pragma once

#include "TestSupport.h"
#include "foundation/ZnProperty.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>

/** Which demo instrument a HostDataRoot holds: the small one (sustain samples
    on notes 40 to 42) or the full one. */
enum class DemoInstrument
{
    small,
    full
};

/** A data root of its own for runs of the built plug-in in torvell-host: the
    installed layout, the demo instrument with one complement database in the
    instrument folder, and the settings "NumComs" 1, "HasCmInst" 0 and
    "midiOut" true. A test may change a setting with set() before it runs the
    host. The folder is deleted with the object; `ok` says whether the layout
    and the instrument were written. Test thread only. */
class HostDataRoot
{
public:
    /** runCommand's own limit for one host run, in milliseconds. */
    static constexpr int defaultTimeoutMs = 120000;

    /** Lays out the root with the given instrument, holding only the
        recordings of onlyNotes when that is not empty (see
        DemoInstrumentWriter::Options); each run() may take up to timeoutMs
        milliseconds. */
    explicit HostDataRoot (DemoInstrument instrument = DemoInstrument::small, int timeoutMs = defaultTimeoutMs,
                           std::vector<int> onlyNotes = {})
        : runTimeoutMs (timeoutMs)
    {
        ok = TestDataRoot::install (dir.get());
        DemoInstrumentWriter::Options options;
        options.small = instrument == DemoInstrument::small;
        options.complements = 1;
        options.onlyNotes = std::move (onlyNotes);
        DemoInstrumentWriter writer (options);
        ok = ok && writer.write (instrumentFolder()).isEmpty();
        set ("NumComs", "1");
        set ("HasCmInst", "0");
        set ("midiOut", "true");
    }

    /** The maker folder inside the root. */
    juce::File maker() const { return dir.get().getChildFile ("Olvar Sound"); }
    /** Where the demo instrument's databases are. */
    juce::File instrumentFolder() const { return maker().getChildFile ("QEL/Instrument"); }
    /** A file of that name directly inside the root (for a test's own outputs). */
    juce::File file (const juce::String& name) const { return dir.get().getChildFile (name); }

    /** Writes one key of the product's "info" settings. */
    void set (const juce::String& key, const juce::String& value)
    {
        ZnProperty::setKeyIn (maker().getFullPathName(), "info", "QEL", key, value);
    }

    /** Runs torvell-host on the built bundle with this data root and the extra
        arguments; result holds the exit code and output, and the return value
        is the JSON of the last line (void when it is none). When the
        environment names a program in TORVELL_TEST_HOST_WRAPPER, that program
        runs with the host's command line after it (the harness's own test
        runs the rows with a host that dies). */
    juce::var run (const juce::StringArray& extra, CommandResult& result) const
    {
        juce::StringArray args { TORVELL_HOST_PATH, TORVELL_VST3_PATH, "--data-root", dir.path() };
        if (const char* wrapper = std::getenv ("TORVELL_TEST_HOST_WRAPPER"); wrapper != nullptr && *wrapper != 0)
            args.insert (0, wrapper);
        args.addArray (extra);
        result = runCommand (args, runTimeoutMs);
        return juce::JSON::parse (result.lastLine());
    }

    /** The plug-in's state as the host saves it after a short run with this
        root (a chunk to edit with HostStateChunk.h); empty when the run or the
        file failed, and result then says why. */
    juce::MemoryBlock savedState (CommandResult& result) const
    {
        const auto stateFile = file ("saved-state.bin");
        run ({ "--seconds", "0.1", "--state-out", stateFile.getFullPathName() }, result);
        juce::MemoryBlock state;
        if (result.exitCode != 0 || ! stateFile.loadFileAsData (state))
            return {};
        return state;
    }

    /** The host's parameter ids by name, as --list-params prints them; empty when the run
        failed, and result then says why. */
    std::map<juce::String, juce::String> hostParameterIds (CommandResult& result) const
    {
        std::map<juce::String, juce::String> ids;
        run ({ "--seconds", "0.1", "--list-params" }, result);
        for (const auto& line : juce::StringArray::fromLines (result.output))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            if (fields.size() >= 2)
                ids[fields[1]] = fields[0];
        }
        return ids;
    }

    ScopedTempDir dir;
    bool ok = false;

private:
    int runTimeoutMs;
};

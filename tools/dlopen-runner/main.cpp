// torvell-dlopen-runner: loads, plays and unloads the plug-in's shared object
// several times in one process and checks that nothing of it stays behind.
#include "ModuleCycle.h"
#include "ProcessSnapshot.h"
#include "RunnerOptions.h"
#include "RunnerScreen.h"
#include "tools/common/TorvellX11.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
    // Makes text fit between JSON quotes: a"b becomes a\"b, and control characters, line breaks
    // included, are dropped. The cast to unsigned char matters where char is signed, as the bytes
    // of UTF-8 text would otherwise be negative and be dropped too.
    std::string jsonEscape (const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            if ((unsigned char) c < 0x20)
                continue;
            out += c;
        }
        return out;
    }
}

// Exits with 2 when the run cannot start (bad arguments, no shared object, no display), 1 when a
// cycle failed, and 0 for help or when all cycles passed.
int main (int argc, char** argv)
{
    RunnerOptions options;
    std::string error;
    if (! options.parse (argc, argv, error))
    {
        std::fprintf (stderr, "torvell-dlopen-runner: %s\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs (RunnerOptions::usage(), stdout);
        return 0;
    }
    if (ProcessSnapshot::canonical (options.sharedObjectPath()).empty())
    {
        std::fprintf (stderr, "torvell-dlopen-runner: shared object not found: %s\n", options.sharedObjectPath().c_str());
        return 2;
    }
    // The object is loaded into this process and shares its environment, so the variable has to be
    // set before the first cycle; the 1 replaces a value already there.
    if (! options.dataRoot.empty())
        ::setenv ("TORVELL_DATA_ROOT", options.dataRoot.c_str(), 1);

    // Lives outside the loop, so the cycles share one connection; it stays null without --editor.
    std::unique_ptr<RunnerScreen> screen;
    if (options.editor)
    {
        torvellInitX11();
        screen = RunnerScreen::open (error);
        if (screen == nullptr)
        {
            std::fprintf (stderr, "torvell-dlopen-runner: %s\n", error.c_str());
            return 2;
        }
    }

    bool allOk = true;
    std::string cycles;
    float peak = 0.0f;
    int midiOut = 0;
    for (int i = 0; i < options.cycles; ++i)
    {
        // Made anew on each pass, so one cycle's object is destroyed before the next one starts.
        ModuleCycle cycle (options, screen.get());
        const auto r = cycle.run();
        std::string left;
        // Builds the inside of a JSON array, such as "a","b", and stays empty when no thread is
        // left.
        for (const auto& name : r.threadsLeft)
            left += (left.empty() ? "\"" : ",\"") + jsonEscape (name) + "\"";
        std::printf ("cycle %d: %s; threads %d before, %d while playing, %d after; %s; peak %.4f; midi out %d\n",
                     i + 1, r.ok ? "ok" : r.error.c_str(), r.threadsBefore, r.threadsWhilePlaying, r.threadsAfter,
                     r.stillMapped ? "still mapped" : "unmapped", (double) r.peak, r.midiOutEvents);
        // Keeps this cycle's line from being lost in the buffer if the plug-in crashes the process
        // in a later one.
        std::fflush (stdout);
        cycles += std::string (cycles.empty() ? "" : ",")
                + "{\"ok\":" + (r.ok ? "true" : "false")
                + ",\"error\":\"" + jsonEscape (r.error) + "\""
                + ",\"unmapped\":" + (r.stillMapped ? "false" : "true")
                + ",\"threads_before\":" + std::to_string (r.threadsBefore)
                + ",\"threads_playing\":" + std::to_string (r.threadsWhilePlaying)
                + ",\"threads_after\":" + std::to_string (r.threadsAfter)
                + ",\"threads_left\":[" + left + "]"
                + ",\"host_refs_left\":" + std::to_string (r.hostReferencesLeft)
                + ",\"run_loop_left\":" + std::to_string (r.runLoopLeft)
                + ",\"finite\":" + (r.finite ? "true" : "false") + "}";
        // One failed cycle fails the run for good, while peak keeps the loudest cycle and midiOut
        // adds them up.
        allOk = allOk && r.ok;
        peak = std::max (peak, r.peak);
        midiOut += r.midiOutEvents;
        // A cycle that failed but did unmap the object does not stop the run, as the next one
        // still loads afresh.
        if (! r.ok && r.stillMapped)
            break;   // the next dlopen would reuse the old object and prove nothing
    }
    // Printed after an early break as well; the array then holds just the cycles that ran.
    std::printf ("{\"ok\":%s,\"peak\":%.6f,\"midi_out_events\":%d,\"cycles\":[%s]}\n",
                 allOk ? "true" : "false", (double) peak, midiOut, cycles.c_str());
    return allOk ? 0 : 1;
}

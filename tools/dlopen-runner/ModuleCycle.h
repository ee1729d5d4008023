#pragma once

#include "RunnerOptions.h"

class RunnerScreen;

#include <string>
#include <vector>

/** One load, play and unload of the plug-in's shared object in this
    process: dlopen, ModuleEntry, GetPluginFactory, the audio component and
    its processor set up and run for some blocks with notes, everything
    released, ModuleExit, dlclose; then the checks that the object left the
    process map and that every thread it started is gone. With a screen, the
    editor also opens in a window, the settings window opens and starts
    fading out, and everything is released at once after it (RunnerEditor).
    Main thread only; the runner is the only host in the process. */
class ModuleCycle
{
public:
    struct Result
    {
        bool ok = false;                 // every step worked and both checks passed
        std::string error;               // the first failed step, when not ok
        bool stillMapped = false;        // the object is in /proc/self/maps after dlclose
        int threadsBefore = 0;
        int threadsWhilePlaying = 0;
        int threadsAfter = 0;
        std::vector<std::string> threadsLeft;   // names of threads that were not there before
        float peak = 0.0f;               // largest absolute output sample
        bool finite = true;              // no NaN or infinity in the output
        int midiOutEvents = 0;
        int hostReferencesLeft = 0;      // references to the host context the plug-in kept
        int runLoopLeft = 0;             // descriptors and timers left registered in the frame's run loop
    };

    /** screen: where the editor opens; null: no editor. */
    ModuleCycle (const RunnerOptions& options, RunnerScreen* screen) : options (options), screen (screen) {}

    Result run();

private:
    const RunnerOptions& options;
    RunnerScreen* screen;
};

#pragma once

#include <string>
#include <vector>

/** The runner's command line. */
struct RunnerOptions
{
    struct Note
    {
        int startBlock = 0;
        int pitch = 60;
        float velocity = 0.8f;
        int lengthBlocks = 8;
    };

    std::string bundle;            // the .vst3 bundle folder or its shared object
    std::string dataRoot;          // exported as TORVELL_DATA_ROOT when not empty
    int cycles = 2;
    int blocks = 64;
    int blockSize = 512;
    double sampleRate = 48000.0;
    std::vector<Note> notes;
    bool editor = false;           // each cycle also opens the editor and the settings window
    bool help = false;

    /** Parses argv; false with a one-line reason in error on bad input. */
    bool parse (int argc, char** argv, std::string& error);

    /** The shared object: the bundle's Contents/x86_64-linux/<name>.so, or
        the path itself when it names a file. */
    std::string sharedObjectPath() const;

    static const char* usage();
};

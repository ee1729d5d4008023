/*
 * Turns the command line into the settings of a run and finds the shared object to load. parse()
 * walks argv once, checks each value through toInt or toNote and stops at the first error; only
 * after the walk does it demand a bundle and fill in default notes. sharedObjectPath() works from
 * the bundle path alone, so it is called after a successful parse.
 */
#include "RunnerOptions.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
    // Accepts text only when strtol used all of it: "12" passes, "12x" fails because end stops at
    // the x. A number too big for long comes back as the largest long and fails the range check,
    // which also makes the cast to int lossless. out is left alone on failure.
    bool toInt (const std::string& text, int low, int high, int& out)
    {
        if (text.empty())
            return false;
        char* end = nullptr;
        const long value = std::strtol (text.c_str(), &end, 10);
        if (end == nullptr || *end != 0 || value < low || value > high)
            return false;
        out = (int) value;
        return true;
    }

    /** START:PITCH:VEL:LEN in blocks, pitch 0..127, velocity 1..127. */
    bool toNote (const std::string& text, RunnerOptions::Note& note)
    {
        // Splits at each colon and pushes the last field after the loop, so "4:40:100:16" gives
        // four fields, while a trailing colon adds an empty fifth and is refused. The fields are
        // then read in order, so a failure can leave note partly filled.
        std::vector<std::string> fields;
        std::string field;
        for (char c : text)
        {
            if (c == ':')
            {
                fields.push_back (field);
                field.clear();
            }
            else
            {
                field += c;
            }
        }
        fields.push_back (field);
        int velocity = 0;
        if (fields.size() != 4
            || ! toInt (fields[0], 0, 1 << 20, note.startBlock)
            || ! toInt (fields[1], 0, 127, note.pitch)
            || ! toInt (fields[2], 1, 127, velocity)
            || ! toInt (fields[3], 1, 1 << 20, note.lengthBlocks))
            return false;
        // Scales MIDI velocity to the 0 to 1 range of VST3: 100 becomes about 0.787.
        note.velocity = (float) velocity / 127.0f;
        return true;
    }

    bool isDirectory (const std::string& path)
    {
        // stat follows symbolic links, so a link to a bundle folder counts as a folder; a path
        // that cannot be read counts as none.
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }
}

const char* RunnerOptions::usage()
{
    return "usage: torvell-dlopen-runner BUNDLE.vst3 [options]\n"
           "  Loads the bundle's shared object with dlopen, plays notes through its VST3\n"
           "  component, releases everything, calls ModuleExit and dlclose, and checks that\n"
           "  the object left the process map and that no thread of it is left; repeated.\n"
           "  --cycles N            load/play/unload cycles (default 2)\n"
           "  --blocks N            audio blocks per cycle (default 64)\n"
           "  --block-size N        frames per block (default 512)\n"
           "  --rate HZ             sample rate (default 48000)\n"
           "  --note S:P:V:L        note at block S, pitch P, velocity V, L blocks long (repeatable;\n"
           "                        default 4:40:100:16 and 24:45:90:16)\n"
           "  --data-root DIR       sets TORVELL_DATA_ROOT before loading\n"
           "  --editor              after playing, each cycle opens the editor in a window of its own,\n"
           "                        opens the settings window by the Settings button and closes it by\n"
           "                        the same button (its fade-out starts), then closes the editor and\n"
           "                        unloads at once; needs an X display (DISPLAY) with XTest\n"
           "  --help                this text\n"
           "Prints one JSON line last; exit code 0 only when every cycle unloaded cleanly.\n";
}

// On false, the options read before the error keep their new values, so the object is not fit for
// a run.
bool RunnerOptions::parse (int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option. It is taken whatever it looks like: after --note, "--editor" is read
        // as the note's text and refused there.
        const auto value = [&] (std::string& out) {
            if (i + 1 >= argc)
            {
                error = "missing value after " + arg;
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h")
        {
            // Returns before the bundle check, so help works without a bundle; later arguments are
            // not read.
            help = true;
            return true;
        }
        if (arg == "--cycles" || arg == "--blocks" || arg == "--block-size" || arg == "--rate")
        {
            if (! value (text))
                return false;
            int number = 0;
            const bool ok = arg == "--cycles"       ? toInt (text, 1, 100, number)
                          : arg == "--blocks"       ? toInt (text, 1, 100000, number)
                          : arg == "--block-size"   ? toInt (text, 1, 8192, number)
                                                    : toInt (text, 8000, 384000, number);
            if (! ok)
            {
                error = "bad value for " + arg + ": " + text;
                return false;
            }
            (arg == "--cycles" ? cycles : arg == "--blocks" ? blocks : blockSize) = number;
            if (arg == "--rate")
                sampleRate = number;
        }
        else if (arg == "--note")
        {
            Note note;
            if (! value (text))
                return false;
            if (! toNote (text, note))
            {
                error = "bad note (START:PITCH:VEL:LEN): " + text;
                return false;
            }
            notes.push_back (note);
        }
        else if (arg == "--editor")
        {
            editor = true;
        }
        else if (arg == "--data-root")
        {
            if (! value (dataRoot))
                return false;
        }
        else if (! arg.empty() && arg[0] == '-')
        {
            // Comes after the known options, so whatever still starts with a dash is an error and
            // not a bundle path.
            error = "unknown option " + arg;
            return false;
        }
        else if (bundle.empty())
        {
            bundle = arg;
        }
        else
        {
            error = "more than one bundle given: " + arg;
            return false;
        }
    }
    if (bundle.empty())
    {
        error = "no bundle given (see --help)";
        return false;
    }
    // The defaults stand in only when no --note was given; a single --note replaces both.
    if (notes.empty())
        notes = { Note { 4, 40, 100.0f / 127.0f, 16 }, Note { 24, 45, 90.0f / 127.0f, 16 } };
    return true;
}

std::string RunnerOptions::sharedObjectPath() const
{
    // A path that does not exist is also returned as it is, which leaves the report to the
    // caller's own check.
    if (! isDirectory (bundle))
        return bundle;
    auto folder = bundle;
    // Without this a trailing slash would make the name below empty.
    while (! folder.empty() && folder.back() == '/')
        folder.pop_back();
    // With no slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is the
    // name. Only the last extension is cut: "/x/My.Plug.vst3/" leads to
    // "/x/My.Plug.vst3/Contents/x86_64-linux/My.Plug.so".
    auto name = folder.substr (folder.find_last_of ('/') + 1);
    if (const auto dot = name.rfind ('.'); dot != std::string::npos)
        name = name.substr (0, dot);
    return folder + "/Contents/x86_64-linux/" + name + ".so";
}

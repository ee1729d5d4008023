// make-demo-instrument: writes the demo instrument folder (sample databases
// and compact sample files) synthesised from a seed.
#include "DemoInstrumentWriter.h"

#include <cstdio>
#include <string>

namespace
{
const char* const usage =
    "usage: make-demo-instrument OUT_DIR [--seed N] [--small] [--complements N]\n"
    "  Writes QELFg_DBConfig.cf, its complement databases QELFgVaz1.. and their\n"
    "  compact sample files into OUT_DIR. The same seed gives the same files.\n"
    "  --small          a few notes and groups (test fixtures)\n"
    "  --complements N  number of complement databases, 0..5 (default 1)\n";

// Gives back 2 so that main can return it directly as the exit status. The message goes to stderr,
// which leaves stdout to the help text or the one line of JSON.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "make-demo-instrument: %s\n", message.toRawUTF8());
    return 2;
}

// Takes plain digits only, so a sign, a space or a following option name is refused. On refusal
// value keeps what it held.
bool parseNumber (const juce::String& text, uint64_t& value)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 19)
        return false;
    value = (uint64_t) text.getLargeIntValue();
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    // Looked for before any other argument is judged, so "--bogus --help" prints the usage and
    // returns 0.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::fputs (usage, stdout);
        return 0;
    }

    DemoInstrumentWriter::Options options;
    juce::String outDir;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        uint64_t number = 0;
        if (a == "--seed" || a == "--complements")
        {
            if (i + 1 >= args.size() || ! parseNumber (args[i + 1], number))
                return fail (a + " needs a whole number");
            if (a == "--seed")
                options.seed = number;
            else if (number > 5)
                return fail ("--complements must be 0..5");
            else
                options.complements = (int) number;
            // Steps over the number just read; otherwise "--seed 7 out" would take 7 as the output
            // folder and then refuse "out".
            ++i;
        }
        else if (a == "--small")
            options.small = true;
        else if (a.startsWith ("-"))
            return fail ("unknown option " + a);
        else if (outDir.isEmpty())
            outDir = a;
        else
            return fail ("more than one output folder given");
    }
    if (outDir.isEmpty())
        return fail ("no output folder given (see --help)");

    // An absolute outDir is taken as it stands, a relative one is resolved against the working
    // directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (outDir);
    DemoInstrumentWriter writer (options);
    if (auto error = writer.write (folder); error.isNotEmpty())
        return fail (error);

    juce::int64 bytes = 0;
    // Adds up the files directly in the folder, including any that were there before this run, but
    // none in subfolders.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        bytes += f.getSize();
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash put
    // before a quote would itself be doubled and the quote would end the JSON string early.
    std::printf ("{\"folder\":\"%s\",\"databases\":%d,\"complements\":%d,\"samples\":%d,\"bytes\":%lld}\n",
                 folder.getFullPathName().replace ("\\", "\\\\").replace ("\"", "\\\"").toRawUTF8(),
                 (int) writer.databaseNames().size(), options.complements, (int) writer.records().size(),
                 (long long) bytes);
    return 0;
}

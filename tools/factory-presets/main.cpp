// torvell-factory-presets: writes our factory presets and default tuning
// files into a data root laid out by tools/install-data.sh, never replacing
// a file that is already there.
#include "foundation/LocalAppInfo.h"
#include "parameters/ZnFactoryPresets.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
const char* const usage =
    "usage: torvell-factory-presets DATA_ROOT\n"
    "  Writes DATA_ROOT/Olvar Sound/QEL/Presets/Default.qelstate, one Default preset\n"
    "  per effect kind under DATA_ROOT/Olvar Sound/FX/ and the default tuning file\n"
    "  QEL/Tune/Tune_Default.QELFg. Existing files are kept. Prints each file written.\n";
} // namespace

// Exits with 2 for a wrong command line or root, 1 when writing failed and 0 otherwise, also when
// there was nothing to write.
int main (int argc, char** argv)
{
    if (argc == 2 && juce::String (argv[1]) == "--help")
    {
        std::fputs (usage, stdout);
        return 0;
    }
    // A leading dash is refused so that a mistyped option is not taken for a folder name.
    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::fputs ("torvell-factory-presets: expected one argument, the data root (see --help)\n", stderr);
        return 2;
    }
    // A relative path is resolved against the working directory; an absolute one is used as it is.
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // The root must already exist; a mistyped path ends here before the presets are written.
    if (! root.isDirectory())
    {
        std::fprintf (stderr, "torvell-factory-presets: not a folder: %s\n", root.getFullPathName().toRawUTF8());
        return 2;
    }

    // Keeps JUCE initialised until main returns. The variable does not hide the namespace, since a
    // name before :: is not looked up among variables.
    juce::ScopedJuceInitialiser_GUI juce;
    const LocalAppInfo info (root.getFullPathName());
    juce::StringArray written;
    juce::String error;
    const bool ok = ZnFactoryPresets::writeMissing (info, written, error);
    // Comes before the check of ok, so files written ahead of a failure are still listed.
    for (const auto& file : written)
        std::printf ("wrote %s\n", file.toRawUTF8());
    if (! ok)
    {
        std::fprintf (stderr, "torvell-factory-presets: %s\n", error.toRawUTF8());
        return 1;
    }
    return 0;
}

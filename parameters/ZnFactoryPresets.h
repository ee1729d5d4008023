#pragma once

#include <juce_core/juce_core.h>

class ZnAppInfo;

/** Our factory files in a data root: the default global preset
    "Default.qelstate", one preset per effect kind and the default tuning file
    of every supported sample database, all from the parameter table's
    defaults. The default preset's riff is the list's default riff in the
    riff library's folder, where the factory riff of that name is installed.

    Message thread (it builds a parameter list, whose preset libraries need
    the message manager). */
class ZnFactoryPresets
{
public:
    /** The author written into every factory file. */
    static constexpr const char* factoryAuthor = "Torvell";

    /** Writes each factory file into the folders of info that does not exist
        there yet; a file already there, the user's or ours, is never
        replaced. Each file is written to a temporary file beside it first.
        written receives the files written. False with a one-line error when a
        target folder is missing or a file cannot be written. */
    static bool writeMissing (const ZnAppInfo& info, juce::StringArray& written, juce::String& error);
};

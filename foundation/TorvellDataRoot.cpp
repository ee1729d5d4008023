/*
 * Picks the data folder from the first source that is not empty, then strips trailing slashes so
 * that callers can append "/" and a name.
 */
#include "foundation/TorvellDataRoot.h"

#include <cstdlib>

namespace
{
juce::String fromEnvironment (const char* name)
{
    // A variable set to empty text counts as unset, so the search moves on.
    if (const char* value = std::getenv (name); value != nullptr && *value != 0)
        return juce::String::fromUTF8 (value);
    return {};
}

juce::String withoutTrailingSeparator (juce::String path)
{
    // Stops at one character: "/data//" becomes "/data", but "/" stays "/".
    while (path.length() > 1 && path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);
    return path;
}
} // namespace

juce::String torvellDataRoot()
{
    if (auto root = fromEnvironment ("TORVELL_DATA_ROOT"); root.isNotEmpty())
        return withoutTrailingSeparator (root);
    if (auto xdg = fromEnvironment ("XDG_DATA_HOME"); xdg.isNotEmpty())
        return withoutTrailingSeparator (xdg);
    return withoutTrailingSeparator (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                         .getChildFile (".local/share")
                                         .getFullPathName());
}

#pragma once

#include <juce_core/juce_core.h>

/** Moves one file without ever losing a file: nothing is deleted before its
    replacement is safely in place, and a failed move leaves the source (and
    any existing target) exactly as they were. A move across file systems
    copies into a temporary file beside the target first.

    Any thread but the audio thread (file I/O). Paths must be absolute. */
class ZnSafeFileMove
{
public:
    /** Moves source to target when no file of that name exists there.
        False, changing nothing, when target exists or the move fails. */
    static bool moveNoReplace (const juce::File& source, const juce::File& target);

    /** Moves source over an existing target by a rename that replaces it in
        one step (the caller has confirmed the replacement). False, changing
        nothing, when the move fails. */
    static bool replace (const juce::File& source, const juce::File& target);

private:
    /** Copies source into a new hidden temporary file beside target; the
        temporary file, or a default File on failure (nothing left behind). */
    static juce::File copyBeside (const juce::File& source, const juce::File& target);

    template <typename Rename>
    static bool moveBy (const juce::File& source, const juce::File& target, Rename&& rename);
};

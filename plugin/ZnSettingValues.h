#pragma once

#include <juce_core/juce_core.h>

/** Typed readers of the settings the shell and the engine depend on, each in
    the one place where its working range is enforced. Message or loading
    thread only (each call reads the settings file).

    The "from text" forms take the stored text (or an absent-data answer) and
    are what the readers apply; they are pure. */
struct ZnSettingValues
{
    static constexpr int defaultBufSize = 4096;
    static constexpr int minBufSize = 256;
    static constexpr int maxBufSize = 65536;
    static constexpr int maxNumComs = 5;

    /** "BufSize": 0, absent or not a number reads as 4096; clamped to 256..65536. */
    static int bufSizeFromText (const juce::String& text);
    /** "NumComs": the number of complement databases, clamped to 0..5. */
    static int numComsFromText (const juce::String& text);
    /** "HasCmInst": any non-zero integer turns the common database on. */
    static bool hasCmInstFromText (const juce::String& text);
    /** "PurgeAtStart": on only for the exact text "1". */
    static bool purgeAtStartFromText (const juce::String& text);
    /** "midiOut": "true" without regard to case. */
    static bool midiOutFromText (const juce::String& text);

    static int bufSize();
    static int numComs();
    static bool hasCmInst();
    static bool purgeAtStart();
    static bool midiOut();
    /** "inst"/"InstDir", or an empty text when it cannot be read (any answer
        that contains "NotFound"). */
    static juce::String instDir();
};

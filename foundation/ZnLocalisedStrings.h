#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** The languages the product knows and the one chosen for this process.
    The chosen index selects the translation file and, in the user interface,
    the Chinese or the English font set. */
struct ZnLocalisedStrings
{
    static const juce::String langStrings[2];   // "English", "Chinese"

    /** The chosen language index; -1 until the first processor chooses one. */
    static std::atomic<int> langType_;

    /** The index of a language name (compared without regard to case); 0,
        English, when no entry matches. */
    static int indexOfLanguage (const juce::String& name);

    /** Run by every processor construction on the message thread. The first
        call in a process that selects a new index records it, writes
        "info"/"Language" and loads "Translation_EN.txt" (or
        "Translation_CN.txt" for Chinese) from the localisation folder as the
        process-wide translation mapping. Returns true when it did so, false
        when the language was already chosen. */
    static bool chooseLanguage (const juce::String& name);

    /** The translation mapping of a translation file (the framework's
        "language:" header and "original" = "translated" lines; "countries:"
        lines are left out); null when the file is missing, unreadable, not
        UTF-8, larger than maxTranslationBytes or past the bounds below (a
        line on standard error then names the file and the bound). Any thread
        but the audio thread. */
    static std::unique_ptr<juce::LocalisedStrings> readTranslation (const juce::File& file);

    /** The largest translation file read: ours are about 9 KB (252
        translations); the bound leaves room for the most translations
        below at about 500 bytes each. */
    static constexpr juce::int64 maxTranslationBytes = 512 * 1024;
    /** The framework's table looks each new original up among all before
        it, and unescapes a line once per escape: the most translations a
        file holds (ours: about 250), the longest original in bytes (ours: 22)
        and the most backslashes in a line (ours: 2) keep that work small. */
    static constexpr int maxTranslations = 1024;
    static constexpr int maxOriginalBytes = 64;
    static constexpr int maxEscapesPerLine = 16;
};

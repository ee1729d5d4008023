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
        "language:" / "countries:" header and "original" = "translated"
        lines); null when the file is missing, unreadable, not UTF-8 or larger
        than maxTranslationBytes. Any thread but the audio thread. */
    static std::unique_ptr<juce::LocalisedStrings> readTranslation (const juce::File& file);

    /** The largest translation file read; ours are a few kilobytes. */
    static constexpr juce::int64 maxTranslationBytes = 4 * 1024 * 1024;
};

#include "TestSupport.h"
#include "foundation/LocalAppInfo.h"
#include "plugin/PluginProcessor.h"
#include "foundation/ZnLocalGroupDef.h"
#include "foundation/ZnLocalisedStrings.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnUtility.h"

#include <gtest/gtest.h>

namespace
{
juce::String readLanguage()
{
    return ZnProperty::readKey ("info", "QEL", "Language").toString();
}

/** Puts back what choosing a language changes for the whole process (the
    chosen index, the translations in force, the setting), so the tests that
    run after these in the same process see the language the first
    processor chose. */
struct ProcessLanguageGuard
{
    ProcessLanguageGuard()
    {
        if (auto* current = juce::LocalisedStrings::getCurrentMappings())
            mappings = std::make_unique<juce::LocalisedStrings> (*current);
    }
    ~ProcessLanguageGuard()
    {
        ZnLocalisedStrings::langType_.store (langType);
        juce::LocalisedStrings::setCurrentMappings (mappings.release());
        ZnProperty::setKey ("info", "QEL", "Language", language);
    }
    const int langType = ZnLocalisedStrings::langType_.load();
    const juce::String language = readLanguage();
    std::unique_ptr<juce::LocalisedStrings> mappings;
};
} // namespace

TEST (ZnLocalisedStrings, OnlyTheFirstProcessorChoosesTheLanguage)
{
    // As in a fresh process: a processor of an earlier test in the same
    // process may have chosen already.
    const ProcessLanguageGuard guard;
    ZnLocalisedStrings::langType_.store (-1);
    EXPECT_EQ (ZnLocalisedStrings::indexOfLanguage ("chinese"), 1);
    EXPECT_EQ (ZnLocalisedStrings::indexOfLanguage ("Klingon"), 0);

    ZnProperty::setKey ("info", "QEL", "Language", "unset");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    {
        Qel2AudioProcessor first;
        EXPECT_EQ (ZnLocalisedStrings::langType_.load(), 0);
        EXPECT_EQ (readLanguage(), "English");
        EXPECT_EQ (juce::translate ("LoadSamplesFailed"),
                   "Failed to load the sample library. Please check the instrument folder in Settings > System.");
        EXPECT_EQ (ZnUtility::instanceCount.load(), 1);
        EXPECT_TRUE (ZnUtility::hasInited.load());

        // A second instance neither writes the setting nor reloads the file.
        ZnProperty::setKey ("info", "QEL", "Language", "unset");
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        Qel2AudioProcessor second;
        EXPECT_EQ (readLanguage(), "unset");
        EXPECT_EQ (juce::translate ("LoadSamplesFailed"), "LoadSamplesFailed");
        EXPECT_EQ (ZnUtility::instanceCount.load(), 2);
    }
    EXPECT_EQ (ZnUtility::instanceCount.load(), 0);
}

TEST (ZnLocalisedStrings, ChineseLoadsItsOwnFile)
{
    const ProcessLanguageGuard guard;
    ZnLocalisedStrings::langType_.store (-1);
    EXPECT_TRUE (ZnLocalisedStrings::chooseLanguage ("Chinese"));
    EXPECT_EQ (ZnLocalisedStrings::langType_.load(), 1);
    EXPECT_EQ (readLanguage(), "Chinese");
    ASSERT_NE (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings()->getLanguageName(), "Chinese");
    EXPECT_FALSE (ZnLocalisedStrings::chooseLanguage ("CHINESE"));
}

TEST (ZnLocalisedStrings, TranslationFilesAreReadWithinTheirBound)
{
    ScopedTempDir dir;
    const auto file = dir.get().getChildFile ("Translation_EN.txt");
    // Lines that hold no translation (an original alone, an original never
    // closed) are skipped: the framework's parser would read past their end.
    const juce::String lines = "language: English\ncountries: en\n\n\"Alone\"\n  \"Never closed\n"
                               "\"Save\" = \"Keep\"\n\"Escaped \\\"\" = \"Quote\"\n";

    EXPECT_EQ (ZnLocalisedStrings::readTranslation (file), nullptr);   // missing

    ASSERT_TRUE (file.replaceWithText (lines));
    auto mapping = ZnLocalisedStrings::readTranslation (file);
    ASSERT_NE (mapping, nullptr);
    EXPECT_EQ (mapping->translate ("Save"), "Keep");
    EXPECT_EQ (mapping->translate ("Escaped \""), "Quote");
    EXPECT_EQ (mapping->translate ("Alone"), "Alone");
    EXPECT_EQ (mapping->getLanguageName(), "English");

    // The last "language:" line names the language, as the framework reads it.
    ASSERT_TRUE (file.replaceWithText ("language: English\n\"Save\" = \"Keep\"\n  LANGUAGE: Chinese  \n// end\n"));
    mapping = ZnLocalisedStrings::readTranslation (file);
    ASSERT_NE (mapping, nullptr);
    EXPECT_EQ (mapping->getLanguageName(), "Chinese");
    EXPECT_EQ (mapping->translate ("Save"), "Keep");

    // Padded past the bound with comment lines: refused before it is read whole.
    juce::String padded (lines);
    padded << juce::String::repeatedString ("// padding\n", (int) (ZnLocalisedStrings::maxTranslationBytes / 11) + 1);
    ASSERT_TRUE (file.replaceWithText (padded));
    ASSERT_GT (file.getSize(), ZnLocalisedStrings::maxTranslationBytes);
    EXPECT_EQ (ZnLocalisedStrings::readTranslation (file), nullptr);
}

TEST (ZnLocalisedStrings, TranslationFilesPastTheParsersBoundsAreRefused)
{
    // The framework's table looks each original up among all before it and
    // unescapes a line once per escape: files that would make that work grow
    // with the square of their size are refused; at each bound they are read.
    ScopedTempDir dir;
    const auto file = dir.get().getChildFile ("Translation_EN.txt");
    const auto entries = [] (int count)
    {
        juce::String text ("language: English\n");
        for (int i = 0; i < count; ++i)
            text << "\"Text " << i << "\" = \"Translation " << i << "\"\n";
        return text;
    };
    const auto escaped = [] (int backslashes)
    {
        return "\"Tab\" = \"" + juce::String::repeatedString ("\\t", backslashes) + "\"\n";
    };
    struct Case
    {
        const char* what;
        juce::String text;
        bool read;
    };
    const Case cases[] = {
        { "as many translations as the bound", entries (ZnLocalisedStrings::maxTranslations), true },
        { "one more", entries (ZnLocalisedStrings::maxTranslations + 1), false },
        { "an original as long as the bound", "\"" + juce::String::repeatedString ("o", ZnLocalisedStrings::maxOriginalBytes) + "\" = \"t\"\n", true },
        { "one byte longer", "\"" + juce::String::repeatedString ("o", ZnLocalisedStrings::maxOriginalBytes + 1) + "\" = \"t\"\n", false },
        { "as many backslashes as the bound", escaped (ZnLocalisedStrings::maxEscapesPerLine), true },
        { "one more backslash", escaped (ZnLocalisedStrings::maxEscapesPerLine + 1), false },
        // Lines without a translation cost nothing past their reading (each
        // "\n" is written as "\r\n": the file stays just within the bound).
        { "short lines up to the size bound", entries (8) + juce::String::repeatedString ("x\n", (int) (ZnLocalisedStrings::maxTranslationBytes - 2 * entries (8).length()) / 3), true },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text)) << c.what;
        const auto mapping = ZnLocalisedStrings::readTranslation (file);
        EXPECT_EQ (mapping != nullptr, c.read) << c.what;
        if (mapping != nullptr && c.text.startsWith ("language"))
            EXPECT_EQ (mapping->translate ("Text 7"), "Translation 7") << c.what;
    }

    // A "countries:" line, however long, is left out; the rest is read.
    ASSERT_TRUE (file.replaceWithText ("countries: " + juce::String::repeatedString ("en  ", 100000)
                                       + "\n\"Save\" = \"Keep\"\r\n\"Tab\" = \"\\t\"\r\"Open\" = \"Show\""));
    const auto mapping = ZnLocalisedStrings::readTranslation (file);
    ASSERT_NE (mapping, nullptr);
    EXPECT_TRUE (mapping->getCountryCodes().isEmpty());
    EXPECT_EQ (mapping->translate ("Save"), "Keep");
    EXPECT_EQ (mapping->translate ("Tab"), "\t");
    EXPECT_EQ (mapping->translate ("Open"), "Show");
}

TEST (ZnLocalGroupUtility, ArticulationAcronyms)
{
    const char* names[] = { "Sus", "NH", "PM", "Sus&PM", "SIO", "LS", "HP", "Slap" };
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (ZnLocalGroupUtility::nameOfArticulation (83 + k), juce::String (names[k]));
        EXPECT_EQ (ZnLocalGroupUtility::articulationOfName (names[k]), 83 + k);
    }
    EXPECT_EQ (ZnLocalGroupUtility::articulationOfName ("Slap"), 90);
    EXPECT_EQ (ZnLocalGroupUtility::articulationOfName ("slap"), -1) << "compared case-sensitively";
    EXPECT_EQ (ZnLocalGroupUtility::articulationOfName (""), -1);
    EXPECT_TRUE (ZnLocalGroupUtility::nameOfArticulation (82).isEmpty());
    EXPECT_TRUE (ZnLocalGroupUtility::nameOfArticulation (91).isEmpty());
}

TEST (ZnLocalGroupUtility, SampleEditorFilterEntries)
{
    struct Case { juce::Array<int> groups; juce::StringArray expected; };
    const Case cases[] = {
        { { 21, 77, 22, 80 }, { "All", "Harmonic", "Sustain" } },
        { { 76, 24 }, { "All", "Sustain", "Harmonic" } },
        { { 10, 25, 81, 20, 75 }, { "All" } },
        { {}, { "All" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZnLocalGroupUtility::filterEntries (c.groups), c.expected);
}

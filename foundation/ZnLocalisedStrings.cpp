#include "foundation/ZnLocalisedStrings.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnSafeXml.h"

#include <iostream>

namespace
{
/** The first unescaped quote at or after from (a quote right after a
    backslash is escaped), as the framework's translation parser finds it;
    null when the line ends first. One pass over the characters. */
juce::String::CharPointerType quoteFrom (juce::String::CharPointerType from)
{
    juce::juce_wchar last = 0;
    for (auto t = from; ! t.isEmpty(); ++t)
    {
        const auto c = *t;
        if (c == '"' && last != '\\')
            return t;
        last = c;
    }
    return juce::String::CharPointerType (nullptr);
}

/** The text the framework's parser is given: the lines of the text it
    reads something from, in order: each translation line and the last
    "language:" line (the parser keeps the last). Left out are the lines it
    would read past their end (a line starting with a quote, once trimmed,
    must close its original and open its translation; such a line holds no
    translation, so nothing that the parser would have used is dropped), the
    "countries:" lines (the framework gathers their codes in time that grows
    with the square of their number, and nothing here reads them) and every
    other line, which the parser skips: a file of short lines would
    otherwise cost a string per line twice over, many times its size. The
    parser's own work grows with the number of translations times the length
    of their originals, and with each line's length times its escapes, so a
    text past the bounds of ZnLocalisedStrings is refused: refusal then says
    why. One pass over the text, split into lines as the parser splits it. */
juce::String translationLines (const juce::String& text, juce::String& refusal)
{
    juce::StringArray kept;
    juce::String language;
    int translations = 0;
    auto t = text.getCharPointer();
    for (bool finished = t.isEmpty(); ! finished;)
    {
        const auto startOfLine = t;
        auto endOfLine = t;
        for (;;)
        {
            endOfLine = t;
            const auto c = t.getAndAdvance();
            if (c == 0)
                finished = true;
            else if (c == '\r' && *t == '\n')
                ++t;
            else if (c != '\n' && c != '\r')
                continue;
            break;
        }
        // The parser trims each line before it looks at it: so does this.
        auto first = startOfLine;
        while (first != endOfLine && first.isWhitespace())
            ++first;
        if (*first == '"' && first != endOfLine)
        {
            const auto trimmed = juce::String (first, endOfLine).trimEnd();
            const auto close = quoteFrom (trimmed.getCharPointer() + 1);
            if (close.getAddress() == nullptr || quoteFrom (close + 1).getAddress() == nullptr)
                continue;
            if (++translations > ZnLocalisedStrings::maxTranslations)
            {
                refusal = "more than " + juce::String (ZnLocalisedStrings::maxTranslations) + " translations";
                return {};
            }
            const auto originalBytes = close.getAddress() - trimmed.getCharPointer().getAddress() - 1;
            if (originalBytes > ZnLocalisedStrings::maxOriginalBytes)
            {
                refusal = "an original text of " + juce::String ((int) originalBytes) + " bytes, longer than "
                        + juce::String (ZnLocalisedStrings::maxOriginalBytes);
                return {};
            }
            int escapes = 0;
            for (auto c = trimmed.getCharPointer(); ! c.isEmpty(); ++c)
                escapes += *c == '\\' ? 1 : 0;
            if (escapes > ZnLocalisedStrings::maxEscapesPerLine)
            {
                refusal = "a line with " + juce::String (escapes) + " backslashes, more than "
                        + juce::String (ZnLocalisedStrings::maxEscapesPerLine);
                return {};
            }
            kept.add (trimmed);
        }
        else if (first.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("language:"), 9) == 0
                 && (int) (endOfLine.getAddress() - first.getAddress()) >= 9)
        {
            language = juce::String (first, endOfLine);
        }
    }
    if (language.isNotEmpty())
        kept.insert (0, language);
    return kept.joinIntoString ("\n");
}
} // namespace

const juce::String ZnLocalisedStrings::langStrings[2] { "English", "Chinese" };
std::atomic<int> ZnLocalisedStrings::langType_ { -1 };

int ZnLocalisedStrings::indexOfLanguage (const juce::String& name)
{
    return name.equalsIgnoreCase (langStrings[1]) ? 1 : 0;
}

bool ZnLocalisedStrings::chooseLanguage (const juce::String& name)
{
    const int index = indexOfLanguage (name);
    int previous = langType_.load();
    do
    {
        if (previous == index)
            return false;
    } while (! langType_.compare_exchange_weak (previous, index));

    auto& info = LocalAppInfo::getInstance();
    ZnProperty::setKey ("info", info.getAppName(), "Language", langStrings[index]);

    const auto file = juce::File (info.getLocalisationPath())
                          .getChildFile (index == 1 ? "Translation_CN.txt" : "Translation_EN.txt");
    if (auto mapping = readTranslation (file))
        juce::LocalisedStrings::setCurrentMappings (mapping.release());
    else
        std::cerr << "translation file missing or unreadable: " << file.getFullPathName() << std::endl;
    return true;
}

std::unique_ptr<juce::LocalisedStrings> ZnLocalisedStrings::readTranslation (const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto read = znReadUntrustedFile (file, maxTranslationBytes, bytes);
    if (read == ZnFileRead::tooLarge)
        std::cerr << "translation file refused: " << file.getFullPathName() << ": larger than "
                  << maxTranslationBytes << " bytes" << std::endl;
    if (read != ZnFileRead::read)
        return nullptr;
    // The framework's parser steps over a broken UTF-8 sequence past the end
    // of its text: such a file is refused.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        return nullptr;
    juce::String refusal;
    const auto lines = translationLines (bytes.toString(), refusal);
    if (refusal.isNotEmpty())
    {
        std::cerr << "translation file refused: " << file.getFullPathName() << ": " << refusal << std::endl;
        return nullptr;
    }
    return std::make_unique<juce::LocalisedStrings> (lines, false);
}

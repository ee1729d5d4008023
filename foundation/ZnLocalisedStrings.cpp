#include "foundation/ZnLocalisedStrings.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"

#include <iostream>

namespace
{
/** The first unescaped quote at or after from (a quote right after a
    backslash is escaped), as the framework's translation parser finds it;
    -1 when the line ends first. */
int quoteFrom (const juce::String& line, int from)
{
    juce::juce_wchar last = 0;
    for (int i = from; i < line.length(); ++i)
    {
        const auto c = line[i];
        if (c == '"' && last != '\\')
            return i;
        last = c;
    }
    return -1;
}

/** The text without the lines that the framework's parser would read past
    their end: a line starting with a quote (once trimmed) must close its
    original and open its translation. Such a line holds no translation, so
    nothing that the parser would have used is dropped. */
juce::String withoutUnterminatedLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray kept;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWithChar ('"'))
        {
            const int close = quoteFrom (trimmed, 1);
            if (close < 0 || quoteFrom (trimmed, close + 1) < 0)
                continue;
        }
        kept.add (line);
    }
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
    if (! file.existsAsFile() || file.getSize() > maxTranslationBytes)
        return nullptr;
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return nullptr;
    // Read through the stream, bounded again: the file may grow after its size was asked.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxTranslationBytes + 1);
    if ((juce::int64) bytes.getSize() > maxTranslationBytes)
        return nullptr;
    // The framework's parser steps over a broken UTF-8 sequence past the end
    // of its text: such a file is refused.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        return nullptr;
    return std::make_unique<juce::LocalisedStrings> (withoutUnterminatedLines (bytes.toString()), false);
}

#include "foundation/ZnLocalisedStrings.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"

#include <iostream>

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
    return std::make_unique<juce::LocalisedStrings> (bytes.toString(), false);
}

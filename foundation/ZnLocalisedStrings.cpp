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
    if (file.existsAsFile())
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file, false));
    else
        std::cerr << "translation file missing: " << file.getFullPathName() << std::endl;
    return true;
}

#pragma once

// The product's English translation file as the process-wide mapping for a
// scope, the mapping before it restored at the end: texts measured in a test
// are the ones the user reads.
#include <juce_core/juce_core.h>

#include <memory>

namespace UiTest
{
class ScopedEnglishTranslation
{
public:
    ScopedEnglishTranslation()
    {
        if (auto* current = juce::LocalisedStrings::getCurrentMappings())
            previous = std::make_unique<juce::LocalisedStrings> (*current);
        const auto file = juce::File (TORVELL_SOURCE_DIR).getChildFile ("resources/data/Translation_EN.txt");
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file, false));
    }
    ~ScopedEnglishTranslation() { juce::LocalisedStrings::setCurrentMappings (previous.release()); }

private:
    std::unique_ptr<juce::LocalisedStrings> previous;
};
} // namespace UiTest

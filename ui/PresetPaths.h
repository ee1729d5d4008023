#pragma once

#include <juce_core/juce_core.h>

namespace PresetPaths
{
/** The folder part of a preset's path (everything before its last "/"). */
inline juce::String folderOf (const juce::String& path)
{
    return path.upToLastOccurrenceOf ("/", false, false);
}
} // namespace PresetPaths

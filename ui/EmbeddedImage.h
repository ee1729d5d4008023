#pragma once

#include "resources/BinaryDataCommon.h"

#include <juce_graphics/juce_graphics.h>

namespace EmbeddedImage
{
/** An image compiled into the plug-in, through the image cache. */
inline juce::Image fromData (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** The embedded item image "temp_binary_data_<item>", or a null image when there is none. */
inline juce::Image itemImage (int item)
{
    int size = 0;
    const auto symbol = "temp_binary_data_" + juce::String (item);
    const char* data = BinaryDataCommon::getNamedResource (symbol.toRawUTF8(), size);
    return data != nullptr ? fromData (data, size) : juce::Image();
}
} // namespace EmbeddedImage

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** One preset file as a library lists it: where it is and what its root
    element says about it. A plain value, copied freely; any thread may own
    a copy, the libraries fill theirs on the message thread. */
struct PresetInfo
{
    juce::String name;            // file name without extension
    juce::String path;            // full path of the file
    juce::String author;          // "Author"
    juce::String category;        // "Category"
    juce::String key;             // "Key" (riff files)
    juce::String quantize;        // "Quantize" (riff files)
    juce::String timeSignature;   // "Time-Signature" (riff files)
    juce::String type;            // "Type" (riff and global preset files)
    juce::String chord;           // "Chord" (riff files)
    juce::String dist;            // sound style of a global preset; no attribute fills it
    juce::String extra;           // not filled by any operation
    uint32_t measures = 1;        // "Measures" (riff files), 1 when missing
    int32_t tempo = 60;           // "Tempo" (riff files), 60 when missing
    int64_t modTime = 0;          // last modification, ms since 1970-01-01; 0 when unknown
    float rating = 0.0f;          // "Rating" as a whole number, never below 0
    bool valid = false;           // the file's root element was read
};

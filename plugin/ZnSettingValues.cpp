/*
 * Turns the application's stored setting texts into typed values. Each getter reads its text
 * afresh through ZnProperty and hands it to a parser that needs no file, so the ranges and
 * defaults sit in the parsers.
 */
#include "plugin/ZnSettingValues.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"

namespace
{
juce::String readInfo (const char* key)
{
    return ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), key).toString();
}
} // namespace

int ZnSettingValues::bufSizeFromText (const juce::String& text)
{
    // Text that doesn't start with a number parses as 0 and so gets the default, as negatives do;
    // a positive number is clamped instead.
    const int value = text.getIntValue();
    if (value <= 0)
        return defaultBufSize;
    return juce::jlimit (minBufSize, maxBufSize, value);
}

int ZnSettingValues::numComsFromText (const juce::String& text)
{
    return juce::jlimit (0, maxNumComs, text.getIntValue());
}

// The three switches parse differently: "1" turns on the first two but not midiOut, and "2" only
// hasCmInst.
bool ZnSettingValues::hasCmInstFromText (const juce::String& text) { return text.getIntValue() != 0; }
bool ZnSettingValues::purgeAtStartFromText (const juce::String& text) { return text == "1"; }
bool ZnSettingValues::midiOutFromText (const juce::String& text) { return text.equalsIgnoreCase ("true"); }

int ZnSettingValues::bufSize() { return bufSizeFromText (readInfo ("BufSize")); }
int ZnSettingValues::numComs() { return numComsFromText (readInfo ("NumComs")); }
bool ZnSettingValues::hasCmInst() { return hasCmInstFromText (readInfo ("HasCmInst")); }
bool ZnSettingValues::purgeAtStart() { return purgeAtStartFromText (readInfo ("PurgeAtStart")); }
bool ZnSettingValues::midiOut() { return midiOutFromText (readInfo ("midiOut")); }

juce::String ZnSettingValues::instDir()
{
    auto text = ZnProperty::readKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir").toString();
    // Keeps a failure marker from being taken for a directory.
    return text.contains ("NotFound") ? juce::String() : text;
}

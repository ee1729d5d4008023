/*
 * Installs itself as the default look for its lifetime and answers font lookups with an embedded
 * face, falling back to the framework's when none is found.
 */
#include "ui/ZnEmbeddedFontsLook.h"

#include "ui/ZnFontInfo.h"

ZnEmbeddedFontsLook::ZnEmbeddedFontsLook()
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);
    juce::Typeface::clearTypefaceCache();
}

ZnEmbeddedFontsLook::~ZnEmbeddedFontsLook()
{
    // If another look has become the default since, it stays in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr ZnEmbeddedFontsLook::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = ZnFontInfo::findEmbeddedTypeface (font))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

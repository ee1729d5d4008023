#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's default look, with every font drawn by an embedded face
    (ZnFontInfo::findEmbeddedTypeface): fonts named by a family (rather than
    made from a typeface) are resolved through the process's default look,
    whichever component draws them.

    Hold it through juce::SharedResourcePointer: while one holder lives, it
    is the default look of the process; the last holder's release gives the
    framework's own default back. Both empty the framework's typeface cache,
    so no face found under another default is used again. Message thread
    only. */
class ZnEmbeddedFontsLook : public juce::LookAndFeel_V4
{
public:
    ZnEmbeddedFontsLook();
    ~ZnEmbeddedFontsLook() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
};

#include "editor/ZnTabPainter.h"

// The text rules below are final; the drawing is a placeholder until the
// tablature drawing is built.

ZnTabPainter::ZnTabPainter() = default;

void ZnTabPainter::paintTrack (juce::Graphics&, const ZnTabTrack&, const ZnTabBeat*) const {}

void ZnTabPainter::drawBeat (juce::Graphics&, const ZnTabTrack&, const ZnTabBeat&, const ZnTabBeat*, const ZnTabBeat*) const {}

bool ZnTabPainter::isSevenBitText (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    for (int i = 0; i < 500 && bytes[i] != 0; ++i)
        if (bytes[i] > 127)
            return false;
    return true;
}

juce::String ZnTabPainter::shownText (const juce::String& songText)
{
    auto shown = songText.substring (1);
    return isSevenBitText (shown) ? shown : juce::String();
}

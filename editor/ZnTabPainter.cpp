#include "editor/ZnTabPainter.h"

// Placeholder until the tablature drawing is built.

ZnTabPainter::ZnTabPainter() = default;

void ZnTabPainter::paintTrack (juce::Graphics&, const ZnTabTrack&, const ZnTabBeat*) const {}

void ZnTabPainter::drawBeat (juce::Graphics&, const ZnTabTrack&, const ZnTabBeat&, const ZnTabBeat*, const ZnTabBeat*) const {}

bool ZnTabPainter::isSevenBitText (const juce::String&)
{
    return false;
}

juce::String ZnTabPainter::shownText (const juce::String&)
{
    return {};
}

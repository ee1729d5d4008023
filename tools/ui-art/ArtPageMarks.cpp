#include "ArtPageMarks.h"

#include "ArtPalette.h"

#include <cmath>

using namespace ArtPalette;

namespace
{
const juce::Colour scaleInk { 0xff8a929c };

juce::String frequencyLabel (int hz)
{
    return hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz);
}

juce::String gainLabel (int db)
{
    return db > 0 ? "+" + juce::String (db) : juce::String (db);
}

/** Labels along a grid's frequency axis: log10 from 20 Hz to 20 kHz. */
void drawFrequencyScale (juce::Graphics& g, juce::Rectangle<float> row, juce::Typeface::Ptr face)
{
    const auto font = fontOf (face, row.getHeight());
    g.setFont (font);
    g.setColour (scaleInk);
    for (int hz : ArtPageMarks::scaleFrequencies)
    {
        const float x = row.getX() + row.getWidth() * (float) (std::log10 (hz / 20.0) / 3.0);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (40.0f, row.getHeight()).withCentre ({ x, row.getCentreY() }),
                    juce::Justification::centred, false);
    }
    g.drawText ("Hz", juce::Rectangle<float> (row.getRight() + 14.0f, row.getY(), 30.0f, row.getHeight()),
                juce::Justification::centredLeft, false);
}

/** Labels along a grid's gain axis: +18 dB at the top, -18 dB at the bottom.
    Each label is centred on its line but the lowest, which sits just above
    its line so that it ends before the frequency labels' row below the grid. */
void drawGainScale (juce::Graphics& g, juce::Rectangle<float> column, juce::Typeface::Ptr face)
{
    const float size = 10.0f;
    g.setFont (fontOf (face, size));
    g.setColour (scaleInk);
    for (int db : ArtPageMarks::scaleGains)
    {
        const float y = column.getY() + column.getHeight() * (float) (18 - db) / 36.0f;
        const float top = db == -18 ? y - size : y - size * 0.5f;
        g.drawText (gainLabel (db), juce::Rectangle<float> (column.getX(), top, column.getWidth(), size),
                    juce::Justification::centredLeft, false);
    }
    g.drawText ("dB", juce::Rectangle<float> (column.getX(), column.getY() - size * 1.8f, column.getWidth(), size),
                juce::Justification::centredLeft, false);
}

void drawName (juce::Graphics& g, juce::Rectangle<float> box, float size, const juce::String& align,
               const juce::String& words, juce::Typeface::Ptr face)
{
    g.setFont (fontOf (face, size));
    g.setColour (palette::inkDim);
    const auto justification = align == "l" ? juce::Justification::centredLeft
                             : align == "r" ? juce::Justification::centredRight
                                            : juce::Justification::centred;
    g.drawText (words.replace ("_", " "), box, justification, false);
}

/** The outline a value or combo box shows at rest, as its frame image
    draws it (the same radius and border colour, without the well). */
void drawBoxOutline (juce::Graphics& g, juce::Rectangle<float> box, bool light)
{
    const auto body = box.reduced (0.5f);
    const float radius = juce::jmin (4.0f, body.getHeight() * 0.25f);
    g.setColour (light ? juce::Colour (0xffc8c8c8) : juce::Colour (0xff353b42));
    g.drawRoundedRectangle (body.reduced (0.5f), radius, 1.0f);
}
} // namespace

bool ArtPageMarks::draw (juce::Graphics& g, juce::Point<float> origin, const juce::String& spec, juce::Typeface::Ptr face)
{
    const auto kind = spec.upToFirstOccurrenceOf ("@", false, false);
    if (kind != "text" && kind != "hz" && kind != "db" && kind != "box" && kind != "lbox")
        return false;
    const auto v = juce::StringArray::fromTokens (spec.fromFirstOccurrenceOf ("@", false, false), ",", {});
    if (v.size() < 4 || (kind == "text" && v.size() < 7))
        return true;
    const juce::Rectangle<float> area (origin.x + v[0].getFloatValue(), origin.y + v[1].getFloatValue(),
                                       v[2].getFloatValue(), v[3].getFloatValue());
    if (kind == "text")
        drawName (g, area, v[4].getFloatValue(), v[5], v[6], face);
    else if (kind == "hz")
        drawFrequencyScale (g, area, face);
    else if (kind == "db")
        drawGainScale (g, area, face);
    else
        drawBoxOutline (g, area, kind == "lbox");
    return true;
}

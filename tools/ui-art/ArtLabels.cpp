/*
 * Letters panels and draws note pictures straight into a frame the caller passes in, keeping
 * nothing between calls. Captions come from a table and are matched to an item by symbol, the bend
 * grid is laid out from fixed pixel offsets, and note symbols are outlines from ArtGlyphs
 * stretched to the frame. Each function shifts its drawing by the frame's position, so the frame
 * may lie anywhere in the image.
 */
#include "ArtLabels.h"

#include "ArtCaptions.h"
#include "ArtGlyphs.h"
#include "ArtPalette.h"

using namespace ArtPalette;

namespace
{
const juce::Colour captionInk { 0xffa3acb7 };
} // namespace

void ArtLabels::drawCaptions (juce::Graphics& g, juce::Typeface::Ptr face, const ArtItem& item, juce::Rectangle<float> r)
{
    if (item.group != "BinaryDataCommon")
        return;
    for (const auto& c : ArtCaptions::table)
    {
        if (item.symbol != c.symbol)
            continue;
        // Subtracting the origin turns the table's position into one inside the frame: x 130 with
        // originX 100 lands 30 pixels from the left edge.
        const juce::Rectangle<float> box ((float) (c.x - c.originX), (float) (c.y - c.originY), (float) c.w, (float) c.h);
        auto font = fontOf (face, juce::jmin (12.0f, (float) c.h));
        const float tw = font.getStringWidthFloat (c.text);
        // A caption that is too wide shrinks in proportion: 60 pixels of text at height 12 in a
        // 45-pixel box drop to height 9.
        if (tw > box.getWidth())
            font.setHeight (font.getHeight() * box.getWidth() / tw);
        g.setFont (font);
        g.setColour (captionInk);
        g.drawText (c.text, box.translated (r.getX(), r.getY()),
                    box.getHeight() > 20.0f ? juce::Justification::centredRight : juce::Justification::centred, false);
    }
}

void ArtLabels::drawBendGrid (juce::Graphics& g, juce::Typeface::Ptr face, juce::Rectangle<float> r)
{
    const auto o = r.getPosition();
    const float x0 = 34.0f, x1 = 374.0f;
    const float rowOf[] { 151.0f, 125.0f, 99.0f, 73.0f, 47.0f };   // value 0..4
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (juce::Rectangle<float> (o.x + x0, o.y + rowOf[4], x1 - x0, rowOf[0] - rowOf[4]));
    // quarter positions along the note
    for (int k = 0; k <= 4; ++k)
    {
        // Five lines bound four quarters: k = 2 falls at 34 + 340 * 2 / 4 = 204.
        const float x = o.x + x0 + (x1 - x0) * (float) k / 4.0f;
        g.setColour (juce::Colour (k == 0 || k == 4 ? 0x40ffffff : 0x1effffff));
        g.drawLine (x, o.y + rowOf[4], x, o.y + rowOf[0], 1.0f);
    }
    g.setFont (fontOf (face, 12.0f));
    for (int v = 0; v <= 4; ++v)
    {
        const float y = o.y + rowOf[v];
        g.setColour (v == 0 ? juce::Colour (0x80ffffff) : juce::Colour (0x38ffffff));
        g.drawLine (o.x + x0, y, o.x + x1, y, 1.0f);
        g.setColour (captionInk);
        g.drawText (juce::String (v), juce::Rectangle<float> (o.x + 12.0f, y - 7.0f, 16.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }
    // the strip below moves the editor: a caption and a grip
    g.setColour (captionInk);
    g.drawText ("Bend", juce::Rectangle<float> (o.x + x0, o.y + 158.0f, 80.0f, 20.0f), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0x40ffffff));
    for (int k = 0; k < 6; ++k)
        for (int row = 0; row < 2; ++row)
            g.fillEllipse (o.x + 180.0f + 6.0f * (float) k, o.y + 164.0f + 6.0f * (float) row, 2.5f, 2.5f);
}

void ArtLabels::drawNoteSymbol (juce::Graphics& g, const juce::String& glyph, juce::Rectangle<float> r, juce::Colour colour)
{
    auto p = ArtGlyphs::make (glyph);
    // The inset leaves room for the outer half of the 1.5-pixel rim, whose width the transform
    // does not scale. The fill comes last and covers the inner half.
    const auto fit = p.getTransformToScaleToFit (r.reduced (0.75f), false);
    g.setColour (juce::Colour (0xb0000000));
    g.strokePath (p, juce::PathStrokeType (1.5f), fit);
    g.setColour (colour);
    g.fillPath (p, fit);
}

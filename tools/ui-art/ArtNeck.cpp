#include "ArtNeck.h"

#include "ArtPalette.h"
#include "editor/XRDFretTables.h"

using namespace ArtPalette;
using T = XRDFretTables;

namespace
{
// Wood, lacquer and metal of the neck.
const juce::Colour boardTop { 0xff4a3427 };
const juce::Colour boardBottom { 0xff2a1c15 };
const juce::Colour lacquerTop { 0xff2b2724 };
const juce::Colour lacquerBottom { 0xff141211 };
const juce::Colour fretMetal { 0xffd9d6cc };
const juce::Colour fretShade { 0xff77736a };
const juce::Colour bone { 0xffe9e1c9 };
const juce::Colour pearl { 0xffe6e1d4 };

float cellCentre (int fret)
{
    return 0.5f * (float) (T::fretXL_[(size_t) fret] + T::fretXR_[(size_t) fret]);
}

/** Least-squares line y = a + b x through (cell centre of fret i, y of i). */
struct Line
{
    float a = 0.0f, b = 0.0f;
    float at (float x) const { return a + b * x; }
};

template <typename YOf>
Line fitAcrossFrets (YOf yOf)
{
    double mx = 0.0, my = 0.0;
    for (int i = 0; i < T::fretCount; ++i)
    {
        mx += cellCentre (i);
        my += yOf (i);
    }
    mx /= T::fretCount;
    my /= T::fretCount;
    double sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < T::fretCount; ++i)
    {
        const double dx = cellCentre (i) - mx;
        sxy += dx * (yOf (i) - my);
        sxx += dx * dx;
    }
    const double b = sxy / sxx;
    return { (float) (my - b * mx), (float) b };
}

Line bandCentre (int s)
{
    return fitAcrossFrets ([s] (int i) {
        return 0.5 * (T::fretY_[(size_t) (3 - s)][(size_t) i] + T::fretY_[(size_t) (4 - s)][(size_t) i]);
    });
}

// The board reaches a little beyond the outer row lines.
constexpr float boardMargin = 4.0f;
Line boardTopEdge()
{
    auto l = fitAcrossFrets ([] (int i) { return (double) T::fretY_[0][(size_t) i]; });
    l.a -= boardMargin;
    return l;
}
Line boardBottomEdge()
{
    auto l = fitAcrossFrets ([] (int i) { return (double) T::fretY_[(size_t) T::stringCount][(size_t) i]; });
    l.a += boardMargin;
    return l;
}

// The nut sits in the gap between the open-string cell and fret 1's cell;
// fret k (1..21) in the gap after cell k, the last fret just after cell 22.
float nutX() { return 0.5f * (float) (T::fretXR_[0] + T::fretXL_[1]); }
float fretX (int k)
{
    return k < T::highestFret ? 0.5f * (float) (T::fretXR_[(size_t) k] + T::fretXL_[(size_t) k + 1])
                              : (float) T::fretXR_[(size_t) T::highestFret] + 2.0f;
}
float boardEndX() { return fretX (T::highestFret) + 3.0f; }

/** The tuner posts on the headstock, in editor coordinates, for strings 0..3:
    the lower two (E, A) near the lower tuner knobs, the upper two (D, G)
    near the upper ones. */
juce::Point<float> postOf (int s)
{
    static const juce::Point<float> posts[] { { 168.5f, 232.0f }, { 97.5f, 232.0f }, { 94.5f, 186.0f }, { 166.5f, 184.0f } };
    return posts[s];
}

/** The strings between the nut and their posts, editor coordinates. */
void drawHeadStrings (juce::Graphics& g, juce::Point<float> origin)
{
    static const float widths[] { 2.6f, 2.2f, 1.8f, 1.5f };
    for (int s = 0; s < T::stringCount; ++s)
    {
        const juce::Point<float> from (nutX() + 1.0f, ArtNeck::stringCentreY (s, nutX()));
        const auto to = postOf (s);
        const juce::Line<float> l (from + origin, to + origin);
        g.setColour (juce::Colour (0x70000000));
        g.drawLine (l.getStartX(), l.getStartY() + 1.5f, l.getEndX(), l.getEndY() + 1.5f, widths[s] + 1.0f);
        g.setColour (juce::Colour (0xffc9c2b0));
        g.drawLine (l, widths[s]);
    }
}

juce::Path boardOutline (juce::Point<float> o, float fromX, float toX)
{
    const auto top = boardTopEdge(), bottom = boardBottomEdge();
    juce::Path p;
    p.startNewSubPath (o.x + fromX, o.y + top.at (fromX));
    p.lineTo (o.x + toX, o.y + top.at (toX));
    p.lineTo (o.x + toX, o.y + bottom.at (toX));
    p.lineTo (o.x + fromX, o.y + bottom.at (fromX));
    p.closeSubPath();
    return p;
}
} // namespace

float ArtNeck::stringCentreY (int s, float editorX)
{
    return bandCentre (s).at (editorX);
}

void ArtNeck::drawNeck (juce::Graphics& g, juce::Point<float> o)
{
    const float left = (float) T::boundsX, right = (float) (T::boundsX + T::boundsWidth);
    const float top = (float) T::boundsY, bottom = (float) (T::boundsY + T::boundsHeight);
    const auto topEdge = boardTopEdge(), bottomEdge = boardBottomEdge();

    // the body beyond the last fret: lacquer with a pickup and a bridge
    {
        // the body's upper and lower horns reach out towards the neck; the
        // view's right edge cuts the rest of it
        const float bodyX = boardEndX() - 20.0f, midY = 0.5f * (top + bottom);
        juce::Path body;
        body.startNewSubPath (o.x + right, o.y + top + 3.0f);
        body.cubicTo (o.x + 1060.0f, o.y + top + 2.0f, o.x + bodyX - 10.0f, o.y + top + 4.0f, o.x + bodyX, o.y + top + 22.0f);
        body.cubicTo (o.x + bodyX + 8.0f, o.y + top + 34.0f, o.x + bodyX + 16.0f, o.y + midY - 10.0f, o.x + bodyX + 16.0f, o.y + midY);
        body.cubicTo (o.x + bodyX + 16.0f, o.y + midY + (bottom - midY) * 0.6f, o.x + bodyX - 6.0f, o.y + bottom - 24.0f, o.x + bodyX - 14.0f, o.y + bottom - 16.0f);
        body.cubicTo (o.x + bodyX - 4.0f, o.y + bottom - 2.0f, o.x + 1060.0f, o.y + bottom - 3.0f, o.x + right, o.y + bottom - 3.0f);
        body.closeSubPath();
        g.setGradientFill (juce::ColourGradient (lacquerTop, 0.0f, o.y + top, lacquerBottom, 0.0f, o.y + bottom, false));
        g.fillPath (body);
        g.setColour (juce::Colour (0x26ffffff));
        g.strokePath (body, juce::PathStrokeType (1.0f));

        auto across = [&] (float x, float w, float pad) {
            return juce::Rectangle<float> (o.x + x, o.y + topEdge.at (x) - pad, w,
                                           bottomEdge.at (x) - topEdge.at (x) + 2.0f * pad);
        };
        const auto pickup = across (1010.0f, 34.0f, 2.0f);
        g.setColour (juce::Colour (0xff0b0b0c));
        g.fillRoundedRectangle (pickup, 4.0f);
        g.setColour (juce::Colour (0x33ffffff));
        g.drawRoundedRectangle (pickup.reduced (0.5f), 4.0f, 1.0f);
        const float bridgeX = 1128.0f;
        const auto bridge = across (bridgeX, 30.0f, 5.0f);
        g.setGradientFill (juce::ColourGradient (fretMetal, bridge.getX(), 0.0f, fretShade, bridge.getRight(), 0.0f, false));
        g.fillRoundedRectangle (bridge, 3.0f);
        for (int s = 0; s < T::stringCount; ++s)
        {
            const float poleY = o.y + stringCentreY (s, 1027.0f);
            g.setColour (juce::Colour (0xff8d8a82));
            g.fillEllipse (o.x + 1018.0f, poleY - 2.5f, 5.0f, 5.0f);
            g.fillEllipse (o.x + 1031.0f, poleY - 2.5f, 5.0f, 5.0f);
            const float saddleY = o.y + stringCentreY (s, bridgeX + 8.0f);
            g.setColour (juce::Colour (0xff4e4b45));
            g.fillRoundedRectangle (o.x + bridgeX + 4.0f, saddleY - 3.0f, 14.0f, 6.0f, 1.5f);
        }
    }

    // shadow, then the board from the view's left edge to beyond the last fret
    g.setColour (juce::Colour (0x66000000));
    g.fillPath (boardOutline (o, left, boardEndX()), juce::AffineTransform::translation (0.0f, 4.0f));
    const auto board = boardOutline (o, nutX(), boardEndX());
    g.setGradientFill (juce::ColourGradient (boardTop, 0.0f, o.y + topEdge.at (nutX()), boardBottom, 0.0f,
                                             o.y + bottomEdge.at (boardEndX()), false));
    g.fillPath (board);
    {
        // grain: faint streaks along the board, the same on every run
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (board);
        juce::Random random (0x6e65636b);
        for (int k = 0; k < 60; ++k)
        {
            const float t = random.nextFloat();
            const float x0 = nutX() + random.nextFloat() * (boardEndX() - nutX());
            const float len = 40.0f + 160.0f * random.nextFloat();
            const float y0 = topEdge.at (x0) + t * (bottomEdge.at (x0) - topEdge.at (x0));
            const float y1 = topEdge.at (x0 + len) + t * (bottomEdge.at (x0 + len) - topEdge.at (x0 + len));
            g.setColour ((k % 2 == 0 ? juce::Colours::black : juce::Colour (0xffb08a60)).withAlpha (0.10f));
            g.drawLine (o.x + x0, o.y + y0, o.x + x0 + len, o.y + y1, 0.8f);
        }
    }
    // the headstock's face between the view's edge and the nut
    const auto face = boardOutline (o, left, nutX());
    g.setGradientFill (juce::ColourGradient (lacquerTop, 0.0f, o.y + topEdge.at (left), lacquerBottom, 0.0f,
                                             o.y + bottomEdge.at (left), false));
    g.fillPath (face);
    g.setColour (juce::Colour (0x30ffffff));
    g.drawLine (o.x + left, o.y + topEdge.at (left) + 0.5f, o.x + boardEndX(), o.y + topEdge.at (boardEndX()) + 0.5f, 1.0f);
    g.setColour (juce::Colour (0x50000000));
    g.drawLine (o.x + left, o.y + bottomEdge.at (left) - 0.5f, o.x + boardEndX(), o.y + bottomEdge.at (boardEndX()) - 0.5f, 1.0f);

    // inlays in the middle of their cells, between the strings; two at 12
    for (int fret : { 3, 5, 7, 9, 12, 15, 17, 19, 21 })
    {
        const float x = o.x + cellCentre (fret);
        const auto rowY = [fret] (int row) { return (float) T::fretY_[(size_t) row][(size_t) fret]; };
        const float r = 3.5f;
        const bool twin = fret == 12;
        for (int row = twin ? 1 : 2; row <= (twin ? 3 : 2); row += 2)
        {
            const float y = o.y + rowY (row);
            g.setColour (pearl.withAlpha (0.85f));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
            g.setColour (juce::Colour (0x40000000));
            g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 0.8f);
        }
    }

    // frets: 2-pixel wires centred in the gaps between neighbouring cells
    for (int k = 1; k <= T::highestFret; ++k)
    {
        const float x = fretX (k);
        const float y0 = topEdge.at (x), y1 = bottomEdge.at (x);
        g.setColour (fretMetal);
        g.fillRect (o.x + x - 1.0f, o.y + y0, 1.0f, y1 - y0);
        g.setColour (fretShade);
        g.fillRect (o.x + x, o.y + y0, 1.0f, y1 - y0);
    }

    // the nut, filling most of its gap
    {
        const float x = nutX();
        const auto nut = juce::Rectangle<float> (o.x + x - 2.0f, o.y + topEdge.at (x) - 1.0f, 4.0f,
                                                 bottomEdge.at (x) - topEdge.at (x) + 2.0f);
        g.setGradientFill (juce::ColourGradient (bone, nut.getX(), 0.0f, bone.darker (0.35f), nut.getRight(), 0.0f, false));
        g.fillRoundedRectangle (nut, 1.0f);
    }

    // the strings' last stretch from the nut towards the posts
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (juce::Rectangle<float> (o.x + left, o.y + top, nutX() - left, bottom - top).toNearestInt());
        drawHeadStrings (g, o);
    }
}

void ArtNeck::drawHead (juce::Graphics& g, juce::Rectangle<float> r)
{
    // head-local outline: the top edge steps up between the upper knobs and
    // the bottom edge steps down between the lower ones, so no knob frame is
    // covered; on the right it narrows into the neck (hidden under the
    // fretboard view).
    const auto o = r.getPosition();
    const auto topEdge = boardTopEdge(), bottomEdge = boardBottomEdge();
    const float joinX = (float) (T::boundsX - T::headX) - 2.0f;
    const float neckTop = topEdge.at ((float) T::boundsX) - (float) T::headY;
    const float neckBottom = bottomEdge.at ((float) T::boundsX) - (float) T::headY;
    juce::Path p;
    p.startNewSubPath (o.x + 24.0f, o.y + 10.5f);
    p.lineTo (o.x + 84.0f, o.y + 10.5f);
    p.cubicTo (o.x + 95.0f, o.y + 10.5f, o.x + 96.0f, o.y + 4.5f, o.x + 106.0f, o.y + 4.5f);
    p.lineTo (o.x + 156.0f, o.y + 4.5f);
    p.cubicTo (o.x + 166.0f, o.y + 4.5f, o.x + 168.0f, o.y + neckTop, o.x + joinX, o.y + neckTop);
    p.lineTo (o.x + r.getWidth(), o.y + neckTop);
    p.lineTo (o.x + r.getWidth(), o.y + neckBottom);
    p.lineTo (o.x + joinX, o.y + neckBottom);
    p.cubicTo (o.x + 168.0f, o.y + neckBottom, o.x + 166.0f, o.y + 79.5f, o.x + 157.0f, o.y + 79.5f);
    p.lineTo (o.x + 108.0f, o.y + 79.5f);
    p.cubicTo (o.x + 98.0f, o.y + 79.5f, o.x + 96.0f, o.y + 74.5f, o.x + 86.0f, o.y + 74.5f);
    p.lineTo (o.x + 30.0f, o.y + 74.5f);
    p.cubicTo (o.x + 10.0f, o.y + 74.5f, o.x + 2.0f, o.y + 58.0f, o.x + 3.0f, o.y + 42.0f);
    p.cubicTo (o.x + 4.0f, o.y + 24.0f, o.x + 10.0f, o.y + 10.5f, o.x + 24.0f, o.y + 10.5f);
    p.closeSubPath();

    g.setGradientFill (juce::ColourGradient (lacquerTop.brighter (0.15f), 0.0f, o.y + 5.0f, lacquerBottom, 0.0f,
                                             o.y + 80.0f, false));
    g.fillPath (p);
    {
        // a soft gloss along the upper half
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (p);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x22ffffff), 0.0f, o.y + 10.0f, juce::Colour (0x00ffffff), 0.0f,
                                                 o.y + 40.0f, false));
        g.fillRect (r);
    }
    g.setColour (juce::Colour (0x40ffffff));
    g.strokePath (p, juce::PathStrokeType (1.0f));

    // the maker's bevel: an inner line that follows the outline
    g.setColour (juce::Colour (0x18ffffff));
    g.strokePath (p, juce::PathStrokeType (1.0f), juce::AffineTransform::scale (0.94f, 0.86f, o.x + 100.0f, o.y + 42.0f));

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (p);
        drawHeadStrings (g, { o.x - (float) T::headX, o.y - (float) T::headY });
    }
    // tuner posts with their bushings
    for (int s = 0; s < T::stringCount; ++s)
    {
        const auto c = postOf (s) + juce::Point<float> (o.x - (float) T::headX, o.y - (float) T::headY);
        g.setColour (juce::Colour (0xff0c0c0c));
        g.fillEllipse (c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
        g.setGradientFill (juce::ColourGradient (fretMetal, c.x - 3.0f, c.y - 3.0f, fretShade, c.x + 3.0f, c.y + 3.0f, false));
        g.fillEllipse (c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f);
        g.setColour (juce::Colour (0xff3a3834));
        g.fillEllipse (c.x - 1.5f, c.y - 1.5f, 3.0f, 3.0f);
    }
}

void ArtNeck::drawTuner (juce::Graphics& g, juce::Rectangle<float> r, int frame, bool headAbove)
{
    // The shaft runs from the frame's edge at the headstock to the wing; the
    // wing turns with the tuning (it looks narrower as it turns away).
    const float cx = r.getCentreX();
    const float wingH = 28.0f;
    const float wingCy = headAbove ? r.getY() + 26.0f : r.getY() + 21.0f;
    const float shaftFrom = headAbove ? r.getY() : r.getBottom();
    const float shaftTo = wingCy;
    g.setGradientFill (juce::ColourGradient (fretMetal, cx - 3.0f, 0.0f, fretShade, cx + 3.0f, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (cx - 3.0f, juce::jmin (shaftFrom, shaftTo), 6.0f, std::abs (shaftTo - shaftFrom)));

    // the wing turns a little from frame to frame; its width stays, so the
    // knob keeps its place and size in every frame
    const float turn = 0.35f * (float) (juce::jlimit (0, 2, frame) - 1);
    const auto wing = juce::Rectangle<float> (24.0f, wingH).withCentre ({ cx, wingCy });
    const auto spin = juce::AffineTransform::rotation (turn, cx, wingCy);
    juce::Path shape;
    shape.addEllipse (wing);
    g.setColour (juce::Colour (0x66000000));
    g.fillPath (shape, spin.translated (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f0ea), wing.getX(), wing.getY(), juce::Colour (0xff6f6c65),
                                             wing.getRight(), wing.getBottom(), false));
    g.fillPath (shape, spin);
    g.setColour (juce::Colour (0xff3d3b37));
    g.strokePath (shape, juce::PathStrokeType (1.0f), spin);
    // the hub and a grip line along the wing
    g.setColour (juce::Colour (0xff9b978e));
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (wing.getCentre()));
    juce::Path grip;
    grip.startNewSubPath (cx, wing.getY() + 4.0f);
    grip.lineTo (cx, wingCy - 6.0f);
    g.setColour (juce::Colour (0x80ffffff));
    g.strokePath (grip, juce::PathStrokeType (1.5f), spin);
}

void ArtNeck::drawString (juce::Graphics& g, juce::Rectangle<float> r, int frame, int s)
{
    // the strip is drawn where the editor places it, so the line follows
    // the band's centre in editor coordinates
    const auto bounds = T::stringBound (s);
    static const float thickness[] { 4.2f, 3.5f, 2.9f, 2.3f };
    const float th = thickness[s];
    const float amp = frame == 0 ? 0.0f : (frame == 1 ? 1.6f : -1.6f);
    const auto line = bandCentre (s);
    juce::Path p;
    for (int i = 0; i <= 200; ++i)
    {
        const float t = (float) i / 200.0f;
        const float x = r.getX() + r.getWidth() * t;
        const float y = r.getY() + line.at ((float) bounds.getX() + x - r.getX()) - (float) bounds.getY()
                        + amp * std::sin (t * kPi);
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    g.setColour (juce::Colour (0x60000000));
    g.strokePath (p, juce::PathStrokeType (th + 1.0f), juce::AffineTransform::translation (0.0f, 2.0f));
    const float midY = r.getY() + line.at ((float) bounds.getCentreX()) - (float) bounds.getY();
    juce::ColourGradient metal (juce::Colour (0xffe9e3d2), 0.0f, midY - th, juce::Colour (0xff7d7668), 0.0f, midY + th, false);
    g.setGradientFill (metal);
    g.strokePath (p, juce::PathStrokeType (th));
    if (s < 2)
    {
        // winding on the two thick strings
        g.setColour (juce::Colour (0x30000000));
        for (float x = r.getX(); x < r.getRight(); x += 3.0f)
        {
            const float y = r.getY() + line.at ((float) bounds.getX() + x - r.getX()) - (float) bounds.getY()
                            + amp * std::sin ((x - r.getX()) / r.getWidth() * kPi);
            g.drawLine (x, y - th / 2, x + 1.5f, y + th / 2, 0.7f);
        }
    }
}

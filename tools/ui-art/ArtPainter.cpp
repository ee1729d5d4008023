/*
 * Paints one catalogue item into an image: the item's frames are stacked from top to bottom, and
 * each is drawn by the branch that its style name selects. The entry point clips to one frame at a
 * time and hands it to the style dispatcher, which works out a state or value from the frame
 * number and calls the drawing method for that kind of control. Pages go further and read a small
 * list of sections from the item's glyph text, passing some of them on to the neck, label and page
 * mark helpers. The typeface given at construction is used for all lettering, and the drawing
 * methods are const, so items can be drawn in any order.
 */
#include "ArtPainter.h"

#include "ArtFaderTracks.h"
#include "ArtGlyphs.h"
#include "ArtLabels.h"
#include "ArtNeck.h"
#include "ArtPageMarks.h"
#include "ArtPalette.h"

using namespace ArtPalette;

namespace
{
/** A fader's track along the middle of r: a narrow well with a deep accent
    rim, upright when r is taller than wide. */
void drawFaderTrack (juce::Graphics& g, juce::Rectangle<float> r)
{
    // A square frame counts as horizontal, because only a strictly taller one is upright.
    const bool vertical = r.getHeight() > r.getWidth();
    // The slot is 4 pixels thick and stops 2 pixels short of both ends: a frame of 20 by 100 gives
    // a slot of 4 by 96.
    const auto slot = vertical ? r.withSizeKeepingCentre (4.0f, r.getHeight() - 4.0f)
                               : r.withSizeKeepingCentre (r.getWidth() - 4.0f, 4.0f);
    g.setColour (palette::well);
    g.fillRoundedRectangle (slot, 2.0f);
    g.setColour (palette::accentDeep);
    g.drawRoundedRectangle (slot, 2.0f, 1.0f);
}
} // namespace

ArtPainter::ArtPainter (juce::Typeface::Ptr textFace) : face (std::move (textFace)) {}

// Tells whether drawFrame has a branch for the style. The list and those branches must be kept in
// step: a style named only here would pass this test and yet leave its frames transparent. The
// comparison is case-sensitive.
bool ArtPainter::knowsStyle (const juce::String& s)
{
    static const juce::StringArray styles { "button", "toggle", "lightbutton", "textbutton", "lighttextbutton",
                                            "field", "lightfield", "knob", "meter", "thumb", "page", "panel",
                                            "cursor", "icon", "check", "radio", "tick", "chevron", "titleglyph",
                                            "hoverbox", "glow", "info", "dash", "tab", "circlebase", "circlesectors",
                                            "string", "dot", "fader", "badge", "point", "wheel", "stars",
                                            "handle", "hbar", "faderstrip", "key", "head", "tuner", "notesymbol" };
    return styles.contains (s);
}

// Returns a transparent ARGB image with the item's frames painted one below the other. The item
// needs at least one frame, since the height is divided by the count.
juce::Image ArtPainter::draw (const ArtItem& item) const
{
    juce::Image img (juce::Image::ARGB, item.width, item.height, true);
    juce::Graphics g (img);
    // Integer division, so rows left over at the bottom stay transparent: height 100 with 3 frames
    // gives 33 rows each and leaves one empty.
    const int fh = item.height / item.frames;
    for (int f = 0; f < item.frames; ++f)
    {
        // The saved state must be restored after every frame. Clip regions only ever intersect, so
        // without it the second frame's clip would be empty and nothing more would be drawn. The
        // clip also lets styles paint past their frame's edge without marking the next one.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, f * fh, item.width, fh);
        drawFrame (g, item, juce::Rectangle<float> (0.0f, (float) (f * fh), (float) item.width, (float) fh), f);
    }
    return img;
}

// Draws either text or a picture into box, in one colour. A glyph starting with "t:" is text with
// "_" for spaces, an empty one or "-" draws nothing, and any other is a name looked up in
// ArtGlyphs.
void ArtPainter::drawGlyph (juce::Graphics& g, const juce::String& glyph, juce::Rectangle<float> box,
                            juce::Colour colour) const
{
    if (glyph.isEmpty() || glyph == "-")
        return;
    g.setColour (colour);
    if (glyph.startsWith ("t:"))
    {
        const auto text = glyph.substring (2).replace ("_", " ");
        auto font = fontOf (face, box.getHeight() * 0.62f);
        const float tw = font.getStringWidthFloat (text);
        // Long text is shrunk to 92 percent of the box: in a box 50 wide the limit is 46, so text
        // measuring 60 at height 12 drops to 9.2.
        if (tw > box.getWidth() * 0.92f)
            font.setHeight (font.getHeight() * box.getWidth() * 0.92f / tw);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, false);
        return;
    }
    auto p = ArtGlyphs::make (glyph);
    // Pictures live in a unit square, so scaling by the box size and then moving to its corner
    // places them. The two axes scale separately, and a box that is not square distorts the
    // picture.
    g.fillPath (p, juce::AffineTransform::scale (box.getWidth(), box.getHeight()).translated (box.getX(), box.getY()));
}

// Paints the body, then the border, then the glyph on top. The light variant has its own greys and
// leaves out the highlight line; both take the item's accent for the pressed border and glyph.
void ArtPainter::drawButton (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r, int state,
                             bool light) const
{
    // state: 0 normal, 1 hover, 2 pressed or on
    const auto body = r.reduced (1.0f);
    // The shorter side sets the corner radius, so wide and narrow buttons of the same height have
    // the same corners.
    const float radius = juce::jmin (body.getWidth(), body.getHeight()) * 0.2f;
    juce::Colour top, bottom;
    if (light)
    {
        top = state == 2 ? juce::Colour (0xff1cb6ee) : (state == 1 ? juce::Colour (0xffffffff) : juce::Colour (0xfffbfbfb));
        bottom = state == 2 ? juce::Colour (0xff0094c9) : (state == 1 ? juce::Colour (0xffeaeaea) : juce::Colour (0xffe2e2e2));
    }
    else
    {
        top = state == 2 ? palette::pressedTop : (state == 1 ? palette::hoverTop : palette::raisedTop);
        bottom = state == 2 ? palette::pressedBottom : (state == 1 ? palette::hoverBottom : palette::raisedBottom);
    }
    g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, radius);

    const auto accent = accentOf (item, palette::accent);
    if (state == 2)
    {
        g.setColour (accent.withAlpha (light ? 0.9f : 0.75f));
        g.drawRoundedRectangle (body.reduced (0.5f), radius, 1.0f);
    }
    else
    {
        g.setColour (light ? juce::Colour (0xffbdbdbd) : palette::edge);
        g.drawRoundedRectangle (body.reduced (0.5f), radius, 1.0f);
        if (! light)
        {
            g.setColour (palette::highlight);
            // The line begins and ends one radius in from the sides, so it does not run over the
            // rounded corners.
            g.drawHorizontalLine ((int) body.getY() + 1, body.getX() + radius, body.getRight() - radius);
        }
    }

    // Pictures get a centred square of 72 percent of the shorter side, while text gets nearly the
    // whole body. A frame of 32 by 22 has a body of 30 by 20 and so a picture of 14.4 pixels.
    const float side = juce::jmin (body.getWidth(), body.getHeight()) * 0.72f;
    auto glyphBox = item.glyph.startsWith ("t:") ? body.reduced (3.0f, 2.0f)
                                                 : juce::Rectangle<float> (side, side).withCentre (body.getCentre());
    const auto ink = light ? juce::Colour (0xff3c3c3c) : palette::ink;
    // Lamps change the glyph's colour only in state 2; under hover just the body differs. The
    // early return keeps the ordinary glyph from being drawn over the lamp's.
    if (hasFlag (item, "lamp"))
    {
        // a lamp: dark and dim when off, glowing when on
        if (state == 2)
        {
            const auto c = body.getCentre();
            // The radial gradient fades to the same accent at zero alpha, reaching it at half the
            // body's width from the centre, so the glow has no hard edge at the sides.
            g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.55f), c.x, c.y, accent.withAlpha (0.0f),
                                                     c.x + body.getWidth() * 0.5f, c.y, true));
            g.fillEllipse (body);
        }
        drawGlyph (g, item.glyph, glyphBox, state == 2 ? accent.brighter (0.4f) : palette::inkDim.darker (0.5f));
        return;
    }
    drawGlyph (g, item.glyph, glyphBox, state == 2 ? accent : ink);
}

// Paints a value or combo box whose state shows in the border and in the arrow: 0 at rest, 1
// hover, 2 active. The glyph "arrow" puts a triangle at the right end; any other picture sits at
// the left in dim ink.
void ArtPainter::drawField (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r, int state, bool light) const
{
    const auto body = r.reduced (0.5f);
    // Low fields get a smaller radius than 4 pixels: a body 12 high uses 3.
    const float radius = juce::jmin (4.0f, body.getHeight() * 0.25f);
    g.setColour (light ? juce::Colour (0xffffffff) : palette::well);
    g.fillRoundedRectangle (body, radius);
    const auto border = state == 2 ? palette::accent
                                   : (state == 1 ? (light ? juce::Colour (0xff8fcbe6) : juce::Colour (0xff56606b))
                                                 : (light ? juce::Colour (0xffc8c8c8) : juce::Colour (0xff353b42)));
    g.setColour (border);
    g.drawRoundedRectangle (body.reduced (0.5f), radius, 1.0f);
    if (! light)
    {
        g.setColour (juce::Colour (0x40000000));
        g.drawHorizontalLine ((int) body.getY() + 1, body.getX() + radius, body.getRight() - radius);
    }
    if (item.glyph == "arrow")
    {
        const float s = juce::jmin (8.0f, body.getHeight() * 0.35f);
        // The triangle reaches half of s to either side of cx, so its gap to the right edge is 4
        // pixels plus half of s.
        const float cx = body.getRight() - s - 4.0f, cy = body.getCentreY();
        juce::Path p;
        p.addTriangle (cx - s * 0.5f, cy - s * 0.25f, cx + s * 0.5f, cy - s * 0.25f, cx, cy + s * 0.35f);
        g.setColour (state == 2 ? palette::accent : (light ? juce::Colour (0xff606060) : palette::inkDim));
        g.fillPath (p);
    }
    else if (item.glyph.isNotEmpty() && item.glyph != "-")
    {
        const float side = body.getHeight() * 0.7f;
        // The centre lies 0.7 of a side from the left edge, which leaves a gap of 0.2 of a side: a
        // body 20 high has a picture 14 wide starting 2.8 pixels in.
        drawGlyph (g, item.glyph, juce::Rectangle<float> (side, side).withCentre ({ body.getX() + side * 0.7f, body.getCentreY() }),
                   palette::inkDim);
    }
}

// Draws a knob for a value from 0 to 1: a dark track, the lit part of it, the cap with its shadow,
// and a pointer. All sizes derive from the shorter side of the frame.
void ArtPainter::drawKnob (juce::Graphics& g, juce::Rectangle<float> r, float value) const
{
    const float size = juce::jmin (r.getWidth(), r.getHeight());
    const auto c = r.getCentre();
    const float outer = size * 0.46f;
    const float rad = size * 0.34f;
    // Angles are measured clockwise from twelve o'clock, so the sweep runs from -135 to 135
    // degrees and leaves the gap at the bottom. Value 0.5 points straight up and 0.75 gives 67.5
    // degrees.
    const float a0 = -kPi * 0.75f, a1 = kPi * 0.75f;
    const float a = a0 + (a1 - a0) * value;

    juce::Path track;
    track.addCentredArc (c.x, c.y, outer - 1.5f, outer - 1.5f, 0.0f, a0, a1, true);
    g.setColour (palette::well);
    g.strokePath (track, juce::PathStrokeType (size * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // At 0 the lit arc would have no length, so it is left out and only the track shows.
    if (value > 0.0f)
    {
        juce::Path lit;
        lit.addCentredArc (c.x, c.y, outer - 1.5f, outer - 1.5f, 0.0f, a0, a, true);
        g.setColour (palette::accent);
        g.strokePath (lit, juce::PathStrokeType (size * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (0x66000000));
    g.fillEllipse (c.x - rad, c.y - rad + size * 0.03f, rad * 2, rad * 2);
    juce::ColourGradient cap (juce::Colour (0xff5a626c), c.x - rad * 0.4f, c.y - rad * 0.6f,
                              juce::Colour (0xff23272c), c.x + rad * 0.5f, c.y + rad, true);
    g.setGradientFill (cap);
    g.fillEllipse (c.x - rad, c.y - rad, rad * 2, rad * 2);
    g.setColour (palette::edge);
    g.drawEllipse (c.x - rad, c.y - rad, rad * 2, rad * 2, 1.0f);

    // Sine goes to x and minus cosine to y because angle 0 points up while y grows downwards. Both
    // points lie on the same ray, at 30 and 80 percent of the cap's radius.
    const juce::Point<float> tip (c.x + std::sin (a) * rad * 0.8f, c.y - std::cos (a) * rad * 0.8f);
    const juce::Point<float> base (c.x + std::sin (a) * rad * 0.3f, c.y - std::cos (a) * rad * 0.3f);
    g.setColour (juce::Colours::white);
    g.drawLine ({ base, tip }, juce::jmax (1.5f, size * 0.05f));
}

// Fills the frame with a full bar of segments, not a level: "down" makes it start at the top with
// an amber to red ramp, and "unlit" draws the same segments darkened.
void ArtPainter::drawMeter (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r) const
{
    const bool fromTop = hasFlag (item, "down");
    const bool unlit = hasFlag (item, "unlit");
    const int segH = 3;
    // The height is cut to whole pixels before the integer division, so only whole segments are
    // drawn. A frame 100 high has 33, and the odd pixel stays empty at the end away from the base.
    const int n = (int) r.getHeight() / segH;
    for (int i = 0; i < n; ++i)
    {
        // The lower limit of 1 avoids dividing by zero when there is room for just one segment.
        const float level = (float) i / (float) juce::jmax (1, n - 1);   // 0 at the base of the bar
        // Upward bars go from green to yellow over the first 70 percent and on to red over the
        // rest, so level 0.85 is halfway between yellow and red.
        juce::Colour c = fromTop ? juce::Colour (0xffecb400).interpolatedWith (juce::Colour (0xffec3c00), level)
                                 : (level < 0.7f ? juce::Colour (0xff2fd07a).interpolatedWith (juce::Colour (0xffd8e03c), level / 0.7f)
                                                 : juce::Colour (0xffd8e03c).interpolatedWith (juce::Colour (0xffec3c00), (level - 0.7f) / 0.3f));
        const float y = fromTop ? r.getY() + (float) (i * segH) : r.getBottom() - (float) ((i + 1) * segH);
        g.setColour (unlit ? c.withSaturation (0.25f).withBrightness (0.22f) : c);
        // One pixel less than the segment height leaves a dark gap between neighbours.
        g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, (float) segH - 1.0f);
    }
}

// Paints a page in layers: gradient, grid, the sections of the glyph text, fader tracks, border
// and finally captions, so later layers lie on top. Sections are painted in the order they are
// listed.
void ArtPainter::drawPage (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r) const
{
    g.setGradientFill (juce::ColourGradient (palette::pageTop, 0.0f, r.getY(), palette::pageBottom, 0.0f, r.getBottom(), false));
    g.fillRect (r);

    // faint engineering grid
    g.setColour (juce::Colour (0x08ffffff));
    for (float x = r.getX() + 10.0f; x < r.getRight(); x += 10.0f)
        g.drawVerticalLine ((int) x, r.getY(), r.getBottom());
    for (float y = r.getY() + 10.0f; y < r.getBottom(); y += 10.0f)
        g.drawHorizontalLine ((int) y, r.getX(), r.getRight());

    // inset sections given as "x,y,w,h;..." in the glyph column (shaded
    // dark, or filled with the accent colour when the row gives one), and half
    // rings as "up@cx,cy,r1,r2,..." (opening upwards, with a centre mark) or
    // "down@cx,cy,r1,r2,..." (opening downwards)
    const auto insetFill = accentOf (item, juce::Colour (0x55000000));
    for (const auto& spec : juce::StringArray::fromTokens (item.glyph, ";", {}))
    {
        // This name and "bendgrid@" must be tested before the general "@" case. There they would
        // match no page mark, fall through to drawHalfRings with too few values, and vanish
        // without a message.
        if (spec == "neck@")
        {
            ArtNeck::drawNeck (g, r.getPosition());
            continue;
        }
        if (spec == "bendgrid@")
        {
            ArtLabels::drawBendGrid (g, face, r);
            continue;
        }
        if (spec.containsChar ('@'))
        {
            // ArtPageMarks::draw returns true for its own kinds even when their values are
            // incomplete, so only other kinds are tried as half rings.
            if (! ArtPageMarks::draw (g, r.getPosition(), spec, face))
                drawHalfRings (g, r.getPosition(), spec);
            continue;
        }
        const auto v = juce::StringArray::fromTokens (spec, ",", {});
        // Sections that do not have exactly four values are skipped, which also lets "-" stand for
        // a page without insets.
        if (v.size() != 4)
            continue;
        const juce::Rectangle<float> s (r.getX() + v[0].getFloatValue(), r.getY() + v[1].getFloatValue(),
                                        v[2].getFloatValue(), v[3].getFloatValue());
        g.setColour (insetFill);
        g.fillRoundedRectangle (s, 6.0f);
        g.setColour (juce::Colour (0x14ffffff));
        g.drawRoundedRectangle (s.reduced (0.5f), 6.0f, 1.0f);
    }

    // the tracks of the faders the page's view puts on it
    if (item.group == "BinaryDataCommon")
        for (const auto& t : ArtFaderTracks::table)
            if (item.symbol == t.symbol)
                drawFaderTrack (g, t.fader.translated (-ArtFaderTracks::viewOriginX, -ArtFaderTracks::viewOriginY)
                                       .toFloat()
                                       .translated (r.getX(), r.getY()));

    g.setColour (juce::Colour (0x18ffffff));
    g.drawHorizontalLine ((int) r.getY(), r.getX(), r.getRight());
    g.setColour (palette::edge);
    g.drawRect (r, 1.0f);
    ArtLabels::drawCaptions (g, face, item, r);
}

// Draws concentric half circles from a list of centre x, centre y and one or more radii, joined by
// a line through the centre. Kinds other than "up" are drawn as opening downwards.
void ArtPainter::drawHalfRings (juce::Graphics& g, juce::Point<float> origin, const juce::String& spec) const
{
    const bool up = spec.upToFirstOccurrenceOf ("@", false, false) == "up";
    const auto v = juce::StringArray::fromTokens (spec.fromFirstOccurrenceOf ("@", false, false), ",", {});
    if (v.size() < 3)
        return;
    const juce::Point<float> c (origin.x + v[0].getFloatValue(), origin.y + v[1].getFloatValue());
    // JUCE's arc angles run clockwise from twelve o'clock.
    const float from = up ? -0.5f * kPi : 0.5f * kPi;
    // Each arc covers half a turn: "up" goes from nine o'clock over the top to three, the other
    // kind from three through the bottom to nine. The first and last radii are drawn brighter than
    // those between.
    for (int k = 2; k < v.size(); ++k)
    {
        const float radius = v[k].getFloatValue();
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, from + kPi, true);
        g.setColour (k == 2 || k == v.size() - 1 ? juce::Colour (0x40ffffff) : juce::Colour (0x22ffffff));
        g.strokePath (arc, juce::PathStrokeType (1.0f));
    }
    juce::Path base;
    // The last radius sets the length of the base line, so the largest has to come last. With
    // "up@100,80,20,40,60" the line runs from x 40 to 160.
    const float outer = v[v.size() - 1].getFloatValue();
    base.startNewSubPath (c.x - outer, c.y);
    base.lineTo (c.x + outer, c.y);
    g.setColour (juce::Colour (0x22ffffff));
    g.strokePath (base, juce::PathStrokeType (1.0f));
    if (up)
    {
        g.setColour (palette::accent.withAlpha (0.6f));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (c));
    }
}

// Draws a ring of twelve sectors: all of them for "circlebase", whatever the frame, or only the
// lit one that belongs to the frame. Both use the same geometry, so a lit sector laid over the
// base matches its place.
void ArtPainter::drawCircle (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r, int frame) const
{
    const auto c = r.getCentre();
    const float outer = juce::jmin (r.getWidth(), r.getHeight()) * 0.48f;
    const float inner = outer * 0.42f;
    const int n = 12;
    const float step = 2.0f * kPi / (float) n;
    // Sector k is centred on k times 30 degrees, clockwise from the top, so k = 3 sits at three
    // o'clock. Trimming 0.02 radians from each side keeps a narrow gap between neighbours.
    auto sector = [&] (int k) {
        juce::Path p;
        p.addPieSegment (c.x - outer, c.y - outer, outer * 2, outer * 2,
                         (float) k * step - step / 2 + 0.02f, (float) k * step + step / 2 - 0.02f, inner / outer);
        return p;
    };
    if (item.style == "circlebase")
    {
        for (int k = 0; k < n; ++k)
        {
            g.setColour (palette::raisedBottom);
            g.fillPath (sector (k));
            g.setColour (palette::edge);
            g.strokePath (sector (k), juce::PathStrokeType (1.0f));
        }
        g.setColour (palette::well);
        g.fillEllipse (c.x - inner + 2, c.y - inner + 2, (inner - 2) * 2, (inner - 2) * 2);
        return;
    }
    g.setColour (palette::accent.withAlpha (0.85f));
    // The remainder wraps frame numbers past the ring, so frame 12 lights sector 0 again.
    g.fillPath (sector (frame % n));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.strokePath (sector (frame % n), juce::PathStrokeType (1.0f));
}

// Draws a level string through the middle of the frame. Items of style "string" whose glyph starts
// with "s" go to ArtNeck::drawString instead, with the number after it as the string, which must
// be 0 to 3.
void ArtPainter::drawString (juce::Graphics& g, juce::Rectangle<float> r, int frame) const
{
    const float cy = r.getCentreY();
    // A frame 30 high gives 4.8 pixels; the limits hold the thickness between 2 and 7.
    const float thickness = juce::jlimit (2.0f, 7.0f, r.getHeight() * 0.16f);
    const float amp = frame == 0 ? 0.0f : (frame == 1 ? 1.6f : -1.6f);
    juce::Path p;
    for (int i = 0; i <= 200; ++i)
    {
        const float x = r.getX() + r.getWidth() * (float) i / 200.0f;
        // The half sine is zero at both ends, so the string stays fixed there and swings up to 1.6
        // pixels in the middle: downwards in frame 1, upwards in later frames.
        const float y = cy + amp * std::sin ((float) i / 200.0f * kPi);
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    g.setColour (juce::Colour (0x60000000));
    g.strokePath (p, juce::PathStrokeType (thickness + 2.0f), juce::AffineTransform::translation (0.0f, 2.0f));
    juce::ColourGradient metal (juce::Colour (0xffe9e3d2), 0.0f, cy - thickness / 2, juce::Colour (0xff7d7668), 0.0f,
                                cy + thickness / 2, false);
    g.setGradientFill (metal);
    g.strokePath (p, juce::PathStrokeType (thickness));
    // winding
    g.setColour (juce::Colour (0x30000000));
    // The marks are shifted by half the swing along the whole length and do not follow the curve.
    for (float x = r.getX(); x < r.getRight(); x += 3.0f)
        g.drawLine (x, cy - thickness / 2 + amp * 0.5f, x + 1.5f, cy + thickness / 2 + amp * 0.5f, 0.7f);
}

// Picks the drawing for one frame by style; an unknown style leaves it transparent. Two-frame
// fields differ from the general rule and show hover and then active, with no resting frame. Knobs
// spread their frames evenly over 0 to 1, so with 31 frames number 15 is the middle; a single
// frame shows 0.5.
void ArtPainter::drawFrame (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r, int frame) const
{
    const auto& s = item.style;
    const int n = item.frames;
    // two-frame strips: normal, on or pressed; three: normal, hover, pressed
    const int state = n == 2 ? (frame == 1 ? 2 : 0) : juce::jmin (frame, 2);

    if ((s == "button" || s == "toggle") && item.glyph.containsChar ('|'))
    {
        // one picture per frame (the items of a selector), each at rest
        auto one = item;
        // The texts follow "t:" and are split at "|": "t:Off|On" gives "On" for frame 1. The copy
        // keeps the item's other settings, and a frame without a text of its own gets a blank
        // button.
        const auto texts = juce::StringArray::fromTokens (item.glyph.fromFirstOccurrenceOf ("t:", false, false), "|", {});
        one.glyph = "t:" + texts[frame];
        drawButton (g, one, r, 0, false);
    }
    else if (s == "button" || s == "toggle")
        drawButton (g, item, r, state, false);
    else if (s == "lightbutton")
        drawButton (g, item, r, state, true);
    else if (s == "textbutton" || s == "lighttextbutton")
        drawButton (g, item, r, state, s == "lighttextbutton");
    else if (s == "field" || s == "lightfield")
        drawField (g, item, r, n == 2 ? (frame == 1 ? 2 : 1) : state, s == "lightfield");
    else if (s == "knob")
        drawKnob (g, r, n > 1 ? (float) frame / (float) (n - 1) : 0.5f);
    else if (s == "meter")
        drawMeter (g, item, r);
    else if (s == "thumb")
    {
        const auto b = r.reduced (1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a727c), 0, b.getY(), juce::Colour (0xff2c3137), 0, b.getBottom(), false));
        g.fillRoundedRectangle (b, 2.5f);
        g.setColour (palette::edge);
        g.drawRoundedRectangle (b, 2.5f, 1.0f);
        g.setColour (palette::accent);
        g.fillRect (b.getX() + 2.0f, b.getCentreY() - 1.0f, b.getWidth() - 4.0f, 2.0f);
    }
    else if (s == "fader")
        drawFaderTrack (g, r);
    else if (s == "page" || s == "panel")
        drawPage (g, item, r);
    else if (s == "cursor")
    {
        // The 2-pixel margin leaves room for the dark outline. It is stroked first, and the white
        // fill then covers its inner half, leaving a rim about one pixel wide that shows on light
        // backgrounds.
        const auto box = r.reduced (2.0f);
        auto p = ArtGlyphs::make (item.glyph);
        const auto t = juce::AffineTransform::scale (box.getWidth(), box.getHeight()).translated (box.getX(), box.getY());
        g.setColour (juce::Colour (0xe0000000));
        g.strokePath (p, juce::PathStrokeType (2.0f), t);
        g.setColour (juce::Colours::white);
        g.fillPath (p, t);
    }
    else if (s == "icon")
        drawGlyph (g, item.glyph, r.reduced (juce::jmin (r.getWidth(), r.getHeight()) > 12.0f ? 1.0f : 0.0f),
                   accentOf (item, palette::ink));
    else if (s == "badge")
    {
        g.setColour (accentOf (item, palette::accent));
        g.fillRoundedRectangle (r.reduced (0.5f), 3.0f);
        drawGlyph (g, item.glyph, r.reduced (1.0f), juce::Colours::white);
    }
    else if (s == "check" || s == "radio")
    {
        const float side = juce::jmin (r.getWidth(), r.getHeight()) - 2.0f;
        const auto b = juce::Rectangle<float> (side, side).withCentre (r.getCentre());
        // Only the last frame is on, and a strip with a single frame is always off.
        const bool on = frame == n - 1 && n > 1;
        if (s == "check")
        {
            g.setColour (palette::well);
            g.fillRoundedRectangle (b, 3.0f);
            g.setColour (on ? palette::accent : juce::Colour (0xff59626c));
            g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);
            if (on)
                drawGlyph (g, "check", b.reduced (1.0f), palette::accent);
        }
        else
        {
            g.setColour (palette::well);
            g.fillEllipse (b);
            g.setColour (on ? palette::accent : juce::Colour (0xff59626c));
            g.drawEllipse (b.reduced (0.5f), 1.0f);
            // The dot reuses the accent colour set for the ring. Taking 28 percent off each side
            // leaves 44 percent of the diameter, about 6 pixels for a side of 14.
            if (on)
                g.fillEllipse (b.reduced (side * 0.28f));
        }
    }
    else if (s == "tick")
    {
        // Frames other than 1 stay fully transparent, so the unticked state shows whatever lies
        // behind.
        if (frame == 1)
        {
            const auto b = r.reduced (5.0f);
            g.setColour (palette::accent);
            g.fillRoundedRectangle (b, 2.5f);
            drawGlyph (g, "check", b.reduced (1.0f), juce::Colours::white);
        }
    }
    else if (s == "chevron")
        drawGlyph (g, "arrowright", r.reduced (3.0f), juce::Colour (0xff3c3c3c));
    else if (s == "titleglyph")
        drawGlyph (g, item.glyph, r.reduced (r.getWidth() * 0.15f),
                   frame == 0 ? juce::Colour (0xff505050) : accentOf (item, palette::accent));
    else if (s == "hoverbox")
    {
        const auto b = r.reduced (0.5f);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (b, 4.0f);
        g.setColour (palette::accent);
        g.drawRoundedRectangle (b.reduced (0.5f), 4.0f, 1.0f);
    }
    else if (s == "glow")
    {
        const auto c = r.getCentre();
        // The accent fades to zero alpha at half the frame's width, where the ellipse ends.
        g.setGradientFill (juce::ColourGradient (palette::accent.withAlpha (0.55f), c.x, c.y,
                                                 palette::accent.withAlpha (0.0f), c.x + r.getWidth() * 0.5f, c.y, true));
        g.fillEllipse (r);
    }
    else if (s == "info")
    {
        const auto b = r.reduced (1.0f);
        g.setColour (palette::accent);
        g.fillEllipse (b);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawEllipse (b.reduced (1.5f), 1.0f);
        drawGlyph (g, "info", b.reduced (b.getWidth() * 0.12f), juce::Colours::white);
    }
    else if (s == "dash")
    {
        g.setColour (accentOf (item, juce::Colour (0x80ffffff)));
        // Dashes are 4 pixels long with gaps of 4. The last may reach past the right edge, where
        // the image ends and cuts it.
        for (float x = r.getX(); x < r.getRight(); x += 8.0f)
            g.fillRect (x, r.getY(), 4.0f, r.getHeight());
    }
    else if (s == "tab")
    {
        const bool on = frame == 1;
        const auto b = r.reduced (1.0f);
        g.setColour (on ? palette::raisedTop : palette::raisedBottom.darker (0.3f));
        g.fillRoundedRectangle (b, 4.0f);
        if (on)
        {
            // The selected tab is also marked by a 2-pixel bar that ends one pixel above the
            // body's lower edge.
            g.setColour (palette::accent);
            g.fillRect (b.getX() + 2.0f, b.getBottom() - 3.0f, b.getWidth() - 4.0f, 2.0f);
        }
        const float side = juce::jmin (b.getWidth(), b.getHeight()) * 0.7f;
        drawGlyph (g, item.glyph, juce::Rectangle<float> (side, side).withCentre (b.getCentre()),
                   on ? palette::accent : palette::inkDim);
    }
    else if (s == "circlebase" || s == "circlesectors")
        drawCircle (g, item, r, frame);
    else if (s == "string" && item.glyph.startsWith ("s"))
        ArtNeck::drawString (g, r, frame, item.glyph.substring (1).getIntValue());
    else if (s == "string")
        drawString (g, r, frame);
    else if (s == "head")
        ArtNeck::drawHead (g, r);
    else if (s == "tuner")
        ArtNeck::drawTuner (g, r, frame, item.glyph == "belowhead");
    else if (s == "notesymbol")
        ArtLabels::drawNoteSymbol (g, item.glyph, r, accentOf (item, juce::Colours::white));
    else if (s == "key")
        drawKey (g, item, r, frame);
    else if (s == "point" || s == "wheel" || s == "stars" || s == "handle" || s == "hbar" || s == "faderstrip")
        drawStrips (g, item, r, frame);
    else if (s == "dot")
    {
        g.setColour (accentOf (item, palette::accent));
        // The circle all but fills its frame: a dot 6 pixels wide is drawn 5.5 across.
        g.fillEllipse (r.reduced (0.25f));
    }
}


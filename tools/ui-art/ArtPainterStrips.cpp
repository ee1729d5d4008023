// Keyboard keys and filmstrip-like pictures of ArtPainter.
#include "ArtGlyphs.h"
#include "ArtPainter.h"
#include "ArtPalette.h"

using namespace ArtPalette;

// Frame 1 is the pressed key; every other frame is drawn released. The glyph picks the kind of
// key: exactly "black", a prefix of "dwhite" for the dark variant, and anything else falls through
// to the light key. An accent of "plain" leaves out the coloured band.
void ArtPainter::drawKey (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r, int frame) const
{
    const bool black = item.glyph == "black";
    const bool dark = item.glyph.startsWith ("dwhite");
    const bool down = frame == 1;
    const bool plain = item.accent == "plain";
    const auto role = plain ? juce::Colour() : accentOf (item, palette::accent);
    // The outline is one pixel wide and centred on the path, so a key that is not black is pulled
    // in half a pixel at each side to keep the stroke within r.
    const auto body = r.reduced (black ? 0.0f : 0.5f, 0.0f);
    const float radius = juce::jmin (3.0f, body.getWidth() * 0.2f);

    juce::Colour top, bottom;
    if (black)
    {
        // A pressed black key turns its gradient round, darker at the top; the other two kinds
        // stay lighter at the top and only dim.
        top = down ? juce::Colour (0xff15171a) : juce::Colour (0xff2e3238);
        bottom = down ? juce::Colour (0xff24272b) : juce::Colour (0xff0e1012);
    }
    else if (dark)
    {
        top = down ? juce::Colour (0xff2a2e34) : juce::Colour (0xff3a3f46);
        bottom = down ? juce::Colour (0xff1d2024) : juce::Colour (0xff24282d);
    }
    else
    {
        top = down ? juce::Colour (0xffd8dade) : juce::Colour (0xfffdfdfd);
        bottom = down ? juce::Colour (0xffc4c7cc) : juce::Colour (0xffe3e5e8);
    }
    juce::Path key;
    // The four flags are top left, top right, bottom left and bottom right, so only the lower
    // corners are curved.
    key.addRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight(), radius, radius,
                             false, false, true, true);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    g.fillPath (key);
    g.setColour (juce::Colour (0xff0b0c0e));
    g.strokePath (key, juce::PathStrokeType (1.0f));

    if (! plain)
    {
        // the role colour: a lit band at the lower end of the key
        const float band = juce::jmax (3.0f, body.getHeight() * (black ? 0.18f : 0.12f));
        // withTop keeps the bottom edge, so withHeight has to come after it. For a light key 100
        // high the band is 12 and runs from 86 to 98.
        auto strip = body.withTop (body.getBottom() - band - 2.0f).withHeight (band).reduced (black ? 1.5f : 2.0f, 0.0f);
        g.setColour (down ? role.brighter (0.3f) : role.withAlpha (0.85f));
        g.fillRoundedRectangle (strip, 1.5f);
    }
    if (down && ! black)
    {
        g.setColour (juce::Colour (0x22000000));
        g.fillRect (body.withHeight (4.0f));
    }
}

// The style decides how the frame is read: "point" and "handle" take frame 1 as the lit state,
// "stars" takes it as the number of filled stars, and the others use it as a position from 0 to 1.
// An unknown style draws nothing.
void ArtPainter::drawStrips (juce::Graphics& g, const ArtItem& item, juce::Rectangle<float> r, int frame) const
{
    const auto& s = item.style;
    const int n = item.frames;
    // Five frames give 0, 0.25, 0.5, 0.75 and 1; a single frame gives 0 instead of dividing by
    // zero.
    const float value = n > 1 ? (float) frame / (float) (n - 1) : 0.0f;
    if (s == "point" || s == "handle")
    {
        const auto colour = accentOf (item, palette::accent);
        const float side = juce::jmin (r.getWidth(), r.getHeight());
        const auto b = juce::Rectangle<float> (side, side).withCentre (r.getCentre()).reduced (2.0f);
        if (frame == 1)
        {
            // The radial gradient reaches zero alpha 2 pixels outside b, exactly where the
            // expanded ellipse ends, so the glow has no hard rim.
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.45f), b.getCentreX(), b.getCentreY(),
                                                     colour.withAlpha (0.0f), b.getRight() + 2.0f, b.getCentreY(), true));
            g.fillEllipse (b.expanded (2.0f));
        }
        g.setColour (juce::Colour (0xff15181b));
        g.fillEllipse (b.reduced (2.0f));
        g.setColour (colour);
        g.drawEllipse (b.reduced (2.5f), frame == 1 ? 2.0f : 1.5f);
        if (frame == 1)
            g.fillEllipse (b.reduced (side * 0.32f));
    }
    else if (s == "wheel")
    {
        const auto b = r.reduced (0.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1e22), 0.0f, b.getY(), juce::Colour (0xff1b1e22), 0.0f,
                                                 b.getBottom(), false));
        g.fillRoundedRectangle (b, 3.0f);
        // ribs move with the value; shading makes the wheel look round
        const float phase = value * 24.0f;
        // Ribs repeat every 6 pixels, so only the remainder of the phase matters. The full range
        // moves them 24 pixels, four whole pitches, so the first and last frames differ only in
        // the mark.
        for (float y = b.getY() - 24.0f + std::fmod (phase, 6.0f); y < b.getBottom(); y += 6.0f)
        {
            const float t = (y - b.getY()) / b.getHeight();
            if (t < 0.0f || t > 1.0f)
                continue;
            const float light = std::sin (t * kPi);
            g.setColour (juce::Colour (0xff50575f).withMultipliedBrightness (0.4f + 0.8f * light));
            g.fillRect (b.getX() + 1.5f, y, b.getWidth() - 3.0f, 2.0f);
        }
        const float markY = b.getY() + b.getHeight() * (1.0f - value);
        g.setColour (palette::accent);
        // Clamping keeps the 2 pixel mark inside the wheel at both ends, where centring it on
        // markY would push half of it out.
        g.fillRect (b.getX() + 1.0f, juce::jlimit (b.getY(), b.getBottom() - 2.0f, markY - 1.0f), b.getWidth() - 2.0f, 2.0f);
        g.setColour (palette::edge);
        g.drawRoundedRectangle (b, 3.0f, 1.0f);
    }
    else if (s == "stars")
    {
        const float side = juce::jmin (r.getHeight(), r.getWidth() / 5.0f) * 0.8f;
        for (int i = 0; i < 5; ++i)
        {
            const auto box = juce::Rectangle<float> (side, side).withCentre ({ r.getX() + (i + 0.5f) * r.getWidth() / 5.0f, r.getCentreY() });
            drawGlyph (g, i < frame ? "star" : "starempty", box, i < frame ? juce::Colour (0xffecb400) : juce::Colour (0xff9aa0a8));
        }
    }
    else if (s == "hbar")
    {
        const auto b = r.reduced (0.0f, 1.0f);
        g.setColour (palette::well);
        g.fillRoundedRectangle (b, 1.5f);
        g.setColour (palette::accent);
        g.fillRoundedRectangle (b.withWidth (b.getWidth() * value), 1.5f);
    }
    else if (s == "faderstrip")
    {
        const auto slot = r.withSizeKeepingCentre (3.0f, r.getHeight() - 8.0f);
        g.setColour (palette::well);
        g.fillRoundedRectangle (slot, 1.5f);
        const float capH = 10.0f;
        // The cap travels the slot less its own height. With r 100 high that is 82 pixels: value 1
        // puts the cap's top at 4, value 0 at 86.
        const float y = r.getY() + 4.0f + (r.getHeight() - 8.0f - capH) * (1.0f - value);
        g.setColour (palette::accentDeep);
        // withTop keeps the slot's bottom, so the fill runs from the cap's centre down; the cap is
        // painted later and covers the join.
        g.fillRect (slot.withTop (y + capH * 0.5f));
        const juce::Rectangle<float> cap (r.getX() + 0.5f, y, r.getWidth() - 1.0f, capH);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a727c), 0, cap.getY(), juce::Colour (0xff2c3137), 0, cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 2.0f);
        g.setColour (palette::accent);
        g.fillRect (cap.getX() + 2.0f, cap.getCentreY() - 0.5f, cap.getWidth() - 4.0f, 1.0f);
    }
}

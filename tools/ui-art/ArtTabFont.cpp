/*
 * Builds a small TrueType font in memory, with musical figures, rests, bends and slashes drawn in
 * code. Each character starts as a path in a unit box, is flattened to integer contours in font
 * units, and is then encoded as a glyph record. The build step gathers those records with their
 * metrics, writes the required tables around them, and joins everything behind a table directory.
 * The glyph index ties the tables together: outlines, offsets, metrics and character mapping must
 * all follow the same order, which comes from the sorted character codes.
 */
#include "ArtTabFont.h"

#include <map>

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr int unitsPerEm = 1000;
constexpr int ascender = 800;
constexpr int descender = -200;

// ---- glyph drawing, in a box 0..1 wide (x right) and 0..1 high (y down, 1 = baseline)
juce::Path strokeOf (const juce::Path& p, float w = 0.09f)
{
    // A font glyph is a filled shape, so a centre line has to become the outline of its stroke.
    // The width is in box units; as these are 1000 font units across but 800 down, a horizontal
    // line comes out thinner than a vertical one.
    juce::Path out;
    juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

juce::Path poly (std::initializer_list<juce::Point<float>> pts, float w = 0.09f)
{
    juce::Path p;
    bool first = true;
    for (auto pt : pts)
    {
        first ? p.startNewSubPath (pt) : p.lineTo (pt);
        first = false;
    }
    return strokeOf (p, w);
}

juce::Path arcPath (float cx, float cy, float rx, float ry, float a0, float a1, float w = 0.09f)
{
    juce::Path p;
    // Angles are in radians, clockwise from twelve o'clock, so 0 to kPi draws the right half. The
    // last argument starts a new subpath instead of joining on to an earlier one.
    p.addCentredArc (cx, cy, rx, ry, 0.0f, a0, a1, true);
    return strokeOf (p, w);
}

juce::Path join (std::initializer_list<juce::Path> parts)
{
    // The parts are appended as separate contours, not merged, so overlapping strokes stay
    // overlapping in the glyph.
    juce::Path out;
    for (auto& p : parts)
        out.addPath (p);
    return out;
}

/** Digit outlines in a 0.6 x 1 box (top 0.05, baseline 0.95), stroked w wide. */
juce::Path digit (int d, float w = 0.09f)
{
    // A value outside 0 to 9 gives an empty path.
    switch (d)
    {
        case 0: return arcPath (0.3f, 0.5f, 0.2f, 0.42f, 0.0f, 2 * kPi, w);
        case 1: return join ({ poly ({ { 0.16f, 0.22f }, { 0.34f, 0.08f }, { 0.34f, 0.92f } }, w), poly ({ { 0.16f, 0.92f }, { 0.5f, 0.92f } }, w) });
        case 2: return join ({ arcPath (0.3f, 0.3f, 0.2f, 0.22f, -kPi * 0.45f, kPi * 0.55f, w), poly ({ { 0.47f, 0.42f }, { 0.1f, 0.92f }, { 0.52f, 0.92f } }, w) });
        case 3: return join ({ arcPath (0.29f, 0.29f, 0.19f, 0.21f, -kPi * 0.45f, kPi, w), arcPath (0.29f, 0.71f, 0.21f, 0.21f, 0.0f, kPi * 1.4f, w) });
        case 4: return join ({ poly ({ { 0.42f, 0.92f }, { 0.42f, 0.08f }, { 0.08f, 0.66f }, { 0.55f, 0.66f } }, w) });
        case 5: return join ({ poly ({ { 0.5f, 0.08f }, { 0.14f, 0.08f }, { 0.11f, 0.45f } }, w), arcPath (0.3f, 0.66f, 0.21f, 0.26f, -kPi * 0.35f, kPi * 1.3f, w) });
        // The tail's ellipse is placed to end on the bowl: at -kPi * 0.5 it reaches x 0.5 - 0.4 =
        // 0.1 at y 0.68, the bowl's leftmost point. Moving either arc means moving the other. The
        // 9 does the same on its right side.
        case 6: return join ({ arcPath (0.3f, 0.68f, 0.2f, 0.24f, 0.0f, 2 * kPi, w), arcPath (0.5f, 0.68f, 0.4f, 0.6f, -kPi * 0.1f, -kPi * 0.5f, w) });
        case 7: return poly ({ { 0.08f, 0.08f }, { 0.52f, 0.08f }, { 0.22f, 0.92f } }, w);
        case 8: return join ({ arcPath (0.3f, 0.28f, 0.17f, 0.2f, 0.0f, 2 * kPi, w), arcPath (0.3f, 0.7f, 0.21f, 0.22f, 0.0f, 2 * kPi, w) });
        case 9: return join ({ arcPath (0.3f, 0.32f, 0.2f, 0.24f, 0.0f, 2 * kPi, w), arcPath (0.1f, 0.32f, 0.4f, 0.6f, kPi * 0.5f, kPi * 0.9f, w) });
        default: return {};
    }
}

juce::Path fraction (int numerator, int denominator)
{
    juce::Path p;
    // Both figures shrink to 0.45, strokes included, and the lower one shifts right and down. Its
    // 0.6 wide box then ends at 0.42 + 0.27 = 0.69, just inside the 0.7 advance used for
    // fractions. Each argument must be a single digit.
    p.addPath (digit (numerator), juce::AffineTransform::scale (0.45f).translated (0.0f, 0.0f));
    p.addPath (poly ({ { 0.5f, 0.1f }, { 0.2f, 0.95f } }, 0.06f));
    p.addPath (digit (denominator), juce::AffineTransform::scale (0.45f).translated (0.42f, 0.52f));
    return p;
}

juce::Path wave (float width, float amplitude)
{
    juce::Path p;
    for (int i = 0; i <= 24; ++i)
    {
        // One full sine period in 24 straight pieces, beginning and ending on the middle line at
        // 0.5. Its width equals the advance given to these glyphs, so repeated characters join
        // into one unbroken wave.
        const float t = (float) i / 24.0f;
        const float x = t * width, y = 0.5f - amplitude * std::sin (t * 2.0f * kPi);
        i == 0 ? p.startNewSubPath (x, y) : p.lineTo (x, y);
    }
    return strokeOf (p, 0.1f);
}

juce::Path arrowHead (float x, float y, bool up)
{
    juce::Path p;
    // The point (x, y) is the tip. As y grows downwards, an upward arrow has its base at y + 0.14
    // and a downward one at y - 0.14.
    const float d = up ? 1.0f : -1.0f;
    p.addTriangle (x - 0.1f, y + 0.14f * d, x + 0.1f, y + 0.14f * d, x, y);
    return p;
}

/** A bold time-signature figure, placed so that a figure drawn at size 30
    bottom-justified in a 15-pixel box stands on the box's lower edge less
    about a pixel and is about 11 pixels tall. */
juce::Path timeSignatureDigit (int d)
{
    auto p = digit (d, 0.16f);
    // Applied left to right: shift, scale, then lower. The centre line of a figure from 0.08 to
    // 0.92 lands at about 0.744 to 1.172, so its foot is some 137 font units below the baseline,
    // within the descender of 200. The 0.6 box width becomes 0.342, which is the advance these
    // glyphs use.
    p.applyTransform (juce::AffineTransform::translation (0.0f, -0.05f).scaled (0.57f, 0.509f).translated (0.0f, 0.729f));
    return p;
}

/** Rests are drawn at size 26, centred in a 26-pixel box, their advance
    0.4 em; they are designed here in pixels, dx from the centre and py
    from the top of the box (box top 31 for the quarter and the eighth, 28
    for the sixteenth and the 32nd, 22 for the 64th). */
constexpr float restAdvance = 0.4f;
// At size 26 the advance is 10.4 pixels, so dx 0 lies 5.2 pixels in, at x 0.2. Heights are divided
// by 20.8 because a box is only the ascender high, 0.8 of 26.
juce::Point<float> restPoint (float dx, float py) { return { (dx + 13.0f * restAdvance) / 26.0f, py / 20.8f }; }

juce::Path restLine (std::initializer_list<juce::Point<float>> pixels, float top)
{
    juce::Path p;
    bool first = true;
    for (auto px : pixels)
    {
        const auto pt = restPoint (px.x, px.y - top);
        first ? p.startNewSubPath (pt) : p.lineTo (pt);
        first = false;
    }
    return strokeOf (p, 0.085f);
}

/** The quarter rest: a zigzag with a hook at its foot. */
juce::Path quarterRest()
{
    return restLine ({ { -1.0f, 46.5f }, { 2.5f, 51.5f }, { -1.5f, 56.5f }, { 2.5f, 61.5f }, { -1.5f, 62.5f }, { 1.0f, 68.0f } }, 31.0f);
}

/** The eighth to 64th rests: a slanted stem from (stemTop) to (stemBottom)
    with n flags, each a blob 6 pixels below the one before, joined to the
    stem. */
juce::Path flaggedRest (int n, float top, juce::Point<float> disc0, juce::Point<float> stemTop, juce::Point<float> stemBottom)
{
    juce::Path p = restLine ({ stemTop, stemBottom }, top);
    for (int i = 0; i < n; ++i)
    {
        // Each blob also moves one pixel left, following the slant of the stem.
        const juce::Point<float> c (disc0.x - (float) i, disc0.y + 6.0f * (float) i);
        const float y = c.y - 1.5f;
        // Finds where the stem passes the height 1.5 pixels above the blob, by linear
        // interpolation. For the single flag: y 51.5, t 0.5 / 14, stemX about 2.4. The stem's ends
        // must differ in y, or this divides by zero.
        const float t = (y - stemTop.y) / (stemBottom.y - stemTop.y);
        const float stemX = stemTop.x + t * (stemBottom.x - stemTop.x);
        p.addPath (restLine ({ c, { stemX, y } }, top));
        const auto centre = restPoint (c.x, c.y - top);
        // Four pixels each way; the divisors differ because box units are not square, and the blob
        // comes out round.
        p.addEllipse (centre.x - 2.0f / 26.0f, centre.y - 2.0f / 20.8f, 4.0f / 26.0f, 4.0f / 20.8f);
    }
    return p;
}

/** The tremolo-picking slashes, drawn at size 30 from 10 pixels above the
    lowest note's line: they cross the stem below that note. */
juce::Path tremoloSlashes (int n)
{
    juce::Path p;
    for (int i = 0; i < n; ++i)
    {
        // Size 30 makes the box 24 pixels high. The slashes centre on pixels 19, 23 and 27, so a
        // third one lies below the baseline.
        const float y = (19.0f + 4.0f * (float) i) / 24.0f;
        p.addPath (poly ({ { 0.35f, y + 0.06f }, { 0.65f, y - 0.06f } }, 0.07f));
    }
    return p;
}

struct GlyphDef
{
    juce::Path path;   // in box units
    float advance;     // in em
};

// Maps character codes to drawings. The map's ascending order is part of the result: build takes
// glyph indices from it, and the character table needs its segments sorted by code. A new entry
// needs no other registration.
std::map<int, GlyphDef> glyphs()
{
    std::map<int, GlyphDef> g;
    for (int d = 0; d < 10; ++d)
        g['0' + d] = { timeSignatureDigit (d), 0.342f };
    {
        // Repeat dot: drawn at size 50 from a box top 21 or 31 pixels down,
        // left-justified; it sits 3 pixels into its box, in the space below
        // line 1 (y 48) or line 2 (y 58).
        juce::Path dot;
        // The centre is 0.675 * 0.8 * 50 = 27 pixels below the box top, giving 48 or 58 for the
        // two box positions. Width 0.064 and height 0.08 are the same length once the box's 0.8
        // height is applied.
        dot.addEllipse (0.05f - 0.032f, 0.675f - 0.04f, 0.064f, 0.08f);
        g['s'] = { dot, 0.5f };
    }
    g['m'] = { wave (0.25f, 0.08f), 0.25f };                                               // vibrato
    g['n'] = { wave (0.25f, 0.16f), 0.25f };                                               // wide vibrato
    {
        juce::Path bend;
        bend.startNewSubPath (0.05f, 0.9f);
        bend.quadraticTo (0.5f, 0.9f, 0.5f, 0.28f);
        g['e'] = { join ({ strokeOf (bend, 0.07f), arrowHead (0.5f, 0.12f, true) }), 0.7f };   // bend
    }
    g['f'] = { poly ({ { 0.05f, 0.9f }, { 0.35f, 0.15f }, { 0.65f, 0.9f } }, 0.07f), 0.7f };                                               // bend/release
    g['g'] = { join ({ poly ({ { 0.1f, 0.15f }, { 0.55f, 0.8f } }, 0.07f), arrowHead (0.55f, 0.9f, false) }), 0.7f };                       // release
    g['h'] = { join ({ poly ({ { 0.3f, 0.9f }, { 0.3f, 0.2f } }, 0.07f), arrowHead (0.3f, 0.1f, true) }), 0.6f };                            // pre-bend
    g['i'] = { join ({ poly ({ { 0.15f, 0.9f }, { 0.15f, 0.2f }, { 0.55f, 0.8f } }, 0.07f), arrowHead (0.15f, 0.1f, true) }), 0.7f };        // pre-bend/release
    g[':'] = { fraction (1, 4), 0.7f };
    g[';'] = { fraction (1, 2), 0.7f };
    g['<'] = { fraction (3, 4), 0.7f };
    g['o'] = { join ({ poly ({ { 0.18f, 0.15f }, { 0.18f, 0.85f }, { 0.3f, 0.9f } }, 0.08f), poly ({ { 0.05f, 0.38f }, { 0.34f, 0.38f } }, 0.08f),
                       poly ({ { 0.45f, 0.9f }, { 0.45f, 0.4f } }, 0.08f), arcPath (0.62f, 0.58f, 0.17f, 0.17f, -kPi * 0.5f, 0.1f, 0.08f) }), 0.85f }; // trill "tr"
    g['p'] = { tremoloSlashes (1), 1.0f };
    g['q'] = { tremoloSlashes (2), 1.0f };
    g['r'] = { tremoloSlashes (3), 1.0f };
    g['F'] = { quarterRest(), restAdvance };
    g['G'] = { flaggedRest (1, 31.0f, { -2.0f, 53.0f }, { 2.5f, 51.0f }, { -1.0f, 65.0f }), restAdvance };
    g['H'] = { flaggedRest (2, 28.0f, { -1.5f, 53.0f }, { 3.0f, 51.0f }, { -1.5f, 70.0f }), restAdvance };
    g['I'] = { flaggedRest (3, 28.0f, { -1.0f, 53.0f }, { 3.5f, 51.0f }, { -2.0f, 76.0f }), restAdvance };
    g['J'] = { flaggedRest (4, 22.0f, { -0.5f, 53.0f }, { 4.0f, 51.0f }, { -2.5f, 82.0f }), restAdvance };
    g['t'] = { poly ({ { 0.05f, 0.2f }, { 0.5f, 0.8f }, { 0.95f, 0.2f } }, 0.08f), 1.0f };   // dip
    g['u'] = { poly ({ { 0.05f, 0.2f }, { 0.95f, 0.8f } }, 0.08f), 1.0f };                  // dive
    g['v'] = { poly ({ { 0.05f, 0.8f }, { 0.95f, 0.2f } }, 0.08f), 1.0f };                  // release up
    g['w'] = { poly ({ { 0.05f, 0.8f }, { 0.5f, 0.2f }, { 0.95f, 0.8f } }, 0.08f), 1.0f };   // inverted dip
    g['x'] = { poly ({ { 0.05f, 0.8f }, { 0.5f, 0.5f }, { 0.95f, 0.5f } }, 0.08f), 1.0f };   // return
    g['y'] = { poly ({ { 0.05f, 0.2f }, { 0.5f, 0.5f }, { 0.95f, 0.5f } }, 0.08f), 1.0f };   // release down
    // An empty path is allowed: the glyph gets no outline data, only its advance.
    g[' '] = { {}, 0.3f };
    return g;
}

// ---- TrueType writing
struct Writer
{
    // TrueType is big-endian throughout. The int arguments are cut to the field's width, so the
    // same helpers write negative values and unsigned ones such as 0xFFFF.
    juce::MemoryOutputStream out;
    void u8 (int v) { out.writeByte ((char) v); }
    void u16 (int v) { out.writeShortBigEndian ((short) v); }
    void u32 (juce::uint32 v) { out.writeIntBigEndian ((int) v); }
    void pad4() { while (out.getDataSize() % 4 != 0) u8 (0); }
    juce::MemoryBlock block() const { return juce::MemoryBlock (out.getData(), out.getDataSize()); }
};

struct Outline
{
    std::vector<std::vector<juce::Point<int>>> contours;
    juce::Rectangle<int> bounds;
};

// Flattens a path into closed polygons on the integer grid, ready for glyphData. A path without
// usable contours returns empty bounds.
Outline toOutline (const juce::Path& path)
{
    // box units -> font units: x * 1000, y flipped so that 1.0 is the baseline and 0 the ascender
    const auto t = juce::AffineTransform::scale ((float) unitsPerEm, -(float) ascender).translated (0.0f, (float) ascender);
    Outline o;
    std::vector<juce::Point<int>> current;
    // The transform is applied first, so the tolerance of 0.5 is in font units. Curves become
    // short lines, and every point can later be stored as on-curve.
    juce::PathFlatteningIterator it (path, t, 0.5f);
    int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    auto add = [&] (float x, float y) {
        const juce::Point<int> p (juce::roundToInt (x), juce::roundToInt (y));
        // Neighbouring points can round to the same grid position; dropping repeats avoids
        // zero-length edges.
        if (current.empty() || current.back() != p)
            current.push_back (p);
        minX = juce::jmin (minX, p.x); maxX = juce::jmax (maxX, p.x);
        minY = juce::jmin (minY, p.y); maxY = juce::jmax (maxY, p.y);
    };
    while (it.next())
    {
        if (current.empty())
            add (it.x1, it.y1);
        add (it.x2, it.y2);
        if (it.closesSubPath || it.isLastInSubpath())
        {
            // TrueType closes a contour by itself, so a repeated start point is removed. The size
            // is tested again afterwards because a shape of three points may now have two, which
            // encloses nothing.
            if (current.size() > 2 && current.front() == current.back())
                current.pop_back();
            if (current.size() > 2)
                o.contours.push_back (current);
            current.clear();
        }
    }
    if (! o.contours.empty())
        o.bounds = { minX, minY, maxX - minX, maxY - minY };
    return o;
}

// Encodes a simple glyph: contour count, bounds, contour ends, flags, then all x and all y values.
// The point count is handed back for the font's maxima. An empty outline gives an empty block,
// which the offset table shows as two equal offsets.
juce::MemoryBlock glyphData (const Outline& o, int& points)
{
    Writer w;
    points = 0;
    if (o.contours.empty())
        return {};
    w.u16 ((int) o.contours.size());
    w.u16 (o.bounds.getX()); w.u16 (o.bounds.getY()); w.u16 (o.bounds.getRight()); w.u16 (o.bounds.getBottom());
    for (const auto& c : o.contours)
    {
        points += (int) c.size();
        // Each entry is the index of a contour's last point, counted through the whole glyph:
        // contours of 4 and 5 points give 3 and 8.
        w.u16 (points - 1);
    }
    w.u16 (0);   // no instructions
    for (int i = 0; i < points; ++i)
        w.u8 (0x01);   // on-curve, 16-bit deltas
    // Coordinates are stored as differences from the previous point, and the chain runs on across
    // contours. The first point is relative to 0.
    juce::Point<int> last;
    for (const auto& c : o.contours)
        for (auto p : c) { w.u16 (p.x - last.x); last.x = p.x; }
    last = {};
    for (const auto& c : o.contours)
        for (auto p : c) { w.u16 (p.y - last.y); last.y = p.y; }
    // Padding here keeps every glyph's offset a multiple of 4 once the records are laid end to
    // end.
    w.pad4();
    return w.block();
}

// Sums big-endian 32-bit words, wrapping on overflow. A short tail counts as if followed by zeros:
// bytes 1 2 3 4 5 give 0x01020304 + 0x05000000. That agrees with the zero padding written after
// each table.
juce::uint32 checksum (const juce::MemoryBlock& b)
{
    juce::uint32 sum = 0;
    const auto* d = static_cast<const juce::uint8*> (b.getData());
    for (size_t i = 0; i < b.getSize(); i += 4)
    {
        juce::uint32 v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 8) | (i + k < b.getSize() ? d[i + k] : 0u);
        sum += v;
    }
    return sum;
}

juce::MemoryBlock nameTable()
{
    const std::pair<int, juce::String> names[] = { { 1, "DizozAzuziTab" }, { 2, "Regular" }, { 4, "DizozAzuziTab" }, { 6, "DizozAzuziTab" } };
    Writer w, strings;
    // Format 0, four records, and the strings' start: 6 header bytes plus 4 records of 12. Adding
    // a name means changing both numbers, and records must stay in ascending id order.
    w.u16 (0); w.u16 (4); w.u16 (6 + 4 * 12);
    for (const auto& [id, text] : names)
    {
        const int offset = (int) strings.out.getDataSize();
        for (auto c : text)
            strings.u16 ((int) c);
        // Windows platform, Unicode, US English. Length and offset are in bytes, two per
        // character, with the offset counted from the start of the string storage.
        w.u16 (3); w.u16 (1); w.u16 (0x409); w.u16 (id); w.u16 (text.length() * 2); w.u16 (offset);
    }
    w.out.write (strings.out.getData(), strings.out.getDataSize());
    return w.block();
}
} // namespace

// Glyph metrics are collected first because several headers need totals over all glyphs. The
// vectors for outlines, advances and left bearings run in parallel, one entry per glyph index.
juce::MemoryBlock ArtTabFont::build()
{
    const auto defs = glyphs();
    // glyph 0 .notdef, then the characters in code order
    std::vector<int> codes;
    for (const auto& [c, def] : defs)
        codes.push_back (c);

    std::vector<juce::MemoryBlock> glyf;
    std::vector<int> advances, lsbs;
    int maxPoints = 0, maxContours = 0;
    juce::Rectangle<int> all;
    {
        juce::Path box;
        box.addRectangle (0.1f, 0.2f, 0.4f, 0.7f);
        juce::Path hole;
        hole.addRectangle (0.18f, 0.28f, 0.24f, 0.54f);
        box.addPath (hole);
        auto o = toOutline (box);
        int pts = 0;
        glyf.push_back (glyphData (o, pts));
        advances.push_back (600);
        lsbs.push_back (o.bounds.getX());
        all = o.bounds;
    }
    for (int c : codes)
    {
        const auto& def = defs.at (c);
        auto o = toOutline (def.path);
        int pts = 0;
        glyf.push_back (glyphData (o, pts));
        advances.push_back (juce::roundToInt (def.advance * unitsPerEm));
        // The left bearing equals the outline's smallest x, so the shape is placed exactly where
        // it was drawn in its box.
        lsbs.push_back (o.contours.empty() ? 0 : o.bounds.getX());
        maxPoints = juce::jmax (maxPoints, pts);
        maxContours = juce::jmax (maxContours, (int) o.contours.size());
        if (! o.contours.empty())
            all = all.getUnion (o.bounds);
    }
    const int numGlyphs = (int) glyf.size();

    Writer glyfT, locaT;
    for (const auto& g : glyf)
    {
        locaT.u32 ((juce::uint32) glyfT.out.getDataSize());
        glyfT.out.write (g.getData(), g.getSize());
    }
    // The extra closing offset gives the last glyph its length, since a length is the difference
    // between two neighbours.
    locaT.u32 ((juce::uint32) glyfT.out.getDataSize());

    Writer head;
    head.u32 (0x00010000); head.u32 (0x00010000); head.u32 (0); head.u32 (0x5F0F3CF5);
    head.u16 (0x000B); head.u16 (unitsPerEm);
    for (int i = 0; i < 4; ++i) head.u32 (0);   // created, modified
    head.u16 (all.getX()); head.u16 (all.getY()); head.u16 (all.getRight()); head.u16 (all.getBottom());
    // The 1 before the final 0 selects 32-bit glyph offsets and must match the u32 entries written
    // to locaT.
    head.u16 (0); head.u16 (8); head.u16 (2); head.u16 (1); head.u16 (0);

    Writer hhea;
    hhea.u32 (0x00010000); hhea.u16 (ascender); hhea.u16 (descender); hhea.u16 (0);
    hhea.u16 (*std::max_element (advances.begin(), advances.end()));
    hhea.u16 (0); hhea.u16 (0); hhea.u16 (all.getRight());
    hhea.u16 (1); hhea.u16 (0); hhea.u16 (0);
    for (int i = 0; i < 4; ++i) hhea.u16 (0);
    // Every glyph has its own advance and bearing pair, so this count is the full number of glyphs
    // and hmtx needs no shortened tail.
    hhea.u16 (0); hhea.u16 (numGlyphs);

    Writer hmtx;
    for (int i = 0; i < numGlyphs; ++i) { hmtx.u16 (advances[(size_t) i]); hmtx.u16 (lsbs[(size_t) i]); }

    Writer maxp;
    maxp.u32 (0x00010000); maxp.u16 (numGlyphs); maxp.u16 (maxPoints); maxp.u16 (maxContours);
    maxp.u16 (0); maxp.u16 (0); maxp.u16 (2);
    for (int i = 0; i < 8; ++i) maxp.u16 (0);

    Writer os2;
    os2.u16 (1); os2.u16 (600); os2.u16 (400); os2.u16 (5); os2.u16 (0);
    for (int i = 0; i < 8; ++i) os2.u16 (0);    // sub/superscript sizes and offsets
    os2.u16 (50); os2.u16 (250); os2.u16 (0);   // strikeout size, position, family class
    for (int i = 0; i < 10; ++i) os2.u8 (0);    // panose
    os2.u32 (1); os2.u32 (0); os2.u32 (0); os2.u32 (0);
    os2.u8 ('T'); os2.u8 ('R'); os2.u8 ('V'); os2.u8 ('L');
    // First and last character are simply the ends of the sorted list, which must not be empty.
    os2.u16 (0x40); os2.u16 (codes.front()); os2.u16 (codes.back());
    // The last value is a positive distance below the baseline, hence the sign change.
    os2.u16 (ascender); os2.u16 (descender); os2.u16 (0); os2.u16 (ascender); os2.u16 (-descender);
    os2.u32 (1); os2.u32 (0);

    Writer post;
    // Version 3 of this table carries no glyph names.
    post.u32 (0x00030000); post.u32 (0); post.u16 (-100); post.u16 (50);
    for (int i = 0; i < 5; ++i) post.u32 (0);

    Writer cmap;
    // One segment per character plus the closing 0xFFFF segment the format demands. The 37 codes
    // make 38 segments, so searchRange ends at 64, entrySelector at 5, and the remaining range
    // shift is 76 - 64 = 12.
    const int segCount = (int) codes.size() + 1;
    int searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segCount * 2) { searchRange *= 2; ++entrySelector; }
    cmap.u16 (0); cmap.u16 (1); cmap.u16 (3); cmap.u16 (1); cmap.u32 (12);
    cmap.u16 (4); cmap.u16 (16 + 8 * segCount); cmap.u16 (0);
    cmap.u16 (segCount * 2); cmap.u16 (searchRange); cmap.u16 (entrySelector);
    cmap.u16 (segCount * 2 - searchRange);
    for (int c : codes) cmap.u16 (c);
    cmap.u16 (0xFFFF);
    cmap.u16 (0);
    for (int c : codes) cmap.u16 (c);
    cmap.u16 (0xFFFF);
    // A reader adds this delta to the code to get the glyph index, modulo 65536. The space, code
    // 32, comes first and has glyph 1, so its delta is -31. The closing segment's delta of 1 wraps
    // 0xFFFF to glyph 0.
    for (size_t i = 0; i < codes.size(); ++i) cmap.u16 ((int) (i + 1) - codes[i]);
    cmap.u16 (1);
    for (int i = 0; i < segCount; ++i) cmap.u16 (0);

    // The directory must list tags in ascending byte order, which puts the capitals of OS/2 first.
    // Keep that order when adding a table.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> tables {
        { "OS/2", os2.block() }, { "cmap", cmap.block() }, { "glyf", glyfT.block() }, { "head", head.block() },
        { "hhea", hhea.block() }, { "hmtx", hmtx.block() }, { "loca", locaT.block() }, { "maxp", maxp.block() },
        { "name", nameTable() }, { "post", post.block() }
    };

    Writer font;
    const int n = (int) tables.size();
    int sr = 1, es = 0;
    while (sr * 2 <= n) { sr *= 2; ++es; }
    font.u32 (0x00010000); font.u16 (n); font.u16 (sr * 16); font.u16 (es); font.u16 (n * 16 - sr * 16);
    // Table data begins after the 12 byte header and 16 bytes per entry: 172 for ten tables.
    juce::uint32 offset = (juce::uint32) (12 + 16 * n);
    for (const auto& [tag, data] : tables)
    {
        for (int i = 0; i < 4; ++i) font.u8 (tag[i]);
        font.u32 (checksum (data)); font.u32 (offset); font.u32 ((juce::uint32) data.getSize());
        // Entries record the true size, but the offset moves on by the size rounded up to 4. The
        // 86 bytes of OS/2 take 88, so cmap starts at 260. The loop below must pad in the same way
        // and keep the same order, or the offsets point at the wrong data.
        offset += (juce::uint32) ((data.getSize() + 3) & ~(size_t) 3);
    }
    for (const auto& [tag, data] : tables)
    {
        font.out.write (data.getData(), data.getSize());
        font.pad4();
    }
    return font.block();
}

/*
 * Builds small icon shapes as vector paths, looked up by name. Each shape is written for a square
 * running from 0 to 1 both ways with y growing downwards, so the caller scales and places the
 * result. A lookup finds the name in one shared table and runs the function stored there, which
 * assembles the icon from the primitives above the table. Lines are converted to filled outlines
 * at once, so a finished icon is a single path that needs only a fill, in one colour.
 */
#include "ArtGlyphs.h"

#include <functional>
#include <map>

namespace
{
// Half a turn. Angles in this code count clockwise from the top, as JUCE arcs do, so 0 is up, kPi
// / 2 is right, kPi is down and 2 * kPi is back at the top.
constexpr float kPi = juce::MathConstants<float>::pi;

// Replaces a centre line by the outline of a pen drawn along it. The width is a fraction of the
// icon's size and becomes part of the shape: scaled evenly to 32 pixels, the default 0.09 gives a
// line about 2.9 pixels thick. Stretching an icon unevenly therefore distorts its line thickness
// too.
juce::Path stroke (const juce::Path& p, float width = 0.09f)
{
    juce::Path out;
    // Rounded ends reach half the width past the end points. The "minus" bar runs from 0.24 to
    // 0.76 at width 0.12, so it covers 0.18 to 0.82; leave that margin when placing points near
    // the edge of the square.
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, p);
    return out;
}

// Strokes straight segments through the points in the order given, so reordering them changes the
// picture. Any bend needs its own point, and separate strokes need separate calls joined by add.
juce::Path line (std::initializer_list<juce::Point<float>> pts, float width = 0.09f, bool closed = false)
{
    juce::Path p;
    bool first = true;
    for (auto pt : pts)
    {
        // The first point only sets the pen down. A lineTo on an empty JUCE path would start from
        // (0, 0) and add a stray segment from the corner.
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    // Closing has to happen before stroking, so that the last corner gets a proper joint instead
    // of two loose ends. The "maximise" square passes four points and relies on this for its left
    // side, from (0.28, 0.72) back to (0.28, 0.28).
    if (closed)
        p.closeSubPath();
    return stroke (p, width);
}

// A solid triangle with no stroke added, so its corners are exactly the points given. "play" has
// its upright edge at x 0.32 from y 0.22 to 0.78 and its tip at (0.78, 0.5).
juce::Path tri (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    return p;
}

// Strokes part of a circle from a0 to a1, in radians. A point at angle a lies at (cx + r * sin a,
// cy - r * cos a). For "room", centre (0.5, 0.72), radius 0.2 and angles -kPi / 2 to kPi / 2 give
// a dome from (0.3, 0.72) over (0.5, 0.52) to (0.7, 0.72). The stroke adds half its width on both
// sides of r.
juce::Path arc (float cx, float cy, float r, float a0, float a1, float width = 0.09f)
{
    juce::Path p;
    // An a1 below a0 is valid and runs anticlockwise. "bend" goes from kPi to 0.58 * kPi, starting
    // at (0.4, 0.78), exactly where its straight line ends, and curving up to about (0.79, 0.48).
    // The final true starts a new sub-path at the arc's first point, so no line leads in from (0,
    // 0).
    p.addCentredArc (cx, cy, r, r, 0.0f, a0, a1, true);
    return stroke (p, width);
}

// Joins the parts into one path, so they share one fill and cannot have colours of their own. A
// part cannot erase another either; gaps have to be left by the shapes themselves.
juce::Path add (std::initializer_list<juce::Path> parts)
{
    juce::Path out;
    // addPath copies outlines but not the source's fill rule, and out keeps JUCE's default of
    // non-zero winding. Overlapping parts that run the same way round fuse, as the discs and the
    // rectangle of "cloud" do, while parts running opposite ways can cancel where they overlap. A
    // shape that depends on even-odd filling, such as gear, would lose its hole here.
    for (auto& p : parts)
        out.addPath (p);
    return out;
}

// A solid box given by its top left corner and size, not by two corners. The bars of "pause" start
// at 0.28 and 0.57 with width 0.15, so they span 0.28 to 0.43 and 0.57 to 0.72, mirrored about
// 0.5. With r left at 0 the corners are square.
juce::Path rect (float x, float y, float w, float h, float r = 0.0f)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, r);
    return p;
}

// A circle's outline, with the width straddling r. The "ring" icon, radius 0.3 and width 0.1,
// fills the band from 0.25 to 0.35, so the outer edge is larger than r suggests.
juce::Path ring (float cx, float cy, float r, float width = 0.09f)
{
    juce::Path p;
    p.addEllipse (cx - r, cy - r, 2 * r, 2 * r);
    return stroke (p, width);
}

// A filled circle whose edge is exactly r from the centre, unlike ring, which reaches half a
// stroke further.
juce::Path disc (float cx, float cy, float r)
{
    juce::Path p;
    p.addEllipse (cx - r, cy - r, 2 * r, 2 * r);
    return p;
}

// A solid five-pointed star. "star" passes r 0.4, which makes the inner radius 0.18; "starempty"
// writes the same 0.18 and 0.4 as literals, so a change to the 0.45 ratio has to be repeated there
// or the filled and hollow stars stop matching.
juce::Path star (float cx, float cy, float r)
{
    juce::Path p;
    // Start angle 0 puts the first point straight up. At centre y 0.52 and r 0.4 the star reaches
    // from 0.12 at the top to about 0.84 at its two lower points.
    p.addStar ({ cx, cy }, 5, r * 0.45f, r, 0.0f);
    return p;
}

juce::Path gear()
{
    juce::Path p;
    // Eight points alternate between radius 0.42 at the tips and 0.30 in the valleys, one tooth
    // every 45 degrees.
    p.addStar ({ 0.5f, 0.5f }, 8, 0.30f, 0.42f, 0.0f);
    juce::Path hole;
    // The ellipse takes a bounding box, so 0.36 plus half of 0.28 puts its centre at 0.5 with
    // radius 0.14. It must stay well inside the 0.30 valleys, or the hole would break through the
    // rim between the teeth.
    hole.addEllipse (0.36f, 0.36f, 0.28f, 0.28f);
    p.addPath (hole);
    // Even-odd filling is what opens the hole: a point in the middle lies inside both outlines, an
    // even count, and stays empty. With the default rule the gear would be filled solid. The
    // setting belongs to this path object, so it has to travel with the returned path.
    p.setUsingNonZeroWinding (false);
    return p;
}

// Strokes a sine curve around the height y0. Whole cycles make it begin and end on y0. amp is
// measured to the centre of the line, so "vibrato", with y0 0.5 and amp 0.2, covers about 0.26 to
// 0.74 once half the 0.08 stroke is added.
juce::Path wave (float y0, float amp, int cycles)
{
    juce::Path p;
    // The inclusive bound gives 41 points and 40 segments, whatever the number of cycles. One
    // cycle gets 40 segments but three get about 13 each, so a much higher count would look
    // angular unless this number grows, together with both divisors below.
    for (int i = 0; i <= 40; ++i)
    {
        // Runs from 0.12 at i 0 to 0.88 at i 40, which leaves equal margins left and right.
        const float x = 0.12f + 0.76f * (float) i / 40.0f;
        // Subtracting makes the curve rise first, because y grows downwards. For "rms", one cycle
        // with amp 0.22, i 10 gives the crest at (0.31, 0.28) and i 30 the trough at (0.69, 0.72).
        const float y = y0 - amp * std::sin ((float) i / 40.0f * 2.0f * kPi * (float) cycles);
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return stroke (p, 0.08f);
}

using Maker = std::function<juce::Path()>;

// Gives both public functions the same table, so a name that isKnown accepts is one that make can
// draw. The reference stays valid after the call because the table is static.
const std::map<juce::String, Maker>& makers()
{
    // Built once, on the first call, and constant afterwards. The entries hold functions, not
    // finished paths, so filling the table draws nothing. Names must be unique: a map keeps one
    // entry per key, and a repeated name would be dropped without an error. To add an icon, write
    // it in the 0 to 1 square and allow for half the stroke width at the edges. Angles need care
    // when a gap matters: "power" runs from 0.55 to 2 * kPi - 0.55, leaving 1.1 radians open
    // around the top for its upright bar.
    static const std::map<juce::String, Maker> m {
        { "play", [] { return tri (0.32f, 0.22f, 0.32f, 0.78f, 0.78f, 0.5f); } },
        { "pause", [] { return add ({ rect (0.28f, 0.24f, 0.15f, 0.52f, 0.03f), rect (0.57f, 0.24f, 0.15f, 0.52f, 0.03f) }); } },
        { "playpause", [] { return add ({ tri (0.16f, 0.26f, 0.16f, 0.74f, 0.5f, 0.5f), rect (0.58f, 0.26f, 0.1f, 0.48f), rect (0.74f, 0.26f, 0.1f, 0.48f) }); } },
        { "stop", [] { return rect (0.27f, 0.27f, 0.46f, 0.46f, 0.05f); } },
        { "loop", [] { return add ({ arc (0.5f, 0.5f, 0.27f, 0.3f, 2 * kPi - 0.5f), tri (0.62f, 0.12f, 0.62f, 0.42f, 0.82f, 0.27f) }); } },
        { "reload", [] { return add ({ arc (0.5f, 0.52f, 0.26f, 0.9f, 2 * kPi - 0.2f), tri (0.46f, 0.12f, 0.46f, 0.42f, 0.72f, 0.27f) }); } },
        { "next", [] { return add ({ tri (0.25f, 0.25f, 0.25f, 0.75f, 0.6f, 0.5f), rect (0.64f, 0.25f, 0.1f, 0.5f) }); } },
        { "prev", [] { return add ({ tri (0.75f, 0.25f, 0.75f, 0.75f, 0.4f, 0.5f), rect (0.26f, 0.25f, 0.1f, 0.5f) }); } },
        { "first", [] { return add ({ rect (0.2f, 0.25f, 0.09f, 0.5f), tri (0.55f, 0.25f, 0.55f, 0.75f, 0.3f, 0.5f), tri (0.8f, 0.25f, 0.8f, 0.75f, 0.55f, 0.5f) }); } },
        { "last", [] { return add ({ rect (0.71f, 0.25f, 0.09f, 0.5f), tri (0.45f, 0.25f, 0.45f, 0.75f, 0.7f, 0.5f), tri (0.2f, 0.25f, 0.2f, 0.75f, 0.45f, 0.5f) }); } },
        { "markerprev", [] { return add ({ tri (0.7f, 0.25f, 0.7f, 0.75f, 0.38f, 0.5f), line ({ { 0.28f, 0.2f }, { 0.28f, 0.8f } }), tri (0.28f, 0.2f, 0.28f, 0.4f, 0.18f, 0.3f) }); } },
        { "markernext", [] { return add ({ tri (0.3f, 0.25f, 0.3f, 0.75f, 0.62f, 0.5f), line ({ { 0.72f, 0.2f }, { 0.72f, 0.8f } }), tri (0.72f, 0.2f, 0.72f, 0.4f, 0.82f, 0.3f) }); } },
        { "plus", [] { return add ({ line ({ { 0.5f, 0.22f }, { 0.5f, 0.78f } }, 0.12f), line ({ { 0.22f, 0.5f }, { 0.78f, 0.5f } }, 0.12f) }); } },
        { "minus", [] { return line ({ { 0.24f, 0.5f }, { 0.76f, 0.5f } }, 0.12f); } },
        { "check", [] { return line ({ { 0.22f, 0.52f }, { 0.42f, 0.72f }, { 0.8f, 0.3f } }, 0.12f); } },
        { "cross", [] { return add ({ line ({ { 0.27f, 0.27f }, { 0.73f, 0.73f } }, 0.11f), line ({ { 0.73f, 0.27f }, { 0.27f, 0.73f } }, 0.11f) }); } },
        { "deletekey", [] { return add ({ line ({ { 0.38f, 0.25f }, { 0.85f, 0.25f }, { 0.85f, 0.75f }, { 0.38f, 0.75f }, { 0.15f, 0.5f } }, 0.08f, true), line ({ { 0.48f, 0.38f }, { 0.7f, 0.62f } }, 0.08f), line ({ { 0.7f, 0.38f }, { 0.48f, 0.62f } }, 0.08f) }); } },
        { "folder", [] { return add ({ line ({ { 0.15f, 0.3f }, { 0.4f, 0.3f }, { 0.47f, 0.38f }, { 0.85f, 0.38f }, { 0.85f, 0.75f }, { 0.15f, 0.75f } }, 0.08f, true) }); } },
        { "folderopen", [] { return add ({ line ({ { 0.15f, 0.3f }, { 0.4f, 0.3f }, { 0.47f, 0.38f }, { 0.78f, 0.38f }, { 0.78f, 0.46f } }, 0.08f), line ({ { 0.15f, 0.3f }, { 0.15f, 0.75f }, { 0.75f, 0.75f }, { 0.9f, 0.46f }, { 0.3f, 0.46f }, { 0.15f, 0.75f } }, 0.08f) }); } },
        { "save", [] { return add ({ line ({ { 0.2f, 0.2f }, { 0.68f, 0.2f }, { 0.8f, 0.32f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } }, 0.08f, true), rect (0.32f, 0.2f, 0.3f, 0.18f), rect (0.32f, 0.55f, 0.36f, 0.25f, 0.02f) }); } },
        { "load", [] { return add ({ line ({ { 0.5f, 0.18f }, { 0.5f, 0.62f } }, 0.1f), tri (0.3f, 0.48f, 0.7f, 0.48f, 0.5f, 0.7f), line ({ { 0.2f, 0.66f }, { 0.2f, 0.82f }, { 0.8f, 0.82f }, { 0.8f, 0.66f } }, 0.08f) }); } },
        { "export", [] { return add ({ line ({ { 0.5f, 0.72f }, { 0.5f, 0.3f } }, 0.1f), tri (0.3f, 0.38f, 0.7f, 0.38f, 0.5f, 0.16f), line ({ { 0.2f, 0.62f }, { 0.2f, 0.82f }, { 0.8f, 0.82f }, { 0.8f, 0.62f } }, 0.08f) }); } },
        { "drag", [] { return add ({ line ({ { 0.2f, 0.5f }, { 0.7f, 0.5f } }, 0.1f), tri (0.6f, 0.3f, 0.6f, 0.7f, 0.85f, 0.5f), rect (0.14f, 0.22f, 0.1f, 0.56f, 0.03f) }); } },
        { "dice", [] { return add ({ line ({ { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } }, 0.08f, true), disc (0.35f, 0.35f, 0.07f), disc (0.65f, 0.65f, 0.07f), disc (0.5f, 0.5f, 0.07f), disc (0.65f, 0.35f, 0.07f), disc (0.35f, 0.65f, 0.07f) }); } },
        { "metronome", [] { return add ({ line ({ { 0.35f, 0.15f }, { 0.65f, 0.15f }, { 0.8f, 0.85f }, { 0.2f, 0.85f } }, 0.08f, true), line ({ { 0.5f, 0.7f }, { 0.72f, 0.28f } }, 0.08f), disc (0.64f, 0.42f, 0.06f) }); } },
        { "sync", [] { return add ({ arc (0.5f, 0.5f, 0.28f, -0.3f, kPi - 0.6f), arc (0.5f, 0.5f, 0.28f, kPi - 0.3f, 2 * kPi - 0.6f), tri (0.7f, 0.62f, 0.9f, 0.62f, 0.8f, 0.8f), tri (0.3f, 0.38f, 0.1f, 0.38f, 0.2f, 0.2f) }); } },
        { "legato", [] { return add ({ arc (0.5f, 0.72f, 0.32f, -1.2f, 1.2f, 0.07f), disc (0.25f, 0.7f, 0.09f), disc (0.75f, 0.7f, 0.09f) }); } },
        { "lock", [] { return add ({ rect (0.25f, 0.46f, 0.5f, 0.38f, 0.05f), arc (0.5f, 0.46f, 0.17f, -kPi / 2, kPi / 2, 0.08f), line ({ { 0.33f, 0.46f }, { 0.33f, 0.36f } }, 0.08f), line ({ { 0.67f, 0.46f }, { 0.67f, 0.36f } }, 0.08f) }); } },
        { "power", [] { return add ({ arc (0.5f, 0.53f, 0.28f, 0.55f, 2 * kPi - 0.55f, 0.1f), line ({ { 0.5f, 0.18f }, { 0.5f, 0.5f } }, 0.1f) }); } },
        { "gear", [] { return gear(); } },
        { "menu", [] { return add ({ rect (0.22f, 0.28f, 0.56f, 0.08f, 0.03f), rect (0.22f, 0.46f, 0.56f, 0.08f, 0.03f), rect (0.22f, 0.64f, 0.56f, 0.08f, 0.03f) }); } },
        { "file", [] { return add ({ line ({ { 0.28f, 0.15f }, { 0.6f, 0.15f }, { 0.74f, 0.3f }, { 0.74f, 0.85f }, { 0.28f, 0.85f } }, 0.08f, true), line ({ { 0.38f, 0.45f }, { 0.64f, 0.45f } }, 0.06f), line ({ { 0.38f, 0.6f }, { 0.64f, 0.6f } }, 0.06f) }); } },
        { "edit", [] { return add ({ line ({ { 0.25f, 0.75f }, { 0.7f, 0.3f } }, 0.14f), tri (0.18f, 0.82f, 0.22f, 0.66f, 0.34f, 0.78f) }); } },
        { "undo", [] { return add ({ arc (0.52f, 0.58f, 0.26f, -kPi / 2 - 0.2f, kPi / 2, 0.09f), tri (0.2f, 0.32f, 0.42f, 0.16f, 0.42f, 0.48f) }); } },
        { "redo", [] { return add ({ arc (0.48f, 0.58f, 0.26f, -kPi / 2, kPi / 2 + 0.2f, 0.09f), tri (0.8f, 0.32f, 0.58f, 0.16f, 0.58f, 0.48f) }); } },
        { "copy", [] { return add ({ line ({ { 0.2f, 0.2f }, { 0.58f, 0.2f }, { 0.58f, 0.62f }, { 0.2f, 0.62f } }, 0.07f, true), line ({ { 0.42f, 0.38f }, { 0.8f, 0.38f }, { 0.8f, 0.8f }, { 0.42f, 0.8f } }, 0.07f, true) }); } },
        { "cut", [] { return add ({ ring (0.32f, 0.72f, 0.1f, 0.07f), ring (0.68f, 0.72f, 0.1f, 0.07f), line ({ { 0.38f, 0.64f }, { 0.66f, 0.18f } }, 0.07f), line ({ { 0.62f, 0.64f }, { 0.34f, 0.18f } }, 0.07f) }); } },
        { "paste", [] { return add ({ line ({ { 0.24f, 0.22f }, { 0.76f, 0.22f }, { 0.76f, 0.84f }, { 0.24f, 0.84f } }, 0.07f, true), rect (0.38f, 0.14f, 0.24f, 0.14f, 0.03f), line ({ { 0.36f, 0.5f }, { 0.64f, 0.5f } }, 0.06f), line ({ { 0.36f, 0.66f }, { 0.64f, 0.66f } }, 0.06f) }); } },
        { "duplicate", [] { return add ({ line ({ { 0.18f, 0.3f }, { 0.5f, 0.3f }, { 0.5f, 0.7f }, { 0.18f, 0.7f } }, 0.07f, true), line ({ { 0.6f, 0.3f }, { 0.84f, 0.3f }, { 0.84f, 0.7f }, { 0.6f, 0.7f } }, 0.07f, true) }); } },
        { "selectall", [] { return add ({ line ({ { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } }, 0.06f, true), rect (0.32f, 0.32f, 0.36f, 0.36f, 0.03f) }); } },
        { "deselect", [] { return add ({ line ({ { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } }, 0.06f, true), line ({ { 0.34f, 0.34f }, { 0.66f, 0.66f } }, 0.07f), line ({ { 0.66f, 0.34f }, { 0.34f, 0.66f } }, 0.07f) }); } },
        { "select", [] { return add ({ tri (0.28f, 0.15f, 0.28f, 0.78f, 0.72f, 0.55f), line ({ { 0.45f, 0.6f }, { 0.6f, 0.85f } }, 0.09f) }); } },
        { "move", [] { return add ({ line ({ { 0.5f, 0.18f }, { 0.5f, 0.82f } }, 0.07f), line ({ { 0.18f, 0.5f }, { 0.82f, 0.5f } }, 0.07f), tri (0.4f, 0.26f, 0.6f, 0.26f, 0.5f, 0.1f), tri (0.4f, 0.74f, 0.6f, 0.74f, 0.5f, 0.9f), tri (0.26f, 0.4f, 0.26f, 0.6f, 0.1f, 0.5f), tri (0.74f, 0.4f, 0.74f, 0.6f, 0.9f, 0.5f) }); } },
        { "copymove", [] { return add ({ line ({ { 0.5f, 0.25f }, { 0.5f, 0.75f } }, 0.07f), line ({ { 0.25f, 0.5f }, { 0.75f, 0.5f } }, 0.07f), ring (0.5f, 0.5f, 0.36f, 0.06f) }); } },
        { "draw", [] { return add ({ line ({ { 0.25f, 0.75f }, { 0.72f, 0.28f } }, 0.14f), tri (0.16f, 0.84f, 0.2f, 0.66f, 0.34f, 0.8f) }); } },
        { "erase", [] { return add ({ line ({ { 0.2f, 0.62f }, { 0.5f, 0.32f }, { 0.72f, 0.54f }, { 0.42f, 0.84f } }, 0.08f, true), line ({ { 0.5f, 0.32f }, { 0.66f, 0.16f }, { 0.88f, 0.38f }, { 0.72f, 0.54f } }, 0.08f) }); } },
        { "split", [] { return add ({ line ({ { 0.5f, 0.12f }, { 0.5f, 0.88f } }, 0.06f), rect (0.14f, 0.38f, 0.28f, 0.24f, 0.04f), rect (0.58f, 0.38f, 0.28f, 0.24f, 0.04f) }); } },
        { "glue", [] { return add ({ rect (0.14f, 0.38f, 0.34f, 0.24f, 0.04f), rect (0.52f, 0.38f, 0.34f, 0.24f, 0.04f), line ({ { 0.38f, 0.24f }, { 0.62f, 0.24f } }, 0.06f), line ({ { 0.38f, 0.76f }, { 0.62f, 0.76f } }, 0.06f) }); } },
        { "length", [] { return add ({ line ({ { 0.18f, 0.5f }, { 0.82f, 0.5f } }, 0.07f), tri (0.3f, 0.36f, 0.3f, 0.64f, 0.1f, 0.5f), tri (0.7f, 0.36f, 0.7f, 0.64f, 0.9f, 0.5f) }); } },
        { "bend", [] { return add ({ line ({ { 0.15f, 0.78f }, { 0.4f, 0.78f } }, 0.08f), arc (0.4f, 0.38f, 0.4f, kPi, kPi * 0.58f, 0.08f), tri (0.66f, 0.2f, 0.86f, 0.3f, 0.76f, 0.08f) }); } },
        { "bendrelease", [] { return add ({ line ({ { 0.1f, 0.8f }, { 0.3f, 0.8f }, { 0.5f, 0.25f }, { 0.7f, 0.8f }, { 0.9f, 0.8f } }, 0.08f) }); } },
        { "release", [] { return add ({ line ({ { 0.15f, 0.25f }, { 0.45f, 0.25f }, { 0.8f, 0.78f } }, 0.08f), tri (0.68f, 0.8f, 0.9f, 0.88f, 0.86f, 0.64f) }); } },
        { "vibrato", [] { return wave (0.5f, 0.2f, 3); } },
        { "slidein", [] { return add ({ line ({ { 0.15f, 0.8f }, { 0.55f, 0.35f } }, 0.08f), line ({ { 0.55f, 0.35f }, { 0.85f, 0.35f } }, 0.08f) }); } },
        { "slideout", [] { return add ({ line ({ { 0.15f, 0.35f }, { 0.45f, 0.35f } }, 0.08f), line ({ { 0.45f, 0.35f }, { 0.85f, 0.8f } }, 0.08f) }); } },
        { "hammer", [] { return add ({ arc (0.5f, 0.75f, 0.32f, -1.3f, 1.3f, 0.08f), disc (0.2f, 0.78f, 0.08f), disc (0.8f, 0.5f, 0.08f) }); } },
        { "star", [] { return star (0.5f, 0.52f, 0.4f); } },
        { "starempty", [] { juce::Path p; p.addStar ({ 0.5f, 0.52f }, 5, 0.18f, 0.4f, 0.0f); return stroke (p, 0.06f); } },
        { "dot", [] { return disc (0.5f, 0.5f, 0.18f); } },
        { "magnifier", [] { return add ({ ring (0.42f, 0.42f, 0.22f, 0.1f), line ({ { 0.59f, 0.59f }, { 0.82f, 0.82f } }, 0.14f) }); } },
        { "ring", [] { return ring (0.5f, 0.5f, 0.3f, 0.1f); } },
        { "arrowleft", [] { return line ({ { 0.62f, 0.22f }, { 0.36f, 0.5f }, { 0.62f, 0.78f } }, 0.11f); } },
        { "arrowright", [] { return line ({ { 0.38f, 0.22f }, { 0.64f, 0.5f }, { 0.38f, 0.78f } }, 0.11f); } },
        { "arrowup", [] { return line ({ { 0.22f, 0.62f }, { 0.5f, 0.36f }, { 0.78f, 0.62f } }, 0.11f); } },
        { "arrowdown", [] { return line ({ { 0.22f, 0.38f }, { 0.5f, 0.64f }, { 0.78f, 0.38f } }, 0.11f); } },
        { "info", [] { return add ({ disc (0.5f, 0.28f, 0.08f), rect (0.43f, 0.42f, 0.14f, 0.38f, 0.04f) }); } },
        { "sliders", [] { return add ({ line ({ { 0.3f, 0.18f }, { 0.3f, 0.82f } }, 0.06f), line ({ { 0.7f, 0.18f }, { 0.7f, 0.82f } }, 0.06f), rect (0.2f, 0.55f, 0.2f, 0.12f, 0.03f), rect (0.6f, 0.3f, 0.2f, 0.12f, 0.03f) }); } },
        { "piano", [] { return add ({ line ({ { 0.15f, 0.22f }, { 0.85f, 0.22f }, { 0.85f, 0.8f }, { 0.15f, 0.8f } }, 0.06f, true), rect (0.28f, 0.22f, 0.1f, 0.34f), rect (0.45f, 0.22f, 0.1f, 0.34f), rect (0.62f, 0.22f, 0.1f, 0.34f) }); } },
        { "speaker", [] { return add ({ tri (0.18f, 0.5f, 0.48f, 0.2f, 0.48f, 0.8f), rect (0.16f, 0.4f, 0.14f, 0.2f), arc (0.5f, 0.5f, 0.18f, 0.5f, kPi - 0.5f, 0.07f), arc (0.5f, 0.5f, 0.32f, 0.6f, kPi - 0.6f, 0.07f) }); } },
        { "wave", [] { return wave (0.5f, 0.25f, 2); } },
        { "note", [] { return add ({ disc (0.38f, 0.7f, 0.13f), rect (0.47f, 0.18f, 0.07f, 0.52f), line ({ { 0.52f, 0.2f }, { 0.74f, 0.34f } }, 0.08f) }); } },
        { "velocity", [] { return add ({ rect (0.18f, 0.62f, 0.12f, 0.2f), rect (0.38f, 0.46f, 0.12f, 0.36f), rect (0.58f, 0.3f, 0.12f, 0.52f), rect (0.78f, 0.16f, 0.08f, 0.66f) }); } },
        { "duration", [] { return add ({ line ({ { 0.15f, 0.5f }, { 0.85f, 0.5f } }, 0.07f), line ({ { 0.15f, 0.3f }, { 0.15f, 0.7f } }, 0.07f), line ({ { 0.85f, 0.3f }, { 0.85f, 0.7f } }, 0.07f) }); } },
        { "humanize", [] { return add ({ rect (0.18f, 0.5f, 0.12f, 0.32f), rect (0.38f, 0.32f, 0.12f, 0.5f), rect (0.58f, 0.58f, 0.12f, 0.24f), rect (0.78f, 0.38f, 0.08f, 0.44f) }); } },
        { "eq", [] { return add ({ line ({ { 0.1f, 0.6f }, { 0.3f, 0.6f }, { 0.45f, 0.3f }, { 0.6f, 0.62f }, { 0.75f, 0.5f }, { 0.9f, 0.5f } }, 0.08f) }); } },
        { "comp", [] { return add ({ line ({ { 0.15f, 0.85f }, { 0.55f, 0.45f }, { 0.85f, 0.35f } }, 0.08f), line ({ { 0.15f, 0.15f }, { 0.15f, 0.85f }, { 0.85f, 0.85f } }, 0.05f) }); } },
        { "echo", [] { return add ({ disc (0.22f, 0.5f, 0.1f), ring (0.5f, 0.5f, 0.09f, 0.06f), ring (0.76f, 0.5f, 0.07f, 0.05f) }); } },
        { "reverb", [] { return add ({ arc (0.2f, 0.5f, 0.18f, 0.5f, kPi - 0.5f, 0.07f), arc (0.2f, 0.5f, 0.38f, 0.7f, kPi - 0.7f, 0.07f), arc (0.2f, 0.5f, 0.58f, 0.9f, kPi - 0.9f, 0.07f) }); } },
        { "softknee", [] { return add ({ line ({ { 0.15f, 0.85f }, { 0.45f, 0.55f } }, 0.08f), arc (0.62f, 0.8f, 0.3f, -0.8f, 0.2f, 0.08f) }); } },
        { "rms", [] { return wave (0.5f, 0.22f, 1); } },
        { "link", [] { return add ({ ring (0.36f, 0.5f, 0.16f, 0.08f), ring (0.64f, 0.5f, 0.16f, 0.08f) }); } },
        { "web", [] { return add ({ ring (0.5f, 0.5f, 0.32f, 0.06f), line ({ { 0.18f, 0.5f }, { 0.82f, 0.5f } }, 0.05f), line ({ { 0.5f, 0.18f }, { 0.5f, 0.82f } }, 0.05f) }); } },
        { "cloud", [] { return add ({ disc (0.35f, 0.58f, 0.16f), disc (0.55f, 0.48f, 0.2f), disc (0.72f, 0.6f, 0.13f), rect (0.35f, 0.58f, 0.38f, 0.16f) }); } },
        { "room", [] { return add ({ arc (0.5f, 0.72f, 0.2f, -kPi / 2, kPi / 2, 0.06f) }); } },
        { "smallhall", [] { return add ({ arc (0.5f, 0.72f, 0.18f, -kPi / 2, kPi / 2, 0.06f), arc (0.5f, 0.72f, 0.3f, -kPi / 2, kPi / 2, 0.05f) }); } },
        { "hall", [] { return add ({ arc (0.5f, 0.72f, 0.14f, -kPi / 2, kPi / 2, 0.05f), arc (0.5f, 0.72f, 0.26f, -kPi / 2, kPi / 2, 0.05f), arc (0.5f, 0.72f, 0.38f, -kPi / 2, kPi / 2, 0.05f) }); } },
        { "largehall", [] { return add ({ arc (0.5f, 0.72f, 0.1f, -kPi / 2, kPi / 2, 0.045f), arc (0.5f, 0.72f, 0.2f, -kPi / 2, kPi / 2, 0.045f), arc (0.5f, 0.72f, 0.3f, -kPi / 2, kPi / 2, 0.045f), arc (0.5f, 0.72f, 0.4f, -kPi / 2, kPi / 2, 0.045f) }); } },
        { "maximise", [] { return line ({ { 0.28f, 0.28f }, { 0.72f, 0.28f }, { 0.72f, 0.72f }, { 0.28f, 0.72f } }, 0.08f, true); } },
        { "restore", [] { return add ({ line ({ { 0.22f, 0.38f }, { 0.62f, 0.38f }, { 0.62f, 0.78f }, { 0.22f, 0.78f } }, 0.07f, true), line ({ { 0.38f, 0.38f }, { 0.38f, 0.22f }, { 0.78f, 0.22f }, { 0.78f, 0.62f }, { 0.62f, 0.62f } }, 0.07f) }); } },
        { "diamond", [] { juce::Path p; p.addQuadrilateral (0.5f, 0.08f, 0.92f, 0.5f, 0.5f, 0.92f, 0.08f, 0.5f); return p; } },
        { "bars2", [] { return add ({ rect (0.2f, 0.1f, 0.2f, 0.8f), rect (0.6f, 0.1f, 0.2f, 0.8f) }); } },
        { "brkopen", [] { return line ({ { 0.7f, 0.12f }, { 0.35f, 0.12f }, { 0.35f, 0.88f }, { 0.7f, 0.88f } }, 0.2f); } },
        { "brkclose", [] { return line ({ { 0.3f, 0.12f }, { 0.65f, 0.12f }, { 0.65f, 0.88f }, { 0.3f, 0.88f } }, 0.2f); } },
        { "brkclosebar", [] { return add ({ line ({ { 0.1f, 0.12f }, { 0.4f, 0.12f }, { 0.4f, 0.88f }, { 0.1f, 0.88f } }, 0.18f), rect (0.7f, 0.1f, 0.2f, 0.8f) }); } },
        { "barbrkopen", [] { return add ({ rect (0.1f, 0.1f, 0.2f, 0.8f), line ({ { 0.9f, 0.12f }, { 0.6f, 0.12f }, { 0.6f, 0.88f }, { 0.9f, 0.88f } }, 0.18f) }); } },
        { "triright", [] { return tri (0.15f, 0.1f, 0.15f, 0.9f, 0.9f, 0.5f); } },
        { "trileft", [] { return tri (0.85f, 0.1f, 0.85f, 0.9f, 0.1f, 0.5f); } },
        { "triup", [] { return tri (0.1f, 0.85f, 0.9f, 0.85f, 0.5f, 0.1f); } },
        { "tridown", [] { return tri (0.1f, 0.15f, 0.9f, 0.15f, 0.5f, 0.9f); } },
        { "triplet8", [] { return add ({ disc (0.2f, 0.72f, 0.08f), disc (0.45f, 0.72f, 0.08f), rect (0.26f, 0.3f, 0.04f, 0.42f), rect (0.51f, 0.3f, 0.04f, 0.42f), rect (0.26f, 0.3f, 0.29f, 0.06f) }); } },
        { "triplet16", [] { return add ({ disc (0.2f, 0.72f, 0.08f), disc (0.45f, 0.72f, 0.08f), rect (0.26f, 0.3f, 0.04f, 0.42f), rect (0.51f, 0.3f, 0.04f, 0.42f), rect (0.26f, 0.3f, 0.29f, 0.06f), rect (0.26f, 0.41f, 0.29f, 0.06f) }); } },
    };
    return m;
}
} // namespace

bool ArtGlyphs::isKnown (const juce::String& name)
{
    return makers().count (name) != 0;
}

// Returns a new path on each call, so the caller may transform or extend it without affecting
// later lookups. It never fails; an unknown name gives a dot.
juce::Path ArtGlyphs::make (const juce::String& name)
{
    const auto& m = makers();
    const auto it = m.find (name);
    // end() must be ruled out before the iterator is used. The fallback disc has radius 0.12,
    // smaller than the 0.18 of the real "dot" icon, and reports no error, so a misspelt name shows
    // up only in the picture or through isKnown.
    if (it == m.end())
        return disc (0.5f, 0.5f, 0.12f);
    // The second pair of brackets runs the stored function; the shape is built here, not when the
    // table was filled.
    return it->second();
}

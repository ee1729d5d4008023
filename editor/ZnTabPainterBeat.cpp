// One beat of the tablature: the current-beat box, strum, rest or stem,
// fret numbers with their note marks, the beat's marks and labels, and the
// slurs and slide lines back to the beat before.
#include "editor/ZnTabPainter.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Gives 43 to 73 for strings 1 to 4, the rows of the staff lines that paintTrack draws.
int stringLine (const ZnTabNote& note) { return 33 + 10 * note.string; }

/** The beam count of a beat value: the rows its flags and dot use. */
int flagCount (int value)
{
    // Values below 16 give 1; drawStem needs that for the dot's height even where it draws no
    // flag.
    switch (value)
    {
        case 16: return 2;
        case 32: return 3;
        case 64: return 4;
        default: return 1;
    }
}

/** Grey by velocity: the eight dynamics from ppp (15) to fff (127); a
    velocity between them takes the dynamic it falls in. */
juce::Colour velocityColour (int velocity)
{
    static constexpr juce::uint32 shades[] = { 0xffc4c4c4, 0xffa8a8a8, 0xff8c8c8c, 0xff707070,
                                               0xff545454, 0xff383838, 0xff1c1c1c, 0xff000000 };
    // Velocity 15 gives 16 / 16 - 1 = 0, 100 gives 101 / 16 - 1 = 5 and 127 gives 7. The clamp
    // catches velocities below 15, which come out as -1, and those too large for the table.
    return juce::Colour (shades[juce::jlimit (0, 7, (velocity + 1) / 16 - 1)]);
}

/** Half an ellipse stroked 1 pixel wide, from angle `from` clockwise to
    `from` + pi (0 is up). */
void strokeHalfEllipse (juce::Graphics& g, float cx, float cy, float rx, float ry, float from)
{
    juce::Path arc;
    // Angles run clockwise from the top, so starting at pi / 2 traces the lower half and starting
    // at 3 * pi / 2 the upper half.
    arc.addCentredArc (cx, cy, rx, ry, 0.0f, from, from + pi, true);
    g.strokePath (arc, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void line (juce::Graphics& g, int x1, int y1, int x2, int y2)
{
    g.drawLine ((float) x1, (float) y1, (float) x2, (float) y2, 1.0f);
}

const char* bendGlyph (int type)
{
    switch (type)
    {
        case 2: return "f";
        case 3: return "g";
        case 4: return "h";
        case 5: return "i";
        default: return "e";
    }
}

/** The fraction glyph of a bend remainder (25, 50, 75), or null. */
const char* fractionGlyph (int remainder)
{
    switch (remainder)
    {
        case 25: return ":";
        case 50: return ";";
        case 75: return "<";
        default: return nullptr;
    }
}
} // namespace

void ZnTabPainter::drawBeat (juce::Graphics& g, const ZnTabTrack& track, const ZnTabBeat& beat,
                             const ZnTabBeat* previous, const ZnTabBeat* current) const
{
    const int x = beat.x;
    // Compares addresses, so current must point into this very track and not into a copy of it.
    // The box goes first so that the rest of the beat lies on top; it spans x - 7 to x + 7, the
    // same reach as a click in ZnTab.
    if (&beat == current)
    {
        g.setColour (juce::Colour (currentBeatFill));
        g.fillRect (x - 7, 37, 15, 42);
        g.setColour (juce::Colours::black);
        g.drawRect (x - 7, 37, 15, 42, 1);
    }

    g.setColour (juce::Colours::black);
    // A non-zero direction draws the line; 2 puts the arrow head at its top, other values at its
    // bottom. This comes before the test for a rest, so a rest shows it too.
    if (beat.effect.strokeDirection != 0)
    {
        g.fillRect (x + 8, 45, 1, 47);
        if (beat.effect.strokeDirection == 2)
        {
            line (g, x + 9, 45, x + 6, 48);
            line (g, x + 8, 45, x + 11, 48);
        }
        else
        {
            line (g, x + 9, 92, x + 6, 89);
            line (g, x + 8, 92, x + 11, 89);
        }
    }

    const auto& notes = beat.voices[0].notes;
    if (notes.empty())
    {
        drawRest (g, beat);
        return;
    }

    int lowestString = 1;
    for (const auto& note : notes)
        lowestString = juce::jmax (lowestString, note.string);
    // Has to come before the numbers: the stem starts on the lowest note's line, and that note's
    // background patch then covers its top.
    drawStem (g, beat, lowestString);

    for (const auto& note : notes)
    {
        // A tied note gets no number, just its arc and marks from drawNoteMarks.
        if (! note.tied)
            drawFretNumbers (g, beat, note);
        g.setColour (juce::Colours::black);
        drawNoteMarks (g, track, beat, note);
    }

    drawBeatMarks (g, beat, lowestString);
    if (previous != nullptr && ! previous->voices[0].notes.empty())
        drawConnection (g, *previous, beat);
    g.setColour (juce::Colours::black);
}

void ZnTabPainter::drawRest (juce::Graphics& g, const ZnTabBeat& beat) const
{
    struct Rest
    {
        int value;
        const char* glyph;   // null: a block
        int top;             // of the glyph's box, or the block's y
        int dotX, dotY;      // from x
    };
    // The block for value 1 hangs from the line of string 2 (y 53); the one for value 2 fills y 59
    // to 63 and so stands on the line of string 3. A value not in the table draws nothing, not
    // even a dot.
    static constexpr Rest rests[] = { { 1, nullptr, 53, 5, 56 }, { 2, nullptr, 59, 5, 62 }, { 4, "F", 31, 3, 68 },
                                      { 8, "G", 31, 2, 63 },    { 16, "H", 28, 3, 69 },   { 32, "I", 28, 4, 75 },
                                      { 64, "J", 22, 5, 81 } };
    const auto& duration = beat.voices[0].duration;
    const int x = beat.x;
    for (const auto& rest : rests)
    {
        if (rest.value != duration.value)
            continue;
        if (rest.glyph == nullptr)
        {
            g.fillRect (x - 5, rest.top, 9, 5);
        }
        else
        {
            g.setFont (tabFont (26.0f));
            text (g, rest.glyph, (float) x - 13.0f, (float) rest.top, 26.0f, 26.0f);
        }
        if (duration.dotted)
            g.fillRect (x + rest.dotX, rest.dotY, 2, 2);
    }
}

void ZnTabPainter::drawStem (juce::Graphics& g, const ZnTabBeat& beat, int lowestString) const
{
    const auto& duration = beat.voices[0].duration;
    const int x = beat.x;
    const int k = flagCount (duration.value);
    const int top = 33 + 10 * lowestString;
    // Quarters and shorter notes reach from the lowest string used to y 99; from string 4 that is
    // 27 pixels, starting at 73. The test on top keeps the height positive.
    if (duration.value >= 4 && top < 100)
        g.fillRect (x, top, 1, 100 - top);
    // Beamed beats get these rows from drawBeams instead. A lone 16 has k = 2, which gives flags
    // starting at y 99 and 96.
    if (! beat.beamedFromPrevious && ! beat.beamedToNext && duration.value >= 8)
        for (int j = 1; j <= k; ++j)
        {
            g.fillRect (x, 102 - 3 * j, 6, 1);
            g.fillRect (x, 103 - 3 * j, 6, 1);
        }
    if (duration.value == 2)
        g.fillRect (x, 92, 1, 8);
    // The dot sits one row above the topmost flag or beam: y 96 for k = 1, 93 for k = 2.
    if (duration.dotted)
        g.fillRect (x + 4, 99 - 3 * k, 2, 2);
}

void ZnTabPainter::drawFretNumbers (juce::Graphics& g, const ZnTabBeat& beat, const ZnTabNote& note) const
{
    const int x = beat.x;
    const int y = stringLine (note);
    const auto& e = note.effect;
    const auto shade = velocityColour (note.velocity);

    g.setFont (arial (12.0f));
    // Width of the patch that hides the staff line behind the number: 13 for two digits and 6 more
    // for brackets, so a ghost 12 gets 19. A dead note shows x, hence its fret does not count.
    int w = (note.fret > 9 && ! e.deadNote) ? 13 : 8;
    if (e.ghostNote)
        w += 6;
    g.setColour (juce::Colour (textBackground));
    g.fillRect (x - w / 2, y - 5, w, 10);
    g.setColour (shade);
    juce::String shown;
    if (e.deadNote)
        shown = e.ghostNote ? "(x)" : "x";
    else
        shown = e.ghostNote ? "(" + juce::String (note.fret) + ")" : juce::String (note.fret);
    text (g, shown, (float) x - 12.0f, (float) y - 6.0f, 24.0f, 12.0f);

    // Centred 15 pixels right of the beat in the font set above, so it has to come before the
    // grace note, which switches to a smaller one.
    if (e.trill)
    {
        const int tw = e.trillFret > 9 ? 19 : 14;
        g.setColour (juce::Colour (textBackground));
        g.fillRect (x - tw / 2 + 15, y - 5, tw, 10);
        g.setColour (shade);
        text (g, "(" + juce::String (e.trillFret) + ")", (float) x + 3.0f, (float) y - 6.0f, 24.0f, 12.0f);
    }

    if (e.grace)
    {
        const int gw = (e.graceFret > 9 && ! e.graceDead) ? 9 : 6;
        g.setColour (juce::Colour (textBackground));
        g.fillRect (x - gw / 2 - 9, y - 6, gw, 10);
        g.setColour (shade);
        g.setFont (arial (9.0f));
        text (g, e.graceDead ? juce::String ("x") : juce::String (e.graceFret), (float) x - 21.0f, (float) y - 6.0f,
              24.0f, 12.0f);
    }
}

void ZnTabPainter::drawNoteMarks (juce::Graphics& g, const ZnTabTrack& track, const ZnTabBeat& beat,
                                  const ZnTabNote& note) const
{
    const int x = beat.x;
    const int y = stringLine (note);
    const auto& e = note.effect;

    if (e.bend)
    {
        g.setFont (tabFont (12.0f));
        text (g, bendGlyph (e.bendType), (float) x + 5.0f, (float) y - 12.0f, 12.0f, 12.0f);
        const int a = e.bendValue;
        // The amount counts in hundredths. 150 draws the glyph for 50 at x - 5 and "1" at x - 12;
        // 50 draws just the glyph at x - 8; 200 just "2" at x - 7. The glyph needs the tab font,
        // so it precedes the change to Arial.
        if (const auto* fraction = fractionGlyph (a % 100))
            text (g, fraction, (float) (x - 8 + (a > 99 ? 3 : 0)), (float) y - 21.0f, 40.0f, 10.0f);
        g.setFont (arial (9.0f));
        if (a == 100)
            text (g, "Full", (float) x - 8.0f, (float) y - 21.0f, 40.0f, 10.0f);
        else if (a >= 100)
            text (g, juce::String (a / 100), (float) (x - 7 - (a % 100 > 0 ? 5 : 0)), (float) y - 21.0f, 40.0f, 10.0f);
    }

    if (e.slide)
    {
        // Types 2 and 3 leave the note on its right, downwards and upwards; 4 and 5 arrive from
        // its left, upwards and downwards. Types 0 and 1 join two notes and are left to
        // drawConnection, when the next beat is drawn.
        switch (e.slideType)
        {
            case 2: line (g, x + 4, y - 3, x + 12, y + 4); break;
            case 3: line (g, x + 4, y + 4, x + 12, y - 3); break;
            case 4: line (g, x - 12, y + 4, x - 4, y - 3); break;
            case 5: line (g, x - 12, y - 3, x - 4, y + 4); break;
            default: break;
        }
    }

    if (e.letRing)
    {
        g.setColour (juce::Colour (staffGrey));
        g.fillRect (x + 4, y + 2, 2, 2);
        g.fillRect (x + 7, y + 2, 2, 2);
        g.setColour (juce::Colours::black);
    }

    // The note a tie continues, when the song has it: the readers may leave
    // a position that lies outside the track.
    if (note.tied && note.tieMeasure >= 0 && note.tieBeat >= 0 && (size_t) note.tieMeasure < track.measures.size())
    {
        const auto& origin = track.measures[(size_t) note.tieMeasure];
        if ((size_t) note.tieBeat < origin.beats.size())
        {
            const float x0 = (float) origin.beats[(size_t) note.tieBeat].x;
            // The arc hangs below the string between the two beats: from x 100 to 140 its centre
            // is 120 and its radius 20.
            strokeHalfEllipse (g, (x0 + (float) x) / 2.0f, (float) y + 5.0f, ((float) x - x0) / 2.0f, 4.0f, pi / 2.0f);
        }
    }
}

void ZnTabPainter::drawBeatMarks (juce::Graphics& g, const ZnTabBeat& beat, int lowestString) const
{
    const float x = (float) beat.x;
    const auto& effect = beat.effect;

    if (beat.hasTremoloPicking)
    {
        const char* glyph = nullptr;
        switch (beat.tremoloPickingDuration.value)
        {
            case 8: glyph = "p"; break;
            case 16: glyph = "q"; break;
            case 32: glyph = "r"; break;
            default: break;
        }
        if (glyph != nullptr)
        {
            g.setFont (tabFont (30.0f));
            text (g, glyph, x - 15.0f, (float) (10 * lowestString + 23), 30.0f, 30.0f, juce::Justification::centredTop);
        }
    }

    g.setFont (arial (12.0f));
    // These marks share one place above the staff, so the first that applies wins.
    if (beat.hasStaccato)
        g.fillRect (beat.x - 1, 36, 2, 2);
    else if (beat.hasAccent)
        text (g, ">", x - 12.0f, 30.0f, 24.0f, 12.0f);
    else if (effect.fadeIn)
        text (g, "<", x - 12.0f, 30.0f, 24.0f, 12.0f);

    if (effect.hasTremoloBar)
    {
        static const char* const shapes[] = { "t", "u", "v", "w", "x", "y" };
        const int type = effect.tremoloBarType;
        // Keeps type - 6 inside shapes; another type has no shape but still shows its amount.
        if (type >= 6 && type <= 11)
        {
            g.setFont (tabFont (10.0f));
            text (g, shapes[type - 6], x - (type == 9 ? 28.0f : 27.0f), 27.0f, 48.0f, 12.0f);
        }
        const int a = effect.tremoloBarValue;
        g.setFont (tabFont (12.0f));
        // Works as for bends, except that 100 reads "1": 150 gives the glyph at x - 17 and "1" at
        // x - 25, 200 gives "2" at x - 20.
        if (const auto* fraction = fractionGlyph (a % 100))
            text (g, fraction, x - 20.0f + (a > 99 ? 3.0f : 0.0f), 19.0f, 40.0f, 10.0f);
        if (a >= 100)
        {
            g.setFont (arial (9.0f));
            text (g, juce::String (a / 100), x - 25.0f + (a % 100 <= 0 ? 5.0f : 0.0f), 19.0f, 40.0f, 10.0f);
        }
    }

    g.setFont (helvetica());
    text (g, shownText (effect.chord.name), x - 24.0f, 7.0f, 48.0f, 12.0f);
    text (g, shownText (beat.text), x, 0.0f, 200.0f, 12.0f, juce::Justification::left);

    const char* label = nullptr;
    if (beat.hasSlide)
    {
        // A slide comes before the other techniques. Types other than 2 to 5 return without a
        // label here, as drawConnection writes "SL" between the beats that a slide joins.
        if (beat.slideType == 2 || beat.slideType == 3)
            label = "SO";
        else if (beat.slideType == 4 || beat.slideType == 5)
            label = "SI";
        else
            return;
    }
    else if (effect.slapping)
        label = beat.hasDeadNote ? "FX" : "S";
    else if (effect.popping)
        label = beat.hasDeadNote ? "FXS" : "Pop";
    else if (effect.tapping)
        label = "T";
    else if (beat.hasTrill)
    {
        g.setFont (tabFont (20.0f));
        text (g, "o", x - 24.0f, 19.0f, 48.0f, 12.0f);
    }
    if (label != nullptr)
        text (g, label, x - 24.0f, 22.0f, 48.0f, 12.0f);
}

void ZnTabPainter::drawConnection (juce::Graphics& g, const ZnTabBeat& previous, const ZnTabBeat& beat) const
{
    const int xp = previous.x, x = beat.x;
    bool hammer = false, pull = false, slide = false;
    for (const auto& p : previous.voices[0].notes)
        for (const auto& c : beat.voices[0].notes)
        {
            // Notes pair up when they share a string and differ in fret. The technique is read
            // from the earlier note, which carries it towards this beat.
            if (p.string != c.string || p.fret == c.fret)
                continue;
            const int y = stringLine (c);
            // One flag serves both techniques: a rising fret (5 to 7) makes it a hammer, a falling
            // one a pull.
            if (p.effect.hammer)
            {
                const float cx = (float) (xp + x) / 2.0f, rx = (float) (x - xp) / 2.0f;
                if (c.string <= 3)
                    strokeHalfEllipse (g, cx, (float) y - 5.0f, rx, 4.0f, 3.0f * pi / 2.0f);
                else
                    strokeHalfEllipse (g, cx, (float) y + 5.0f, rx, 4.0f, pi / 2.0f);
                (p.fret <= c.fret ? hammer : pull) = true;
            }
            if (p.effect.slide && (p.effect.slideType == 0 || p.effect.slideType == 1))
            {
                // Frets 5 to 7 draw a rising line, 7 to 5 a falling one. When either fret is 0
                // there is no line, and just type 1 starting on fret 0 goes on to set slide; 5 to
                // 0 gets neither line nor label.
                if (p.fret > c.fret && c.fret > 0)
                    line (g, xp + 4, y - 3, x - 4, y + 3);
                else if (p.fret < c.fret && p.fret > 0)
                    line (g, xp + 4, y + 3, x - 4, y - 3);
                else if (p.effect.slideType != 1 || p.fret != 0)
                    continue;   // a legato slide from the open string counts without a line
                slide = true;
            }
        }

    // A chord can mix techniques, but the beats share one label: H wins over P, and P over SL.
    const char* label = hammer ? "H" : pull ? "P" : slide ? "SL" : nullptr;
    if (label == nullptr)
        return;
    g.setFont (helvetica());
    text (g, label, (float) ((xp + x) / 2 - 24), 22.0f, 48.0f, 12.0f);
}

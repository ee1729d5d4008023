/*
 * Paints the tablature from back to front: staff lines, then the measures in track order, then the
 * closing bar and the triplet-feel signs. Within a measure the signs at its bar lines come first,
 * then the beats, then the marks that span beats. A pointer to the last beat is handed on by
 * reference from measure to measure, so that a slur or slide can cross a bar line; it must be kept
 * up even for measures that are not drawn. Some helpers draw in whatever colour or font is set, so
 * the order of those changes matters.
 */
#include "editor/ZnTabPainter.h"

#include "resources/BinaryDataCommon.h"
#include "ui/ZnFontInfo.h"
#include "ui/ZnLookAndFeelV1.h"

namespace
{
// The beat code computes a string's y as 33 + 10 * string, so string 1 lies at 43 and string 4 at
// 73; both places have to change together.
constexpr int staffTop = 43;       // y of string 1
constexpr int staffHeight = 30;    // string 1 to string 4
constexpr juce::uint32 markerRed = 0xffff0000;

/** A plain font drawn by the embedded face that stands for family. */
juce::Font embeddedFont (const juce::String& family)
{
    const auto face = ZnFontInfo::getCatalogueTypeface (ZnFontInfo::findEmbeddedSlot (family, "Regular"));
    return face != nullptr ? juce::Font (face) : juce::Font();
}

// A larger value is a shorter note, so the smaller of two values belongs to the longer note.
int durationValue (const ZnTabBeat& beat) { return beat.voices[0].duration.value; }

/** The number of beams of a beam group's value. */
int beamCount (int value)
{
    switch (value)
    {
        case 16: return 2;
        case 32: return 3;
        case 64: return 4;
        default: return 1;
    }
}

/** The deepest beam row of a partial beam for a beat value, or 0 for none. */
int partialBeams (int value)
{
    // Unlike beamCount, an eighth gives 0 here: it has no row beyond the common beam.
    switch (value)
    {
        case 16: return 2;
        case 32: return 3;
        case 64: return 4;
        default: return 0;
    }
}

// Keeps a group with indexes outside the measure from reading past beats; in an empty measure no
// group passes.
bool validGroup (const ZnTabMeasure& measure, const ZnTabBeam& group)
{
    const auto count = (int) measure.beats.size();
    return group.first >= 0 && group.last >= group.first && group.last < count;
}
} // namespace

ZnTabPainter::ZnTabPainter()
    : eighthTripletFeel (juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_618,
                                                          BinaryDataCommon::temp_binary_data_618Size)),
      sixteenthTripletFeel (juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_619,
                                                             BinaryDataCommon::temp_binary_data_619Size)),
      tabFace (ZnLookAndFeelV1::tabFontInfo_.getFont()),
      helveticaFace (embeddedFont ("Helvetica")),
      arialFace (embeddedFont ("Arial"))
{
}

void ZnTabPainter::text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
                         juce::Justification justification)
{
    g.drawText (s, juce::Rectangle<float> (x, y, w, h), justification, false);
}

void ZnTabPainter::paintTrack (juce::Graphics& g, const ZnTabTrack& track, const ZnTabBeat* current) const
{
    if (track.measures.empty())
        return;
    const int width = track.width;
    const int x0 = track.measures.front().x;

    g.setColour (juce::Colour (staffGrey));
    // The lines end at the pixel width - 9, flush with the closing bar; the test avoids a negative
    // width.
    if (width - 8 > x0)
        for (int y = staffTop; y <= staffTop + staffHeight; y += 10)
            g.fillRect (x0, y, width - 8 - x0, 1);

    const ZnTabBeat* previous = nullptr;
    for (size_t i = 0; i < track.measures.size(); ++i)
        drawMeasure (g, track, i, current, previous);

    g.setColour (juce::Colour (staffGrey));
    for (int x : { width - 12, width - 10, width - 9 })
        g.fillRect (x, staffTop, 1, staffHeight);

    drawTripletFeel (g, track);
    g.setColour (juce::Colours::black);
}

void ZnTabPainter::drawMeasure (juce::Graphics& g, const ZnTabTrack& track, size_t i, const ZnTabBeat* current,
                                const ZnTabBeat*& previous) const
{
    const auto& measure = track.measures[i];
    const auto& header = measure.header;
    const bool last = i + 1 == track.measures.size();
    const int x = measure.x;
    const int next = last ? track.width : track.measures[i + 1].x;

    // What the measure draws reaches from its marker and numbers left of x,
    // back to the beat before it and the notes its ties start from, to the
    // texts that run 200 pixels right of its last beat.
    int left = x - 30;
    if (i > 0)
        left = juce::jmin (left, track.measures[i - 1].x - 30);
    // A tie may start several measures back, and its arc is drawn with this measure. A note tied
    // to measure 2 extends the area to that measure's x less 30, or the arc would vanish when just
    // its start is in the clip.
    for (const auto& beat : measure.beats)
        for (const auto& note : beat.voices[0].notes)
            if (note.tied && note.tieMeasure >= 0 && (size_t) note.tieMeasure < track.measures.size())
                left = juce::jmin (left, track.measures[(size_t) note.tieMeasure].x - 30);
    const int right = juce::jmax (next, measure.beats.empty() ? x : measure.beats.back().x) + 210;
    if (! g.clipRegionIntersects ({ left, 0, right - left, 200 }))
    {
        // The beats are skipped but previous still moves on; otherwise the next drawn measure
        // would join its first beat to one from far back. An empty measure leaves it as it was.
        if (! measure.beats.empty())
            previous = &measure.beats.back();
        return;
    }

    if (header.markerName.isNotEmpty())
    {
        g.setColour (juce::Colour (markerRed));
        juce::Path sign;
        sign.addTriangle ((float) x, 4.0f, (float) x + 4.0f, 7.0f, (float) x, 10.0f);
        g.fillPath (sign);
        g.setFont (helvetica());
        text (g, shownText (header.markerName), (float) x + 6.0f, 0.0f, 200.0f, 12.0f, juce::Justification::left);
        if (i > 0)
        {
            g.setColour (juce::Colour (staffGrey));
            g.fillRect (x - 2, staffTop, 1, staffHeight);
        }
    }

    g.setFont (arial (9.0f));
    if (header.repeatAlternative != 0)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (x, 11, 1, 9);
        const int end = last ? track.width - 13 : next - 3;
        if (end > x)
            g.fillRect (x, 11, end - x, 1);
        // Bit b stands for ending b + 1, and drawn counts the numbers already placed. With 5 (bits
        // 0 and 2), "1." goes at x - 2 and "3." at x + 6, without a hole for ending 2.
        int drawn = 0;
        for (int b = 0; b < 8; ++b)
            if ((header.repeatAlternative & (1 << b)) != 0)
                text (g, juce::String (b + 1) + ".", (float) (x - 2 + 8 * drawn++), 9.0f, 14.0f, 14.0f);
    }

    g.setColour (juce::Colour (markerRed));
    text (g, juce::String (header.number), (float) x - 12.0f, 32.0f, 24.0f, 12.0f);

    g.setColour (juce::Colour (staffGrey));
    g.fillRect (x, staffTop, 1, staffHeight);
    // Room taken by the opening bar and repeat sign, so that the time signature starts clear of
    // them: 3 in a plain first measure, 8 with a repeat, 0 otherwise.
    int offset = 0;
    if (i == 0 || header.repeatOpen)
    {
        g.fillRect (x + 1, staffTop, 1, staffHeight);
        g.fillRect (x + 3, staffTop, 1, staffHeight);
        offset = 3;
    }

    g.setColour (juce::Colours::black);
    if (header.repeatOpen)
    {
        g.setFont (tabFont (50.0f));
        for (float y : { 21.0f, 31.0f })
            text (g, "s", (float) (x + offset + 2), y, 50.0f, 50.0f, juce::Justification::centredLeft);
        offset += 5;
    }

    if (header.repeatClose > 0)
    {
        // The last measure's sign stands against the closing bar, which paintTrack draws later;
        // another measure needs its own two lines just before the next bar line.
        const int r = last ? track.width - 9 : next;
        if (! last)
        {
            g.setColour (juce::Colour (staffGrey));
            g.fillRect (r - 1, staffTop, 1, staffHeight);
            g.fillRect (r - 3, staffTop, 1, staffHeight);
            g.setColour (juce::Colours::black);
        }
        g.setFont (tabFont (50.0f));
        for (float y : { 21.0f, 31.0f })
            text (g, "s", (float) (r - 11), y, 50.0f, 50.0f, juce::Justification::centredLeft);
        g.setFont (arial (12.0f));
        if (header.repeatClose >= 2)
            text (g, juce::String (header.repeatClose) + "x", (float) (r - 12), 18.0f, 24.0f, 12.0f);
    }

    const auto& signature = header.timeSignature;
    // The signature is shown where it differs from the measure before; the first measure has
    // nothing to compare with and shows it regardless.
    const auto* before = i > 0 ? &track.measures[i - 1].header.timeSignature : nullptr;
    if (before == nullptr || before->numerator != signature.numerator
        || before->denominator.value != signature.denominator.value)
    {
        g.setFont (tabFont (30.0f));
        text (g, juce::String (signature.numerator), (float) (x + offset), 41.0f, 30.0f, 15.0f,
              juce::Justification::centredBottom);
        text (g, juce::String (signature.denominator.value), (float) (x + offset), 60.0f, 30.0f, 15.0f,
              juce::Justification::centredBottom);
    }

    for (const auto& beat : measure.beats)
    {
        drawBeat (g, track, beat, previous, current);
        previous = &beat;
    }

    // drawRuns and drawBeams set no colour, and drawTuplets starts its bracket in the current one,
    // so black has to be set before them.
    g.setColour (juce::Colours::black);
    drawRuns (g, measure);
    drawBeams (g, measure);
    drawTuplets (g, measure);
}

void ZnTabPainter::drawRuns (juce::Graphics& g, const ZnTabMeasure& measure) const
{
    const auto& beats = measure.beats;

    // Calls draw (first, last) for every run of beats that have the mark; a
    // run goes on through beats with a tied note.
    auto forEachRun = [&beats] (auto hasMark, auto draw) {
        for (size_t j = 0; j < beats.size(); ++j)
        {
            if (! hasMark (beats[j]))
                continue;
            size_t end = j;
            // A tied beat without the mark extends a run but cannot start one: with marks on beats
            // 0 and 3 and a tie on 1, the runs are 0 to 1 and 3 alone.
            while (end + 1 < beats.size() && (hasMark (beats[end + 1]) || beats[end + 1].hasTie != 0))
                ++end;
            draw (beats[j], beats[end], end > j);
            j = end;
        }
    };

    g.setFont (helvetica());
    // The returned lambda outlives this call, so it copies label; a reference to the parameter
    // would dangle.
    auto labelled = [&] (const char* label) {
        return [&g, label] (const ZnTabBeat& first, const ZnTabBeat& lastBeat, bool several) {
            text (g, label, (float) first.x - 24.0f, 22.0f, 48.0f, 12.0f);
            if (! several)
                return;
            const float dashes[] = { 5.0f, 3.0f };
            g.drawDashedLine ({ (float) first.x + 13.0f, 28.0f, (float) lastBeat.x, 28.0f }, dashes, 2, 0.25f);
            g.fillRect (lastBeat.x, 25, 1, 7);
        };
    };
    forEachRun ([] (const ZnTabBeat& b) { return b.hasPalmMute; }, labelled ("PM"));
    forEachRun ([] (const ZnTabBeat& b) { return b.hasHarmonic && b.harmonicType == 0; }, labelled ("NH"));
    forEachRun ([] (const ZnTabBeat& b) { return b.hasHarmonic && b.harmonicType != 0; }, labelled ("AH"));

    g.setFont (tabFont (20.0f));
    auto wave = [&g] (const char* glyph) {
        return [&g, glyph] (const ZnTabBeat& first, const ZnTabBeat& lastBeat, bool several) {
            const float x = (float) first.x;
            for (float dx : { -24.0f, -19.0f, -14.0f })
                text (g, glyph, x + dx, 9.0f, 48.0f, 12.0f);
            const int d = lastBeat.x - first.x;
            if (! several || d < 10)
                return;
            // The first three glyphs are centred on x, x + 5 and x + 10, and these go on from x +
            // 15. For beats 30 apart, 30 / 5 - 1 gives 5 more, the last at x + 35.
            const int more = juce::jmax (d / 5, 2) - 1;
            for (int j = 0; j < more; ++j)
                text (g, glyph, x - 9.0f + 5.0f * (float) j, 9.0f, 48.0f, 12.0f);
        };
    };
    forEachRun ([] (const ZnTabBeat& b) { return b.hasVibrato; }, wave ("m"));
    forEachRun ([] (const ZnTabBeat& b) { return b.effect.vibrato; }, wave ("n"));
}

void ZnTabPainter::drawBeams (juce::Graphics& g, const ZnTabMeasure& measure) const
{
    for (size_t index = 0; index < measure.beams.size(); ++index)
    {
        const auto& group = measure.beams[index];
        if (! validGroup (measure, group))
            continue;
        const auto& first = measure.beats[(size_t) group.first];
        const auto& lastBeat = measure.beats[(size_t) group.last];
        const int xf = first.x, xl = lastBeat.x;
        // A group of three or more beats shares a single beam; a pair shares as many as its longer
        // beat has. So 16 with 32 gives 16 and two beams, 8 with 32 gives 8 and one.
        const int value = group.last - group.first > 1 ? 8 : juce::jmin (durationValue (first), durationValue (lastBeat));
        const int beams = beamCount (value);

        if (xl + 1 > xf)
            for (int k = 1; k <= beams; ++k)
            {
                // Row k is two pixels high: row 1 fills y 99 and 100, row 2 fills 96 and 97.
                // drawStem puts the flags of unbeamed beats on the same rows.
                g.fillRect (xf, 102 - 3 * k, xl + 1 - xf, 1);
                g.fillRect (xf, 103 - 3 * k, xl + 1 - xf, 1);
            }

        auto partial = [&] (const ZnTabBeat& beat, int px) {
            // Stubs are for a beat shorter than the common value, and come from the group that its
            // beamIndex names. For 8 with 32, beams is 1 and k takes 3 and 2, which leaves row 1
            // to the common beam.
            if (durationValue (beat) <= value || beat.beamIndex != (int) index)
                return;
            for (int k = partialBeams (durationValue (beat)); k > beams; --k)
            {
                const int y = 103 - 3 * k;
                g.fillRect (px, y - 1, 6, 1);
                g.fillRect (px, y, 6, 1);
            }
        };
        // The first beat's stubs run right from its stem and the last beat's end at its stem, so
        // both point into the group.
        partial (first, xf);
        partial (lastBeat, xl - 5);
    }
}

void ZnTabPainter::drawTuplets (juce::Graphics& g, const ZnTabMeasure& measure) const
{
    for (const auto& group : measure.tuplets)
    {
        if (! validGroup (measure, group))
            continue;
        const int xf = measure.beats[(size_t) group.first].x;
        const int xl = measure.beats[(size_t) group.last].x;
        const int count = measure.beats[(size_t) group.first].voices[0].duration.enters;

        g.fillRect (xf, 103, 1, 5);
        g.fillRect (xl, 103, 1, 5);
        if (xl + 1 > xf)
            g.fillRect (xf, 108, xl + 1 - xf, 1);

        const int w = count > 9 ? 16 : 8;
        const int c = (xf + xl) / 2;
        // The patch covers the middle of the bracket line at y 108 to keep the number legible, so
        // it has to come after the line and before the text.
        g.setColour (juce::Colour (textBackground));
        g.fillRect (c - w / 2, 102, w, 12);
        g.setColour (juce::Colours::black);
        g.setFont (arial (12.0f));
        text (g, juce::String (count), (float) (c - 12), 102.0f, 24.0f, 12.0f);
    }
}

void ZnTabPainter::drawTripletFeel (juce::Graphics& g, const ZnTabTrack& track) const
{
    const auto& measures = track.measures;
    for (size_t i = 0; i < measures.size(); ++i)
    {
        const int feel = measures[i].header.tripletFeel;
        if (feel == 0)
            continue;
        const auto& image = feel == 1 ? eighthTripletFeel : sixteenthTripletFeel;
        g.drawImageAt (image, measures[i].x, 17);
        // Skips the following measures with the same feel, so that a sign marks the start of a
        // run: feels 1, 1, 0, 1 give signs at the first and fourth measures.
        while (i + 1 < measures.size() && measures[i + 1].header.tripletFeel == feel)
            ++i;
    }
}

bool ZnTabPainter::isSevenBitText (const juce::String& text)
{
    // The bytes must be read as unsigned: where char is signed, those above 127 would be negative
    // and pass the test.
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    for (int i = 0; i < 500 && bytes[i] != 0; ++i)
        if (bytes[i] > 127)
            return false;
    return true;
}

juce::String ZnTabPainter::shownText (const juce::String& songText)
{
    // substring (1) of an empty or one-character string is empty, so callers can pass an unset
    // text and nothing is drawn.
    auto shown = songText.substring (1);
    return isSevenBitText (shown) ? shown : juce::String();
}

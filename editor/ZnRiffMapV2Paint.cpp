/*
 * Paints the riff map from back to front: grid and beat labels, then the notes, then markers for
 * articulation, legato, bend and vibrato, and last the hover, drop, split and band overlays. The
 * note loops collect per-step facts in StepMarks and the marker loops read them, so notes have to
 * be drawn first. Strums come before string notes because an upstroke sets the label offset those
 * notes start from. paint holds lockRiff throughout, as it reads the notes in place.
 */
#include "editor/ZnRiffMapV2.h"

#include "editor/ZnRiffMapRules.h"
#include "riffbox/XRDRiffbox.h"
#include "ui/ZnFontInfo.h"

using namespace ZnRiffMapRules;

namespace
{
const juce::Colour gridColour { 0xff606060 };
const juce::Colour labelGrey { 0xffd2d2d2 };

/** Per-step facts gathered while the notes are drawn, for the markers. */
struct StepMarks
{
    // Each array starts with n zeros, and zero means nothing to show. Indexes are not checked, so
    // the note loops skip a begin outside 0 to n - 1.
    explicit StepMarks (int n)
        : articulation ((size_t) n), legato ((size_t) n), bend ((size_t) n), vibrato ((size_t) n),
          present ((size_t) n), labelOffset ((size_t) n) {}
    std::vector<int> articulation, legato, bend;
    std::vector<char> vibrato, present;
    std::vector<int> labelOffset;
};

// Cuts the bar at the last step: with n at 16, a note of 14 to 18 is two steps wide. The begin
// must be below n.
int barWidth (const ZnRiffNote& note, int n) noexcept
{
    return stepWidth * (juce::jmin (note.end, n - 1) - note.begin + 1);
}
} // namespace

void ZnRiffMapV2::drawGrid (juce::Graphics& g, int n, int s)
{
    auto* riff = riffbox.getEditedRiff();
    // Without a riff one empty measure is still drawn, since paint calls this before its own null
    // test.
    const int measures = riff != nullptr ? juce::jmax (1, riff->measures) : 1;
    for (int m = 0; m < measures; ++m)
    {
        const int x0 = tileWidth * m;
        g.drawImage (fxLaneLine, x0, 122, tileWidth, 1, 0, 0, tileWidth, 1);
        g.setColour (gridColour);
        for (int k = 0; k < numStrings; ++k)
            g.fillRect (x0, stringLineY (k), tileWidth, 1);
    }

    g.setFont (ZnFontInfo ("Helvetica", "Regular", 8.0f).getFont());
    const int signature = riffbox.getTimeSignature();
    const int spb = stepsPerBeat (signature);
    g.setColour (gridColour);
    // Runs one past the last step to put a closing tick at the right end, one pixel in.
    for (int i = 0; i <= n; ++i)
    {
        if (i == n)
            g.fillRect (stepWidth * n - 1, 38, 1, 3);
        else if (i % spb != 0)
        {
            g.setColour (gridColour);
            g.fillRect (stepWidth * i, 34, 1, 4);
        }
        else
        {
            g.setColour (labelGrey);
            g.drawText (beatLabel (i, signature, s), stepWidth * i, 30, 20, 12, juce::Justification::topLeft, true);
        }
        g.setColour (gridColour);
        // Testing s first avoids a division by zero in the remainder.
        if (i > 0 && s > 0 && i % s == 0)
            g.fillRect (stepWidth * i - 1, laneHeight / 2 + 41, 1, laneHeight * (numStrings - 1));
    }
}

void ZnRiffMapV2::paint (juce::Graphics& g)
{
    const auto riffGuard = lockRiff();
    auto* riff = riffbox.getEditedRiff();
    const int n = totalSteps();
    const int s = riffbox.getStepsPerMeasure();
    drawGrid (g, n, s);
    if (riff == nullptr || n <= 0)
        return;

    g.setFont (ZnFontInfo ("Helvetica", "Regular", 8.5f).getFont());
    StepMarks marks (n);

    for (const auto& note : riff->strumNotes)
    {
        if (note.begin >= n || note.begin < 0)
            continue;
        drawNote (g, note, stepWidth * note.begin, strumBarTop, barWidth (note, n), -1, 0);
        if (note.articulation != 0)
            marks.articulation[(size_t) note.begin] = note.articulation;
        if (note.legato != 0)
            marks.legato[(size_t) note.begin] = note.legato;
        // An upstroke starts the label offset at the number of string notes found at its step, and
        // each string note drawn there lowers it. With three notes the labels shift by 3, 2 and 1
        // pixels; under a downstroke they shift by 0, 1 and 2.
        if (! note.downStrum)
            for (int k = 0; k < numStrings; ++k)
                if (noteAt (note.begin, k) != nullptr)
                    ++marks.labelOffset[(size_t) note.begin];
    }

    for (int k = 0; k < numStrings; ++k)
        for (const auto& note : riff->stringNotes[k])
        {
            if (note.begin >= n || note.begin < 0)
                continue;
            const auto b = (size_t) note.begin;
            drawNote (g, note, stepWidth * note.begin, stringBarTop (k), barWidth (note, n), k, marks.labelOffset[b]);
            marks.present[b] = 1;
            // A non-zero value replaces the one left by the strum or a lower string index, so the
            // last string that has one decides the marker.
            if (note.articulation != 0)
                marks.articulation[b] = note.articulation;
            if (note.legato != 0)
                marks.legato[b] = note.legato;
            if (note.bendType != 0)
                marks.bend[b] = note.bendType;
            if (note.vibratoRange > 0)
                marks.vibrato[b] = 1;
            if (auto* strum = noteAt (note.begin, 5))
                marks.labelOffset[b] += strum->downStrum ? 1 : -1;
        }

    for (const auto& note : riff->fxNotes)
        if (note.begin < n && note.begin >= 0)
            drawNote (g, note, stepWidth * note.begin, fxBarTop, barWidth (note, n), -1, 0);

    // Articulation icons, with a dashed run over later notes of the same articulation.
    static const char* const iconKeys[] { "NH", "PM", "SI", "Slap" };
    for (int w = 0; w < n; ++w)
    {
        const int a = marks.articulation[(size_t) w];
        if (a == 0)
            continue;
        const auto acronym = riffbox.getArticulationAcronym (a);
        // The first key contained in the acronym wins. The icons are indexed in parallel with
        // iconKeys, so there may be no more than four.
        for (size_t i = 0; i < articulationIcons.size(); ++i)
            if (acronym.contains (iconKeys[i]))
            {
                g.drawImageAt (articulationIcons[i], stepWidth * w, 21);
                break;
            }
        // Finds the last step of a run. Steps where no string note begins are passed over; one
        // with another articulation, or none, ends it. Notes at 0, 4 and 8 with values 2, 2 and 1
        // give a line from 0 to 4.
        int e = w;
        for (int k = w + 1; k < n; ++k)
        {
            if (! marks.present[(size_t) k])
                continue;
            if (marks.articulation[(size_t) k] != a)
                break;
            e = k;
        }
        if (e > w)
        {
            g.setColour (labelGrey);
            const float dashes[] { 5.0f, 3.0f };
            g.drawDashedLine (juce::Line<float> ((float) (stepWidth * w + 20), 27.0f, (float) (stepWidth * e + 28), 27.0f),
                              dashes, 2, 1.5f);
            g.fillRect (stepWidth * e + 30, 23, 1, 8);
            // Continues behind the run, so its later notes get no icon of their own.
            w = e;
        }
    }

    for (int w = 0; w < n; ++w)
    {
        const int legato = marks.legato[(size_t) w];
        // Values 1 to 3 pick images 0 to 2; anything else draws nothing.
        if (legato >= 1 && legato <= 3)
            g.drawImage (legatoImages[(size_t) legato - 1], stepWidth * w + 17, 21, 16, 11, 0, 0, 16, 11);
        const int bend = marks.bend[(size_t) w];
        if (bend >= 1 && bend <= 3)
            g.drawImage (bendImages[(size_t) bend - 1], stepWidth * w, 7, 10, 10, 0, 0, 10, 10);
        if (marks.vibrato[(size_t) w])
            g.drawImage (vibratoImage, stepWidth * w + 17, 7, 33, 11, 0, 0, 33, 11);
    }

    // The preview of a new note shows only on an empty cell and not while a note is pressed.
    if (hoverStep >= 0 && hoverStep < n && hoverLane >= 0 && noteAt (hoverStep, hoverLane) == nullptr
        && pressedNote == nullptr)
    {
        g.setColour (juce::Colours::white.withAlpha ((uint8_t) 0x80));
        g.fillRoundedRectangle ((float) (stepWidth * hoverStep), (float) barTop (hoverLane), 33.0f, 11.0f, 7.0f);
    }
    if (dropMeasure >= 0 && dropLane >= 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((uint8_t) 0x33));
        g.fillRoundedRectangle ((float) (stepWidth * s * dropMeasure), 43.0f, (float) (stepWidth * s - 1), 71.0f, 7.0f);
    }
    if (effectiveTool == splitTool && hoverStep >= 0)
    {
        g.setColour (juce::Colours::white);
        g.drawLine ((float) (stepWidth * hoverStep), 45.0f, (float) (stepWidth * hoverStep), (float) (laneHeight + 115));
    }
    if (! bandRect.isEmpty())
    {
        g.setColour (juce::Colour (0x17ffffffu));
        g.fillRect (bandRect);
        g.setColour (juce::Colour (0xccffffffu));
        g.drawRect (bandRect, 1);
    }
}

void ZnRiffMapV2::drawNote (juce::Graphics& g, const ZnRiffNote& note, int x, int y, int width, int lane, int labelOffset)
{
    const bool sounding = isSounding (note);
    const auto bar = sounding ? playingBarColour : barColour (note.velocity);
    const auto label = sounding ? playingLabelColour : juce::Colours::white;
    // One pixel less than the full width keeps adjoining bars apart.
    const juce::Rectangle<float> r ((float) x, (float) y, (float) (width - 1), (float) barHeight);
    g.setColour (bar);
    g.fillRoundedRectangle (r, 7.0f);
    if (isSelected (&note))
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (r, 7.0f, 1.0f);
    }

    g.setColour (label);
    const auto just = juce::Justification::centredLeft;
    if (note.kind == ZnRiffNote::fxNote)
        g.drawText (XRDRiffbox::fxAcronyms_[note.articulation], x + 4, y, 34, 12, just, true);
    else if (note.kind == ZnRiffNote::strumNote)
    {
        // A strum shows its chord name only if a string has a note at its first step, otherwise an
        // X.
        bool chord = false;
        for (int k = 0; k < numStrings; ++k)
            chord = chord || noteAt (note.begin, k) != nullptr;
        g.drawText (chord ? chordName (note.chordRoot, note.chordType) : juce::String ("X"), x + 4, y, width, 12, just,
                    true);
    }
    else
    {
        const int type = env.noteDisplayType != nullptr ? *env.noteDisplayType : 1;
        // Only this branch uses lane; strum and effect notes pass -1, which is no string index.
        g.drawText (stringNoteLabel (note, type, riffbox.getOpenStringNote (lane)), x + labelOffset + 4, y, 34, 12,
                    just, true);
    }
}

/*
 * Maps mouse positions to fret and string cells, turns them into note messages on the controller's
 * queue, and paints the markers and sounding notes. The pressed fret and string remember the one
 * cell being held: a press sets them, a drag to another cell releases the old one before pressing
 * the new, and a release or exit clears them. Frets are sent and numbered relative to the capo,
 * while the tables and the pressed cell use absolute frets.
 */
#include "ui/ZnFretBoard.h"

#include "ui/ZnFontInfo.h"

std::pair<int, int> ZnFretBoard::cellAt (juce::Point<float> p) const
{
    const float x = p.x + (float) getX();   // into the tables' coordinates
    const float y = p.y + (float) getY();
    // The smallest of the three counts bounds the loop, so a table shorter than fretCount is not
    // read past its end.
    const int frets = juce::jmin (fretCount, (int) fretLeftX.size(), (int) fretRightX.size());
    for (int i = 0; i < frets; ++i)
    {
        // The left edge is inside and the right edge outside, so a point on a shared edge belongs
        // to one fret only.
        if (! ((float) fretLeftX[(size_t) i] <= x && x < (float) fretRightX[(size_t) i]))
            continue;
        // Each string row lies between two neighbouring table rows, hence one fewer; an empty
        // table gives -1 and the loop is skipped.
        const int rows = juce::jmin (stringCount, (int) rowY.size() - 1);
        for (int j = 0; j < rows; ++j)
        {
            // Rows run from the top but strings count from the bottom: with six strings, row 0 is
            // string 5 and row 5 is string 0.
            const auto& top = rowY[(size_t) j];
            const auto& bottom = rowY[(size_t) (j + 1)];
            if ((size_t) i < top.size() && (size_t) i < bottom.size() && (float) top[(size_t) i] <= y
                && y < (float) bottom[(size_t) i])
                return { i, stringCount - 1 - j };
        }
        return { i, -1 };
    }
    return { -1, -1 };
}

void ZnFretBoard::post (int type, int string, int fret)
{
    if (controller == nullptr)
        return;
    ZnCtrlMsg m;
    m.type = type;
    m.ext.velocity = velocity;
    m.ext.string = string;
    m.ext.fret = fret;
    m.ext.showOnFretboard = type == ZnCtrlMsg::noteOn;
    controller->postCtrlMsg (m);
}

void ZnFretBoard::mouseDown (const juce::MouseEvent& e)
{
    const auto [fret, string] = cellAt (e.position);
    pressedFret = fret;
    pressedString = fret >= 0 ? string : -1;
    // With the capo at 3, a press on fret 5 sends fret 2. A press below the capo is remembered but
    // starts no note.
    if (pressedFret >= 0 && pressedString >= 0 && pressedFret >= capo)
        post (ZnCtrlMsg::noteOn, pressedString, pressedFret - capo);
}

void ZnFretBoard::mouseDrag (const juce::MouseEvent& e)
{
    const auto [fret, string] = cellAt (e.position);
    // Dragging off the cells keeps the held note until the release or exit.
    if (fret < 0 || string < 0)
        return;
    if ((fret == pressedFret && string == pressedString) || fret < capo)
        return;
    // Must come before the new cell is stored, because the note-off is built from the old one.
    mouseUp (e);
    pressedFret = fret;
    pressedString = string;
    post (ZnCtrlMsg::noteOn, string, fret - capo);
}

void ZnFretBoard::mouseUp (const juce::MouseEvent&)
{
    if (pressedFret < 0 || pressedString < 0)
        return;
    // A press below the capo sent no note-on; its release still goes out
    // with a fret below zero, which matches no sounding note.
    post (ZnCtrlMsg::noteOff, pressedString, pressedFret - capo);
    // Clearing the cell makes a second release, such as an exit after mouseUp, send nothing.
    pressedFret = -1;
    pressedString = -1;
}

void ZnFretBoard::mouseExit (const juce::MouseEvent& e)
{
    mouseUp (e);
}

bool ZnFretBoard::rightX (int fret, int& x) const
{
    if (fret < 0 || fret >= (int) fretRightX.size())
        return false;
    x = fretRightX[(size_t) fret] - getX();
    return true;
}

void ZnFretBoard::paint (juce::Graphics& g)
{
    if (! rowY.empty() && ! rowY[0].empty())
    {
        const int p = playingPosition != nullptr ? playingPosition->load (std::memory_order_relaxed) : 0;
        // The second marker is 4 or 9 frets further on: position 5 gives 9 or 14.
        const int q = p + ((spanMode != nullptr && spanMode->load (std::memory_order_relaxed)) ? 4 : 9);
        const int top = rowY[0][0] - getY();
        int xp = 0, xq = 0;
        // Markers of positions beyond the table are not drawn.
        if (rightX (p, xp) && rightX (q, xq))
        {
            const int markerY = top - 33 + (badgeHeight - markerHeight) / 2;
            g.drawImageAt (positionMarker, xp - markerWidth - 2, markerY);
            g.drawImageAt (positionMarker, xq - markerWidth - 2, markerY);
            // Centres the badge between the outer edges of the two markers: with xp 100, xq 300,
            // marker width 10 and badge width 20, the markers span 88 to 298 and the badge starts
            // at 183.
            const int badgeX = (xp + xq - markerWidth - badgeWidth - 4) / 2;
            g.drawImageAt (numberBadge, badgeX, top - 33);
            static const ZnFontInfo numberFont ("Helvetica", "Bold", 12.0f);
            g.setFont (numberFont.getFont());
            g.setColour (juce::Colours::white);
            g.drawText (juce::String (p - capo), badgeX, top + badgeHeight / 2 - 38, 20, 12,
                        juce::Justification::centred, false);
        }
        int xc = 0;
        if (capo > 0 && rightX (capo, xc))
            g.drawImageAt (capoMarker, xc - 10, top - 14);
    }
    for (auto& note : soundingNotes)
        if (note.showOnFretboard && note.playFret <= highestFret)
            drawNote (g, note);
}

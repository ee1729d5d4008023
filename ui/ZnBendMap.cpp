/*
 * Draws the bend curve of a riff note and lets the mouse edit it. mouseDown() picks a point or
 * starts moving the whole component, mouseDrag() changes the picked point's position and level and
 * calls onChange, and mouseUp() calls onEditEnded if the press changed anything. The mouse
 * handlers and paint() go through noteReadable() before they read the note, and leave it alone
 * when the lock is not obtained. selectedPoint, moving and changedInPress carry the state of one
 * press between the handlers.
 */
#include "ui/ZnBendMap.h"

#include <utility>

#include "resources/BinaryDataCommon.h"

#include <cmath>

ZnBendMap::ZnBendMap (juce::Image bg, ZnRiffNote& n)
    : background (std::move (bg)),
      closeButton (this, BinaryDataCommon::temp_binary_data_503, BinaryDataCommon::temp_binary_data_503Size, false),
      note (n)
{
    addAndMakeVisible (closeButton);
}

ZnBendMap::~ZnBendMap() = default;

void ZnBendMap::resized()
{
    closeButton.setBounds (349, 154, 26, 26);
}

void ZnBendMap::buttonClicked (juce::Button* b)
{
    if (b == &closeButton)
        sendChangeMessage();
}

// Without a lockNote callback the note counts as readable and nothing is locked. Otherwise the
// lock is put in the caller's variable, so it lasts until the caller returns.
bool ZnBendMap::noteReadable (std::unique_lock<std::recursive_mutex>& lock)
{
    if (! lockNote)
        return true;
    lock = lockNote();
    return lock.owns_lock();
}

void ZnBendMap::mouseDown (const juce::MouseEvent& e)
{
    std::unique_lock<std::recursive_mutex> lock;
    if (! noteReadable (lock))
        return;
    const float x = e.position.x, y = e.position.y;
    const int count = juce::jlimit (0, ZnRiffNote::maxBendPoints, (int) note.bendPointCount);
    if (y >= 41.0f && count > 0)
    {
        const double pos = (x - gridLeft) / gridWidth;
        // A point is hit within 5 pixels vertically and 0.02 of the grid width horizontally; on
        // overlap the higher value wins, then the lower index.
        for (int value = 4; value >= 0; --value)
        {
            if (std::abs (y - yOf (value)) > 5.0f)
                continue;
            for (int k = 0; k < count; ++k)
            {
                const auto& p = note.bendPoints[(size_t) k];
                if (p.value == value && std::abs (p.position - pos) <= 0.02)
                {
                    selectedPoint = k;
                    return;
                }
            }
        }
    }
    selectedPoint = -1;
    // Tested after the points, so a press on a low point edits it instead of moving the component.
    if (y >= 152.0f)
    {
        dragger.startDraggingComponent (this, e);
        moving = true;
    }
}

// Reads the note, so the caller must already hold its lock. Points refused here can still move
// sideways.
bool ZnBendMap::takesLevel (int k) const
{
    switch (note.bendType)
    {
        case 1: return k == 1;             // "Bend"
        case 2: return k == 1 || k == 2;   // "Bend/Release": both together
        case 3: return k == 0;             // "Release"
        default: return false;
    }
}

void ZnBendMap::mouseDrag (const juce::MouseEvent& e)
{
    if (moving)
    {
        dragger.dragComponent (this, e, nullptr);
        return;
    }
    std::unique_lock<std::recursive_mutex> lock;
    if (! noteReadable (lock))
        return;
    const int count = juce::jlimit (0, ZnRiffNote::maxBendPoints, (int) note.bendPointCount);
    const int k = selectedPoint;
    if (k < 0 || k >= count)
        return;

    auto& points = note.bendPoints;
    bool changed = false;

    const float dx = e.position.x - gridLeft;
    if (dx >= 0.0f && dx <= gridWidth)
    {
        const double w = (double) dx / (double) gridWidth;
        // Keeps the points in order and more than 0.02 from their neighbours: with the left one at
        // 0.50, 0.51 is refused and 0.53 accepted. A refused position leaves the point where it
        // was.
        const bool blockedLeft = k > 0 && points[(size_t) (k - 1)].position >= w - 0.02;
        const bool blockedRight = k + 1 < count && points[(size_t) (k + 1)].position <= w + 0.02;
        if (! blockedLeft && ! blockedRight && points[(size_t) k].position != w)
        {
            points[(size_t) k].position = w;
            changed = true;
        }
    }

    const float dy = e.position.y - 41.0f;
    if (dy >= 0.0f && dy <= 116.0f && takesLevel (k))
    {
        // The range test above limits y - 53 to -12..104, which fits int8_t. Negative results
        // become band 0, so y 50 gives level 4.
        const int band = juce::jmax (0, (int) (int8_t) ((int) e.position.y - 53) / levelStep);
        // Bands from 4 on give 0, which is ignored below, so a drag never sets level 0.
        const int value = band < 4 ? 4 - band : 0;
        if (value != 0)
        {
            // "Bend/Release" holds points 1 and 2 at one level; a note with
            // fewer points changes only the points it has.
            const int first = note.bendType == 2 ? 1 : k;
            const int last = note.bendType == 2 ? juce::jmin (2, count - 1) : k;
            for (int i = first; i <= last; ++i)
                if (points[(size_t) i].value != value)
                {
                    points[(size_t) i].value = value;
                    changed = true;
                }
        }
    }

    if (! changed)
        return;
    changedInPress = true;
    if (onChange)
        onChange();
    repaint();
}

void ZnBendMap::mouseUp (const juce::MouseEvent&)
{
    selectedPoint = -1;
    moving = false;
    std::unique_lock<std::recursive_mutex> lock;
    const bool readable = noteReadable (lock);
    // exchange() stands first so that the flag is cleared even when the note is not readable, and
    // cannot carry over into the next press.
    if (std::exchange (changedInPress, false) && readable && onEditEnded)
        onEditEnded();
}

void ZnBendMap::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
    std::unique_lock<std::recursive_mutex> lock;
    if (! noteReadable (lock))
        return;
    const int count = juce::jlimit (0, ZnRiffNote::maxBendPoints, (int) note.bendPointCount);
    // Points 0 and count - 1 are read below, so an empty curve stops here.
    if (count == 0)
        return;

    g.setColour (juce::Colour (0xff00b0ec));
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved);
    const auto& pts = note.bendPoints;
    auto px = [&] (int i) { return xOf (pts[(size_t) i].position); };
    auto py = [&] (int i) { return yOf (pts[(size_t) i].value); };

    g.drawLine (gridLeft, py (0), px (0), py (0), 2.0f);
    for (int i = 0; i + 1 < count; ++i)
    {
        const float x0 = px (i), y0 = py (i), x1 = px (i + 1), y1 = py (i + 1);
        if (pts[(size_t) i].value == pts[(size_t) (i + 1)].value)
        {
            g.drawLine (x0, y0, x1, y1, 2.0f);
            continue;
        }
        // Angles run clockwise from the top. Both arcs are quarter ellipses joining the two
        // points: a rise leaves the earlier point flat and ends steep, while a fall starts steep
        // and flattens out at the later point.
        juce::Path arc;
        const float pi = juce::MathConstants<float>::pi;
        if (y1 < y0)   // rise
            arc.addCentredArc (x0, y1, x1 - x0, y0 - y1, 0.0f, pi * 0.5f, pi, true);
        else           // fall
            arc.addCentredArc (x1, y0, x1 - x0, y1 - y0, 0.0f, pi, pi * 1.5f, true);
        g.strokePath (arc, stroke);
    }
    g.drawLine (px (count - 1), py (count - 1), gridLeft + gridWidth, py (count - 1), 2.0f);
    for (int i = 0; i < count; ++i)
        g.fillEllipse (px (i) - 2.0f, py (i) - 2.0f, 5.0f, 5.0f);
}

/*
 * Draws and edits a list of shared values as thumbs on one track, where larger values lie further
 * left. mouseMove() picks the thumb and records where it was gripped, and mouseDrag() relies on
 * that choice. A drag that would break the strict descending order is dropped, not clamped, so the
 * thumb keeps its last accepted value.
 */
#include "ui/ZnMultipleSlidersV1.h"

#include "ui/ZnLookAndFeelV1.h"

ZnMultipleSlidersV1::ZnMultipleSlidersV1 (Entries valuesIn, juce::Array<juce::Image> images)
    : values (valuesIn), thumbImages (std::move (images))
{
    thumbWidth = thumbImages.isEmpty() ? 0 : thumbImages.getFirst().getWidth();
}

int ZnMultipleSlidersV1::thumbPosition (int i) const
{
    // Maps 127 to 0 and 0 to span(): with a span of 254, value 95 gives -190 + 254 = 64.
    return (int) ((double) valueAt (i) / -127.0 * span() + span());
}

void ZnMultipleSlidersV1::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    const int x = e.x;
    for (int i = 0; i < (int) values.size(); ++i)
    {
        const int pos = thumbPosition (i);
        // Where thumbs overlap, the one with the lowest index wins because the loop returns at the
        // first hit.
        if (pos <= x && x <= pos + thumbWidth)
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            hoverIndex = i;
            lastMouseX = x;
            grabOffset = x - pos;
            repaint();
            return;
        }
    }
    if (hoverIndex != -1)
        repaint();
    hoverIndex = -1;
}

void ZnMultipleSlidersV1::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isCtrlDown())
        return;
    const int n = (int) values.size();
    if (n == 4)
    {
        const int fourLayers[] { 95, 63, 47, 31 };
        for (int i = 0; i < n; ++i)
            store (i, fourLayers[i]);
    }
    else
    {
        // Spreads the values evenly below 127: three thumbs give a step of 32 and the values 95,
        // 63 and 31.
        const int step = 128 / (n + 1);
        for (int i = 0; i < n; ++i)
            store (i, 127 - step * (i + 1));
    }
    repaint();
}

void ZnMultipleSlidersV1::mouseDrag (const juce::MouseEvent& e)
{
    const int x = e.x;
    const int n = (int) values.size();
    if (hoverIndex < 0 || hoverIndex >= n || x < 0 || x > getWidth() || x == lastMouseX || span() <= 0)
        return;
    // Removing the grip offset gives the thumb's new left edge. With a span of 252, an edge at 64
    // gives t = 32 and value 95.
    const int t = (x - grabOffset) * 126 / span();
    const int value = 127 - t;
    const int i = hoverIndex;
    bool ok;
    // The first thumb is limited to 1..125 and must stay above its right neighbour; a single thumb
    // has no neighbour to compare with.
    if (i == 0)
        ok = (n == 1 || value > valueAt (1)) && t >= 2 && t <= 126;
    else if (i == n - 1)
        ok = t <= 126 && value < valueAt (n - 2);
    else
        ok = valueAt (i + 1) < value && value < valueAt (i - 1);
    if (! ok)
        return;
    store (i, value);
    repaint();
}

void ZnMultipleSlidersV1::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xbf808080));
    g.drawRect (0, 7, getWidth() - 3, 1);
    g.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    for (int i = 0; i < (int) values.size(); ++i)
    {
        const int pos = thumbPosition (i);
        if (i < thumbImages.size() && thumbImages[i].isValid())
        {
            const auto& img = thumbImages.getReference (i);
            const int half = img.getHeight() / 2;
            g.drawImage (img, pos, 0, img.getWidth(), half, 0, i == hoverIndex ? half : 0, img.getWidth(), half);
        }
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (valueAt (i)), pos - 2, 15, 19, 9, juce::Justification::centred, false);
    }
}

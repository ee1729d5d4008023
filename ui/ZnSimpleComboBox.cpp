/*
 * Draws a combo box from a single image strip, picking the frame at paint time from the pointer
 * position and the popup state. The enter and exit handlers serve mainly to ask for a repaint,
 * since painting works out the hover flag again for itself.
 */
#include "ui/ZnSimpleComboBox.h"

#include "ui/ZnLookAndFeelV1.h"

ZnSimpleComboBox::ZnSimpleComboBox (juce::ComboBox::Listener* listener, const char* data, int size)
    : juce::ComboBox (juce::String())
{
    if (listener != nullptr)
        addListener (listener);
    if (data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setJustificationType (juce::Justification::centred);
}

ZnSimpleComboBox::~ZnSimpleComboBox()
{
    // The look is shared, not owned, so it is detached before the base destructor runs.
    setLookAndFeel (nullptr);
}

void ZnSimpleComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    hovered = true;
    repaint();
}

void ZnSimpleComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    hovered = false;
    repaint();
}

void ZnSimpleComboBox::paint (juce::Graphics& g)
{
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    const int w = getWidth(), h = getHeight();
    hovered = mouse.x >= 0 && mouse.x < w && mouse.y >= 0 && mouse.y < h;
    // Integer division: a 75 pixel strip on a 25 pixel box gives 3, and a box of zero height gives
    // 0 without dividing.
    const int frames = (image.isValid() && h > 0) ? image.getHeight() / h : 0;
    if (frames == 3)
    {
        // An open menu alone is not enough for frame 2; the pointer must also be over the box.
        const int frame = hovered ? (isPopupActive() ? 2 : 1) : 0;
        g.drawImage (image, 0, 0, image.getWidth(), h, 0, frame * h, image.getWidth(), h);
    }
    else if (frames == 2 && hovered)
    {
        g.drawImage (image, 0, 0, image.getWidth(), h, 0, isPopupActive() ? image.getHeight() / 2 : 0,
                     image.getWidth(), h);
    }
}

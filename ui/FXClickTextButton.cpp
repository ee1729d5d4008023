/*
 * Paints a button from an image strip and then draws the translated text on top. The frame count
 * is worked out at each paint from the component's height, so resizing the button can change how
 * the same strip is cut. Hover and press choose the frame.
 */
#include "ui/FXClickTextButton.h"

#include "ui/ZnLookAndFeelV2.h"

#include <typeinfo>

FXClickTextButton::FXClickTextButton (juce::Button::Listener* listener, const char* data, int size)
{
    if (listener != nullptr)
        addListener (listener);
    if (data != nullptr)
        image = juce::ImageCache::getFromMemory (data, size);
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FXClickTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int W = getWidth();
    const int H = getHeight();
    // Integer division: a 60-row image gives 3 frames on a 20-row button and 2 on a 30-row one. No
    // image or zero height gives 0, and then only the text is drawn, as it is with four or more.
    const int frames = (image.isValid() && H > 0) ? image.getHeight() / H : 0;
    const int iw = image.getWidth();

    if (frames == 1)
    {
        if (highlighted)
            g.drawImageAt (image, 0, 0);
    }
    else if (frames == 2)
    {
        const int h = image.getHeight() / 2;
        if (down)
            g.drawImage (image, 0, 0, iw, h, 0, h, iw, h);
        else
        {
            if (highlighted)
                g.setOpacity (0.75f);
            g.drawImage (image, 0, 0, iw, h, 0, 0, iw, h);
        }
    }
    else if (frames == 3)
    {
        const int h = image.getHeight() / 3;
        const int frame = down ? 2 : (highlighted ? 1 : 0);
        g.drawImage (image, 0, 0, iw, h, 0, frame * h, iw, h);
    }

    if (getButtonText().isEmpty())
        return;

    auto& lf = getLookAndFeel();
    g.setOpacity (1.0f);
    g.setFont (lf.getTextButtonFont (*this, H));
    // typeid compares the exact class, so a look derived from ZnLookAndFeelWhite does not match.
    // White on press comes before the owner's colour.
    if (typeid (lf) == typeid (ZnLookAndFeelWhite) && down)
        g.setColour (juce::Colours::white);
    else if (textColourSet)
        g.setColour (textColour);
    else
        g.setColour (lf.findColour (juce::TextButton::textColourOnId));

    const auto text = juce::translate (getButtonText());
    // A button named "url", in upper or lower case, gets left-aligned text starting at x = 6.
    if (getName().equalsIgnoreCase ("url"))
        g.drawText (text, 6, 0, W, H, juce::Justification::centredLeft, false);
    else
        g.drawText (text, 0, 0, W, H, juce::Justification::centred, false);
}

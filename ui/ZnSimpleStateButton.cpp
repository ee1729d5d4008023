/*
 * Paints a toggle in two layers, the strip frame and then an optional translated caption. The
 * number of frames is worked out on each paint from the strip height and the button height, so
 * resizing the button can change which drawing branch runs. Only the two-frame branch looks at the
 * toggle state.
 */
#include "ui/ZnSimpleStateButton.h"

#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"
#include "ui/ZnLookAndFeelV2.h"

ZnSimpleStateButton::ZnSimpleStateButton (juce::Button::Listener* listener, const char* data, int size, bool)
{
    if (listener != nullptr)
        addListener (listener);
    hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_37,
                                                  BinaryDataCommon::temp_binary_data_37Size);
    if (data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ZnSimpleStateButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth(), h = getHeight();
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    const int frames = (image.isValid() && h > 0) ? image.getHeight() / h : 0;
    if (frames == 3)
    {
        const int frame = down ? 2 : highlighted ? 1 : 0;
        g.drawImage (image, 0, 0, w, h, 0, frame * h, w, h);
    }
    else if (frames == 2)
    {
        if (highlighted)
        {
            // The hover image goes down first and the strip is drawn over it; without one, a lower
            // opacity marks the hover.
            if (hoverImage.isValid())
                g.drawImageAt (hoverImage, 0, 0);
            else
                g.setOpacity (0.75f);
        }
        g.drawImage (image, 0, 0, w, h, 0, getToggleState() ? image.getHeight() / 2 : 0, w, h);
    }

    if (getButtonText().isEmpty())
        return;
    auto& look = getLookAndFeel();
    // Compares the exact dynamic type, so a look derived from ZnLookAndFeelWhite takes the other
    // branch.
    if (typeid (look) == typeid (ZnLookAndFeelWhite))
    {
        // No colour is set here unless the button is down; otherwise the text uses the colour the
        // context already has.
        g.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
        if (down)
            g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (findColour (juce::ToggleButton::textColourId));
    }
    g.drawText (juce::translate (getButtonText()), 0, 0, w, h, juce::Justification::centred, true);
}

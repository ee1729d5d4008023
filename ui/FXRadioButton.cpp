/*
 * Paints one half of a strip by toggle state; a click leaves that state alone until the owner
 * changes it.
 */
#include "ui/FXRadioButton.h"

FXRadioButton::FXRadioButton (juce::Button::Listener* listener, const char* data, int size)
{
    if (listener != nullptr)
        addListener (listener);
    if (data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);
    // juce::ToggleButton switches click toggling on in its constructor, so it has to be switched
    // off here.
    setClickingTogglesState (false);
    setToggleState (false, juce::dontSendNotification);
}

// Overriding paint, not paintButton, also leaves out the standard tick box and text.
void FXRadioButton::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    const int h = image.getHeight() / 2;
    g.drawImage (image, 0, 0, getWidth(), h, 0, getToggleState() ? h : 0, getWidth(), h);
}

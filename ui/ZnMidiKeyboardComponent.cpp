/*
 * Keeps the on-screen keyboard inside a scrolling view and draws octave numbers below it. Both a
 * resize and a skin change end in setSkin(), which reloads the keyboard before the viewport takes
 * its own place. The keyboard stays owned by the member pointer, so the viewport is told not to
 * delete it.
 */
#include "ui/ZnMidiKeyboardComponent.h"

#include "ui/ZnFontInfo.h"
#include "ui/ZnLookAndFeelV1.h"

ZnMidiKeyboardComponent::ZnMidiKeyboardComponent (std::unique_ptr<ZnMidiKeyboard> k) : keyboard (std::move (k))
{
    setViewedComponent (keyboard.get(), false);
}

ZnMidiKeyboardComponent::~ZnMidiKeyboardComponent()
{
    setViewedComponent (nullptr, false);
}

void ZnMidiKeyboardComponent::setSkin (int skin)
{
    keyboard->skinChanged();
    // A new height makes setBounds() call resized(), which calls setSkin() again; the nesting
    // stops once the bounds no longer change.
    if (skin >= 0 && skin <= 3)
        setBounds (getX(), skinY[skin], getWidth(), skinHeight[skin]);
    setViewPosition (0, getViewPositionY());
    repaint();
}

void ZnMidiKeyboardComponent::resized()
{
    juce::Viewport::resized();
    keyboard->setBounds (keyboard->getX(), keyboard->getY(), getWidth(), 0);
    setSkin (keyboard->currentSkin());
}

void ZnMidiKeyboardComponent::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    juce::Viewport::scrollBarMoved (bar, newRangeStart);
    repaint();
}

void ZnMidiKeyboardComponent::paint (juce::Graphics& g)
{
    g.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    g.setColour (juce::Colour (0xff787878));
    auto& k = *keyboard;
    // Rounds up to the first C: (24 + 11) / 12 * 12 is 24, labelled 24 / 12 - 2 = 0.
    const int first = ((ZnMidiKeyboard::lowestNote + 11) / 12) * 12;
    for (int n = first; n <= ZnMidiKeyboard::highestNote; n += 12)
    {
        // The key's start less the keyboard's x offset and note 24's start,
        // less the scrolled distance.
        const int x = (int) (k.getKeyStartPosition (n) - (float) getViewPositionX());
        g.drawText (juce::String (n / 12 - 2), x, getHeight() - 32, (int) k.getKeyWidth(), 15,
                    juce::Justification (36), true);
    }
}

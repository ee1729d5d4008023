#pragma once

#include "ui/ZnMidiKeyboard.h"

#include <memory>

/** The viewport that holds (and owns) the on-screen keyboard: a horizontal
    scroll bar when needed, the octave numbers under the keys, and its own
    y and height per skin. Message thread only. */
class ZnMidiKeyboardComponent : public juce::Viewport
{
public:
    /** Takes ownership of keyboard and shows it. */
    explicit ZnMidiKeyboardComponent (std::unique_ptr<ZnMidiKeyboard> keyboard);
    ~ZnMidiKeyboardComponent() override;

    /** Reloads the keyboard's skin; for skins 0..3 keeps x and width and
        sets y and height (204/82, 153/133, 156/130, 153/133); scrolls to
        note 24 and repaints. Other values leave the bounds. */
    void setSkin (int skin);

    /** Draws the octave numbers "0".."6" under the C keys. */
    void paint (juce::Graphics&) override;
    /** Gives the keyboard this width, then re-applies the current skin. */
    void resized() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    ZnMidiKeyboard& getKeyboard() noexcept { return *keyboard; }

    /** The viewport bounds (y, height) of each skin. */
    static constexpr int skinY[4] = { 204, 153, 156, 153 };
    static constexpr int skinHeight[4] = { 82, 133, 130, 133 };

private:
    std::unique_ptr<ZnMidiKeyboard> keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnMidiKeyboardComponent)
};

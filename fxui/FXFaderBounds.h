#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the effect views put their faders, in view coordinates (the
    effects page's inner area, 1248 x 288). A fader draws only its thumb:
    the track it moves along is part of the view's background image. The
    views place their faders with these rectangles and the image generator
    draws the tracks from the same ones. Constant data, any thread. */
struct FXFaderBounds
{
    static constexpr int top = 43, width = 13, height = 201;

    /** The fader whose left edge is at x. */
    static juce::Rectangle<int> at (int x) noexcept { return { x, top, width, height }; }

    static juce::Rectangle<int> compressorMakeup() noexcept { return at (1222); }   // between the output meter's bars
    static juce::Rectangle<int> equaliserMakeup() noexcept { return at (1222); }    // between the output meter's bars
    static juce::Rectangle<int> delaySend() noexcept { return at (1130); }          // between the input meter's bars
    static juce::Rectangle<int> delayReverbSend() noexcept { return at (1176); }    // between the reverb-send meter's bars
    static juce::Rectangle<int> reverbSend() noexcept { return at (1199); }         // between the input and output meters
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <span>

/** Several thumbs on one horizontal track editing an external, strictly
    decreasing list of integers 1..127 in place (127 at the left edge). The
    list is owned elsewhere, has a fixed size and must outlive the component;
    its entries are atomics because other threads read them while the user
    drags (the audio thread picks velocity layers by them). The component
    never resizes the list and notifies nothing when an entry changes.
    Ctrl-press resets the list. Message thread. */
class ZnMultipleSlidersV1 : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** thumbImages: one two-half strip per thumb (normal above, hovered below). */
    using Entries = std::span<std::atomic<int32_t>>;

    ZnMultipleSlidersV1 (Entries values, juce::Array<juce::Image> thumbImages);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Left edge of thumb i in pixels. */
    int thumbPosition (int i) const;

    int hoverIndex = -1;
    Entries values;
    juce::Array<juce::Image> thumbImages;
    int thumbWidth = 0;
    int lastMouseX = 0;
    int grabOffset = 0;

private:
    int span() const { return getWidth() - thumbWidth; }
    int valueAt (int i) const { return (int) values[(size_t) i].load (std::memory_order_relaxed); }
    void store (int i, int v) { values[(size_t) i].store ((int32_t) v, std::memory_order_relaxed); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnMultipleSlidersV1)
};

#pragma once

#include "editor/ZnRiffMapV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The frame of the note map: a gutter of lane labels (open-string note
    names, highest string on top, and "FX") and, right of it, a horizontally
    scrolling viewport 1088 pixels wide that shows the map.

    The frame owns the map and destroys it before the viewport (which never
    owns it). Message thread only; the riffbox outlives the frame. */
class ZnRiffViewerV2 : public juce::Component
{
public:
    static constexpr int frameWidth = 1168;
    static constexpr int frameHeight = 165;
    static constexpr int gutterWidth = 47;
    static constexpr int viewWidth = 1088;

    ZnRiffViewerV2 (ZnRiffbox& riffbox, ZnRiffMapEnvironment environment);
    ~ZnRiffViewerV2() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sizes the map for the riff's steps: the view's width up to 32 steps,
        else 34 pixels a step plus one; as high as the view less its scroll
        bar. */
    void refitMap();

    ZnRiffMapV2& getMap() noexcept { return *riffMap; }
    juce::Viewport& getViewport() noexcept { return mapViewport; }

private:
    juce::Image laneDot;
    ZnRiffbox& riffbox;
    juce::Viewport mapViewport;
    std::optional<ZnRiffMapV2> riffMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffViewerV2)
};

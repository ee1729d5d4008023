#pragma once

#include "fxui/ZnFXPanelV1.h"

#include <memory>

/** The effects page as the editor holds it: an opaque frame that paints its
    part of the editor background (1250 x 290) and holds the page proper one
    pixel in from each edge (1248 x 288). Message thread only; destroying it
    switches the page's OpenGL drawing off first (the detach waits for the
    render thread), then the page goes. */
class FXPanelWrapped : public juce::Component
{
public:
    /** frameImage: the editor background's page area (copied here). api and
        list are not owned and outlive the frame. */
    FXPanelWrapped (const juce::Image& frameImage, ZnPluginExtAPI* api, XRDParameterList* list);
    ~FXPanelWrapped() override;

    /** The frame image scaled to the frame's size; nothing for a null image. */
    void paint (juce::Graphics&) override;
    /** The page at (1, 1), of the inner size fixed at construction. */
    void resized() override;

    ZnFXPanelV1& page() noexcept { return *page_; }

    const juce::Image frameImage;
    const int innerWidth, innerHeight;

private:
    std::unique_ptr<ZnFXPanelV1> page_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanelWrapped)
};

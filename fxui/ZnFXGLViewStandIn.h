#pragma once

#include "ui/GLSubComponent.h"

/** The place of an effect view that the effects page draws with OpenGL but
    whose controls are not built yet: its composed background, painted by
    the page's render pass while GL is on and by itself otherwise, and a
    tooltip that names the view. Draws nothing over the background.
    Message thread, but renderOverBackground (render thread, does nothing). */
class ZnFXGLViewStandIn : public GLSubComponent, public juce::SettableTooltipClient
{
public:
    ZnFXGLViewStandIn (const juce::String& viewName, juce::OpenGLContext& hostContext, juce::Image background);
    ~ZnFXGLViewStandIn() override = default;

    void renderOverBackground (float) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnFXGLViewStandIn)
};

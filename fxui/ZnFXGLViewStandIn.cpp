/*
 * Sets up an effect view that shows only its background and a tooltip built from the view's name.
 */
#include "fxui/ZnFXGLViewStandIn.h"

ZnFXGLViewStandIn::ZnFXGLViewStandIn (const juce::String& viewName, juce::OpenGLContext& hostContext,
                                      juce::Image background)
    : GLSubComponent (hostContext, std::move (background))
{
    setName (viewName);
    setOpaque (true);
    setTooltip (viewName + ": controls are not built yet");
}

#pragma once

#include "ui/GLTexturePool.h"

/** A view drawn inside a GL host component's render pass: its background
    (which covers the whole host area, anchored at the host's top-left
    corner) is laid over the host's, then renderOverBackground draws its GL
    content. With GL off it paints its background with 2-D drawing.

    Built on the message thread with the host's context, and registered with
    the host before GL is enabled. The GL operations run on the host
    context's render thread. */
class GLSubComponent : public juce::Component, public GLTexturePool
{
public:
    GLSubComponent (juce::OpenGLContext& hostContext, juce::Image background);
    ~GLSubComponent() override = default;

    /** Draws the view's GL content in GL pixels; the viewport is the host's
        pixel size. Render thread, after every background is laid. */
    virtual void renderOverBackground (float pixelScale) = 0;

    /** Lays this view's current texture (alternate or background) from
        (0, 0) over a host of size GL pixels. Render thread. */
    void overlayTexture (const juce::Point<int>& size, bool blend) override;
    using GLTexturePool::overlayTexture;

    /** Deletes this view's textures (owner context current). Render thread. */
    virtual void openGLContextClosing();
    /** Uploads this view's background and alternate textures. Render thread. */
    virtual void newOpenGLContextCreated();

    /** GL draws this view from now on; paint draws nothing. Message thread. */
    void finishGLInitialization() { glInitialised_ = true; }
    /** paint draws the background again. Message thread. */
    void resetGLInitialization() { glInitialised_ = false; }
    bool isGLInitialised() const noexcept { return glInitialised_; }

    /** Nothing while GL draws this view; else the alternate image (when
        chosen) or the background at (0, 0), unscaled. Message thread. */
    void paint (juce::Graphics&) override;

private:
    std::atomic<bool> glInitialised_ { false };

    JUCE_DECLARE_NON_COPYABLE (GLSubComponent)
};

#pragma once

#include "ui/GLSubComponent.h"

#include <condition_variable>
#include <mutex>
#include <vector>

/** A view drawn with OpenGL over its own background: owns one context,
    lays its background texture, then every registered sub-component's
    background (blended) and lets each draw its GL content in the same
    render pass. With GL off (the default, and after disableOpenGL) the
    framework paints it and its sub-components with 2-D drawing instead.
    Child widgets are painted by the framework over the GL picture.

    Construction, addSubComponent, enable/disable, paint and destruction on
    the message thread; newOpenGLContextCreated (contextCreated),
    renderOpenGL and openGLContextClosing on the context's render thread.
    The sub-component list is filled before GL is enabled and not changed
    while a context is attached. */
class OpenGLComponent : public juce::Component, public juce::OpenGLRenderer, public GLTexturePool
{
public:
    explicit OpenGLComponent (juce::Image background);
    /** Detaches the context (the render thread stops first); the
        sub-components are not deleted. A derived host that owns
        sub-components or overrides the render calls must detach (or
        disableOpenGL) in its own destructor, before its members go. */
    ~OpenGLComponent() override;

    /** Runs contextCreated, then releases the context from the render
        thread (the framework makes it current again for each frame). */
    void newOpenGLContextCreated() final;
    void openGLContextClosing() override;
    void renderOpenGL() override;

    /** Detaches the context when attached, then lets 2-D drawing take over. */
    virtual void disableOpenGL();
    /** Switches GL drawing on and attaches the context unless it is already
        attached. */
    virtual void enableOpenGL();

    /** Appends sub to the render pass (not as a child component; no
        duplicate check). Not owned. */
    void addSubComponent (GLSubComponent* sub) { subComponents_.push_back (sub); }

    /** Nothing while GL is on; else the alternate image (when chosen) or the
        background at (0, 0), unscaled. */
    void paint (juce::Graphics&) override;

    bool isGLEnabled() const noexcept { return glEnabled_; }
    double getPixelScale() const noexcept { return pixelScale_.load(); }
    juce::Point<int> getPixelSize() const noexcept { return { pixelWidth_.load(), pixelHeight_.load() }; }
    juce::OpenGLContext& getContext() noexcept { return context_; }

    /** Waits until the context has closed since the last attach, at most
        timeoutMs; true when it has. Any thread but the render thread. */
    bool waitForContextClosed (int timeoutMs);

protected:
    /** Render thread, with the new context current: loads the textures and
        sets up the sub-components. A derived host adds its own set-up
        after calling this. */
    virtual void contextCreated();

    /** Render thread: takes the pixel scale from the viewport (recomputing
        the pixel size when it changed); false for a component of no width. */
    bool measurePixelSize();

    std::atomic<bool> glEnabled_ { false };
    std::atomic<double> pixelScale_ { 0.0 };
    juce::OpenGLContext context_;
    std::atomic<int> pixelWidth_ { 0 };
    std::atomic<int> pixelHeight_ { 0 };
    std::vector<GLSubComponent*> subComponents_;

    std::mutex closingMutex_;
    std::condition_variable closingCondition_;
    std::atomic<bool> contextClosed_ { false };

private:
    JUCE_DECLARE_NON_COPYABLE (OpenGLComponent)
};

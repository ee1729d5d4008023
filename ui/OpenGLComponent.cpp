#include "ui/OpenGLComponent.h"

using namespace juce::gl;

OpenGLComponent::OpenGLComponent (juce::Image background) : GLTexturePool (context_, std::move (background))
{
    context_.setRenderer (this);
    context_.setContinuousRepainting (true);
    juce::OpenGLPixelFormat format (8, 8, 0, 0);
    format.multisamplingLevel = 4;
    context_.setPixelFormat (format);
    context_.setMultisamplingEnabled (true);
}

OpenGLComponent::~OpenGLComponent()
{
    context_.detach();
    subComponents_.clear();
}

void OpenGLComponent::enableOpenGL()
{
    glEnabled_ = true;
    for (auto* sub : subComponents_)
        sub->finishGLInitialization();
    if (context_.isAttached())
        return;
    repaint();
    contextClosed_ = false;
    context_.attachTo (*this);
}

void OpenGLComponent::disableOpenGL()
{
    if (context_.isAttached())
        context_.detach();
    glEnabled_ = false;
    for (auto* sub : subComponents_)
        sub->resetGLInitialization();
}

void OpenGLComponent::paint (juce::Graphics& g)
{
    if (glEnabled_)
        return;
    const auto& image = useExImage_ ? exImage_ : backgroundImage_;
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void OpenGLComponent::newOpenGLContextCreated()
{
    contextCreated();
    // The framework's first frame goes on with the context current, and
    // ends early without releasing it when a detach comes while the frame
    // waits for the message thread. The detach could then not make it
    // current to close it, and Mesa frees a context destroyed while bound to
    // another thread (with its window's drawing surfaces) only when that
    // thread releases it: never, once the shared render thread has ended.
    // Every later use on the render thread makes the context current again.
    juce::OpenGLContext::deactivateCurrentContext();
}

void OpenGLComponent::contextCreated()
{
    loadTextureToGL();
    loadExTextureToGL();
    for (auto* sub : subComponents_)
        sub->newOpenGLContextCreated();
}

bool OpenGLComponent::measurePixelSize()
{
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const int componentWidth = getWidth();
    if (componentWidth <= 0)
        return false;
    const double scale = (double) viewport[2] / (double) componentWidth;
    if (scale != pixelScale_.load())
    {
        pixelScale_ = scale;
        pixelWidth_ = (int) (componentWidth * scale);
        pixelHeight_ = (int) (getHeight() * scale);
    }
    return true;
}

void OpenGLComponent::renderOpenGL()
{
    if (! measurePixelSize())
        return;
    const juce::Point<int> size { pixelWidth_.load(), pixelHeight_.load() };

    GLTexturePool::overlayTexture (size, false);
    for (auto* sub : subComponents_)
        sub->overlayTexture (size, true);

    glViewport (0, 0, size.x, size.y);
    for (auto* sub : subComponents_)
        sub->renderOverBackground ((float) pixelScale_.load());
}

void OpenGLComponent::openGLContextClosing()
{
    releaseTextures();
    for (auto* sub : subComponents_)
        sub->openGLContextClosing();
    {
        std::lock_guard<std::mutex> lock (closingMutex_);
        contextClosed_ = true;
    }
    closingCondition_.notify_all();
}

bool OpenGLComponent::waitForContextClosed (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (closingMutex_);
    return closingCondition_.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return contextClosed_.load(); });
}

/*
 * Gives a component a pair of GL textures that are loaded and released with the host's context,
 * and paints the same picture in 2-D until GL takes over.
 */
#include "ui/GLSubComponent.h"

GLSubComponent::GLSubComponent (juce::OpenGLContext& hostContext, juce::Image background)
    : GLTexturePool (hostContext, std::move (background))
{
}

void GLSubComponent::overlayTexture (const juce::Point<int>& size, bool blend)
{
    // The qualified name picks the pool's three-argument version, with the origin fixed at the
    // host's corner.
    GLTexturePool::overlayTexture ({ 0, 0 }, size, blend);
}

void GLSubComponent::openGLContextClosing()
{
    releaseTextures();
}

void GLSubComponent::newOpenGLContextCreated()
{
    loadTextureToGL();
    loadExTextureToGL();
}

void GLSubComponent::paint (juce::Graphics& g)
{
    if (glInitialised_)
        return;
    const auto& image = useExImage_ ? exImage_ : backgroundImage_;
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

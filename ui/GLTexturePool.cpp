/*
 * Keeps a background and an alternate image, each paired with a GL texture, and draws the current
 * one as a rectangle. An image is set first, then uploaded by its load method; overlayTexture then
 * binds the texture and copyTexture draws it through a shader. Loading and drawing need the GL
 * context current.
 */
#include "ui/GLTexturePool.h"

#include "ui/OverlayShaderProgram.h"

using namespace juce::gl;

GLTexturePool::GLTexturePool (juce::OpenGLContext& context, juce::Image background)
    : backgroundImage_ (std::move (background)), context_ (context)
{
    if (backgroundImage_.isValid())
    {
        bgTexture_.image = backgroundImage_;
        bgTexture_.texture.init (bgTexture_.image);
    }
}

GLTexturePool::~GLTexturePool()
{
    releaseTextures();
}

void GLTexturePool::releaseTextures()
{
    bgTexture_.texture.releaseIfOwnerCurrent();
    exTexture_.texture.releaseIfOwnerCurrent();
}

void GLTexturePool::loadTextureToGL()
{
    // A pool built without a background has no texture block set up, so there is nothing to
    // upload.
    if (bgTexture_.image.isValid())
        bgTexture_.texture.loadTextureToGL();
}

void GLTexturePool::loadExTextureToGL()
{
    if (exTexture_.image.isValid())
        exTexture_.texture.loadTextureToGL();
}

void GLTexturePool::overlayTexture (const juce::Point<int>& origin, const juce::Point<int>& size, bool blend)
{
    const auto& t = currentTexture().texture;
    // GL uses id 0 for "no texture", so nothing is drawn until an upload has given the texture an
    // id.
    if (t.textureId == 0)
        return;
    // copyTexture binds no texture itself; it draws with whatever is bound, so this must come
    // first.
    glBindTexture (GL_TEXTURE_2D, t.textureId);
    // A host 1640 pixels wide over an 820-wide image gives a scale of 2. An image width of 0 gives
    // 0 instead of a division by zero.
    const float dpi = t.imageWidth > 0 ? (float) size.x / (float) t.imageWidth : 0.0f;
    // The target has the host's size, while the anchor carries the texture's own size, which the
    // shader receives as its bounds.
    copyTexture (context_, { origin.x, origin.y, size.x, size.y }, { origin.x, origin.y, t.textureWidth, t.textureHeight },
                 size.x, size.y, blend, dpi);
}

void GLTexturePool::overlayTexture (const juce::Point<int>& size, bool blend)
{
    GLTexturePool::overlayTexture ({ 0, 0 }, size, blend);
}

void GLTexturePool::setExImage (juce::Image image)
{
    // The parameter is moved from here, so the lines below read exImage_.
    exImage_ = std::move (image);
    exTexture_.image = exImage_;
    if (exImage_.isValid())   // every caller passes a valid image; a null one keeps no block
        exTexture_.texture.init (exImage_);
}

void GLTexturePool::useExImage (bool on)
{
    useExImage_ = on;
}

void GLTexturePool::copyTexture (juce::OpenGLContext& context, const juce::Rectangle<int>& target,
                                 const juce::Rectangle<int>& anchor, int contextWidth, int contextHeight, bool blend,
                                 float dpiScale)
{
    if (contextWidth <= 0 || contextHeight <= 0)
        return;

    // The blend state chosen here stays set after the return, even when a check below stops the
    // draw, so later drawing must set its own.
    if (blend)
    {
        glEnable (GL_BLEND);
        // Source alpha 0.25 gives a quarter of the new pixel plus three quarters of the old one.
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
    {
        glDisable (GL_BLEND);
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    }

    if (! context.isAttached() || ! context.areShadersAvailable())
        return;

    // Bottom-left, bottom-right, top-left, top-right: in this order a triangle strip makes two
    // triangles that share a diagonal and fill the rectangle. GLshort limits coordinates to 32767.
    const GLshort vertices[] = { (GLshort) target.getX(), (GLshort) target.getBottom(),
                                 (GLshort) target.getRight(), (GLshort) target.getBottom(),
                                 (GLshort) target.getX(), (GLshort) target.getY(),
                                 (GLshort) target.getRight(), (GLshort) target.getY() };

    auto& shader = OverlayShaderProgram::getOrCreate (context);
    if (shader.position < 0)
        return;   // the program did not link

    // The glUniform calls act on the program in use, so this has to come before them.
    shader.program.use();
    const GLfloat bounds[] = { (GLfloat) anchor.getX(), (GLfloat) anchor.getY(), (GLfloat) anchor.getWidth(),
                               (GLfloat) anchor.getHeight() };
    glUniform1fv (shader.textureBounds, 4, bounds);
    // The sampler reads texture unit 0, so the caller's texture must be bound on that unit.
    glUniform1i (shader.imageTexture, 0);
    glUniform1f (shader.dpiScale, dpiScale);
    glUniform2f (shader.screenSize, (GLfloat) contextWidth, (GLfloat) contextHeight);
    glUniform2f (shader.vOffsetAndScale, 1.0f, -1.0f);

    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (vertices), vertices, GL_STATIC_DRAW);
    const auto attrib = (GLuint) shader.position;
    // The stride of 4 is in bytes: two 2-byte shorts per corner. While a buffer is bound the last
    // argument is an offset into it, so nullptr means its start.
    glVertexAttribPointer (attrib, 2, GL_SHORT, GL_FALSE, 4, nullptr);
    glEnableVertexAttribArray (attrib);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    // The buffer, program and attribute are reset so that later drawing does not pick them up. The
    // buffer lives for this one draw and is deleted last.
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glUseProgram (0);
    glDisableVertexAttribArray (attrib);
    glDeleteBuffers (1, &buffer);
}

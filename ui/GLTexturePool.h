#pragma once

#include "ui/ZnGLTexture.h"

/** The texture holder of every GL host component and GL sub-component: a
    background image, an optional alternate image, a texture for each, and
    the overlay that copies the chosen texture to the screen.

    Construction, setExImage and useExImage run on the message thread;
    uploads, overlays and copyTexture on the context's render thread with
    the context current. No lock: the images change only on the message
    thread, and the textures only on the render thread. */
class GLTexturePool
{
public:
    /** An image together with the texture prepared from it. */
    struct PreparedTexture
    {
        juce::Image image;
        ZnGLTexture texture;
    };

    /** Stores context and background and prepares the background's pixel
        block when the image is valid. Nothing is uploaded. */
    GLTexturePool (juce::OpenGLContext& context, juce::Image background);

    /** Deletes the textures whose owner context is current (otherwise the
        GL names are abandoned) and frees the pixel blocks. */
    virtual ~GLTexturePool();

    /** Uploads the background texture when its image is valid. Render thread. */
    virtual void loadTextureToGL();
    /** Uploads the alternate texture when its image is valid. Render thread. */
    virtual void loadExTextureToGL();

    /** Copies the current texture (alternate when useExImage(true), else the
        background) to the area (origin, size) of a context of that size,
        stretched by size.x / image width. Nothing when its id is 0. Render
        thread. */
    virtual void overlayTexture (const juce::Point<int>& origin, const juce::Point<int>& size, bool blend);
    /** The same anchored at (0, 0): the background overlay. Render thread. */
    virtual void overlayTexture (const juce::Point<int>& size, bool blend);

    /** Makes image the alternate image and prepares its pixel block; it is
        uploaded at the next loadExTextureToGL. Message thread. */
    virtual void setExImage (juce::Image image);
    /** Chooses the alternate (true) or background texture for the next
        overlay; no repaint, no upload. Message thread. */
    virtual void useExImage (bool on);

    /** Draws the texture bound to GL_TEXTURE_2D into targetClipArea through
        the context's overlay shader (built on first use): a GL pixel p of the
        context lands at the matching clip position and samples the texture
        at (p - anchor position) / anchor size / dpiScale, upright. Blending
        on (source alpha) or off; nothing drawn for an empty context, a
        detached context or one without shaders. Render thread. */
    static void copyTexture (juce::OpenGLContext& context, const juce::Rectangle<int>& targetClipArea,
                             const juce::Rectangle<int>& anchorPosAndTextureSize, int contextWidth,
                             int contextHeight, bool blend, float dpiScale);

    /** Deletes both textures when their owner context is current, zeroing
        their ids and sizes; the pixel blocks stay. Render thread. */
    void releaseTextures();

    const PreparedTexture& currentTexture() const noexcept { return useExImage_ ? exTexture_ : bgTexture_; }

    juce::Image backgroundImage_;
    juce::Image exImage_;
    juce::OpenGLContext& context_;
    bool useExImage_ = false;
    PreparedTexture bgTexture_;
    PreparedTexture exTexture_;

private:
    JUCE_DECLARE_NON_COPYABLE (GLTexturePool)
};

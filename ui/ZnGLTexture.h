#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <vector>

/** One image as GL-ready pixels and, once uploaded, as a GL texture.

    The pixel block holds premultiplied ARGB 32-bit pixels (bytes B, G, R, A
    in memory), rows bottom-up: block row 0 is the image's bottom row. It is
    prepared once on the message thread (init) and uploaded on the render
    thread (loadTextureToGL); the render thread never converts pixels.
    The texture name belongs to the context that was current at the upload
    and is deleted only while that context is current. */
struct ZnGLTexture
{
    ZnGLTexture() = default;
    ZnGLTexture (const ZnGLTexture&) = delete;
    ZnGLTexture& operator= (const ZnGLTexture&) = delete;

    /** Prepares the pixel block from image (ARGB copied, RGB made opaque,
        single channel v made into four bytes v; any other format leaves no
        block) and flips the rows. Makes no GL call. Message thread; the
        image must be valid. */
    void init (const juce::Image& image);

    /** Uploads the pixel block as GL_RGBA from GL_BGRA_EXT data, generating
        and setting up the texture name on first use. Render thread with a
        context current. */
    void loadTextureToGL();

    /** Deletes the texture when its owner context is the current one and
        zeroes the id and the texture size; otherwise the name is abandoned
        and only the id is kept as it is. Render thread (or any thread with
        no context current, where it does nothing). */
    void releaseIfOwnerCurrent();

    /** The prepared pixel (x, y) in image coordinates (y = 0 the top row),
        0 outside the block. */
    uint32_t pixelAt (int x, int y) const noexcept;

    uint32_t textureId = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<uint32_t> pixels;
    juce::OpenGLContext* ownerContext = nullptr;
};

/*
 * Converts an image into a bottom-up block of 32-bit pixels, then uploads that block as a GL
 * texture. init has to run before loadTextureToGL, which reads the block and the image size it
 * left. The upload records the current context, and releaseIfOwnerCurrent compares against it
 * before deleting. The image size describes the prepared block, the texture size what was last
 * uploaded.
 */
#include "ui/ZnGLTexture.h"

using namespace juce::gl;

void ZnGLTexture::init (const juce::Image& image)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    // Swapping with an empty vector frees the old storage and ensures an unsupported format leaves
    // no pixels from an earlier image.
    std::vector<uint32_t>().swap (pixels);

    const juce::Image::BitmapData src (const_cast<juce::Image&> (image), 0, 0, w, h, juce::Image::BitmapData::readOnly);
    const auto format = image.getFormat();
    if (format == juce::Image::ARGB || format == juce::Image::RGB || format == juce::Image::SingleChannel)
    {
        pixels.resize ((size_t) w * (size_t) h);
        for (int r = 0; r < h; ++r)
        {
            const uint8_t* line = src.getLinePointer (r);
            // Flips the rows: with a height of 4, image row 0 goes to block row 3.
            uint32_t* out = pixels.data() + (size_t) (h - 1 - r) * (size_t) w;
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = line + (size_t) x * (size_t) src.pixelStride;
                if (format == juce::Image::ARGB)
                {
                    // JUCE keeps ARGB pixels premultiplied, so they are copied without conversion.
                    out[x] = reinterpret_cast<const juce::PixelARGB*> (p)->getNativeARGB();
                }
                else if (format == juce::Image::RGB)
                {
                    const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (p);
                    out[x] = 0xff000000u | ((uint32_t) rgb->getRed() << 16) | ((uint32_t) rgb->getGreen() << 8)
                             | (uint32_t) rgb->getBlue();
                }
                else
                {
                    // The value serves as alpha and as premultiplied white: 0x80 becomes
                    // 0x80808080.
                    const uint32_t v = *p;
                    out[x] = (v << 24) | (v << 16) | (v << 8) | v;
                }
            }
        }
    }
    imageWidth = w;
    imageHeight = h;
}

void ZnGLTexture::loadTextureToGL()
{
    ownerContext = juce::OpenGLContext::getCurrentContext();
    if (textureId == 0)
    {
        GLuint id = 0;
        glGenTextures (1, &id);
        textureId = id;
        glBindTexture (GL_TEXTURE_2D, id);
        // The default minifying filter expects mipmaps, which are not uploaded here, so a plain
        // filter must be set.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps linear filtering at the border from blending in the opposite edge.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else
    {
        glBindTexture (GL_TEXTURE_2D, textureId);
    }
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    textureWidth = imageWidth;
    textureHeight = imageHeight;
    // An image in a format that gave no block uploads an empty texture of its size.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, imageWidth, imageHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                  pixels.empty() ? nullptr : pixels.data());
}

void ZnGLTexture::releaseIfOwnerCurrent()
{
    // A texture name has meaning only in its own context; elsewhere the same number could belong
    // to another texture.
    if (textureId == 0 || ownerContext == nullptr || ownerContext != juce::OpenGLContext::getCurrentContext())
        return;
    GLuint id = textureId;
    glDeleteTextures (1, &id);
    textureId = 0;
    textureWidth = 0;
    textureHeight = 0;
}

uint32_t ZnGLTexture::pixelAt (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight || pixels.empty())
        return 0;
    // Undoes the row flip, so y = 0 reads the last block row.
    return pixels[(size_t) (imageHeight - 1 - y) * (size_t) imageWidth + (size_t) x];
}

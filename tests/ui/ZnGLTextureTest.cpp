// Pixel preparation of GL textures and the pool's choices, without GL.
#include <gtest/gtest.h>

#include "ui/GLTexturePool.h"

namespace
{
// The colour is converted as it is stored: an ARGB image keeps it premultiplied, an RGB image
// drops the alpha, and a single-channel image keeps nothing but the alpha.
juce::Image onePixel (juce::Image::PixelFormat format, juce::Colour c)
{
    juce::Image img (format, 1, 1, true);
    img.setPixelAt (0, 0, c);
    return img;
}
} // namespace

TEST (ZnGLTexture, OnePixelInEachFormatConverts)
{
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        juce::Colour colour;
        // Written as 0xAARRGGBB, the layout in which the block holds a pixel whatever the format
        // of the source image.
        uint32_t expected;
    };
    // Half white has alpha 0x80, which is 128 of 255. Premultiplying brings each 255 channel down
    // to 127, so the expected channels are 0x7f and not 0xff.
    const Case cases[] = {
        { "argb opaque", juce::Image::ARGB, juce::Colour (0xff102030), 0xff102030u },
        // ARGB pixels are kept as stored, premultiplied: half-transparent white.
        { "argb half white", juce::Image::ARGB, juce::Colour (0x80ffffff), 0x807f7f7fu },
        { "rgb becomes opaque", juce::Image::RGB, juce::Colour (0xff405060), 0xff405060u },
        { "single channel v in all four bytes", juce::Image::SingleChannel, juce::Colour (0x5a000000), 0x5a5a5a5au },
    };
    for (const auto& c : cases)
    {
        ZnGLTexture t;
        t.init (onePixel (c.format, c.colour));
        // A fatal check, because the next line reads index 0.
        ASSERT_EQ (t.pixels.size(), 1u) << c.name;
        EXPECT_EQ (t.pixels[0], c.expected) << c.name;
        EXPECT_EQ (t.imageWidth, 1);
        EXPECT_EQ (t.imageHeight, 1);
        EXPECT_EQ (t.textureId, 0u) << "init makes no GL call";
    }
}

TEST (ZnGLTexture, RowsAreStoredBottomUpWithoutGaps)
{
    // Odd widths give RGB images a padded line stride; the block has none.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        juce::Image img (format, 3, 2, true);
        for (int x = 0; x < 3; ++x)
        {
            // The blue byte names the pixel: 0x10 + x in the top row and 0x20 + x in the bottom
            // row. A swapped row or a shifted column therefore shows up as a wrong number.
            img.setPixelAt (x, 0, juce::Colour (0xff000000u | (uint32_t) (0x10 + x)));
            img.setPixelAt (x, 1, juce::Colour (0xff000000u | (uint32_t) (0x20 + x)));
        }
        ZnGLTexture t;
        t.init (img);
        ASSERT_EQ (t.pixels.size(), 6u);
        for (int x = 0; x < 3; ++x)
        {
            // Block indexes 0 to 2 must hold 0x20 to 0x22, the bottom row; indexes 3 to 5 hold the
            // top row.
            EXPECT_EQ (t.pixels[(size_t) x], 0xff000000u | (uint32_t) (0x20 + x)) << "first block row is the bottom row";
            EXPECT_EQ (t.pixels[(size_t) (3 + x)], 0xff000000u | (uint32_t) (0x10 + x));
            // pixelAt takes image coordinates with y = 0 at the top and undoes the flip itself, so
            // (x, 0) is the same pixel as block index 3 + x.
            EXPECT_EQ (t.pixelAt (x, 0), 0xff000000u | (uint32_t) (0x10 + x));
        }
    }
}

TEST (ZnGLTexture, SecondInitReplacesTheBlock)
{
    ZnGLTexture t;
    // The first block has 16 pixels, so anything left over from it would show in the size after
    // the second init.
    t.init (juce::Image (juce::Image::ARGB, 4, 4, true));
    t.init (onePixel (juce::Image::RGB, juce::Colours::red));
    EXPECT_EQ (t.pixels.size(), 1u);
    EXPECT_EQ (t.imageWidth, 1);
    EXPECT_EQ (t.pixels[0], 0xffff0000u);
}

TEST (GLTexturePool, PreparesBackgroundAtConstructionAndAlternateOnSet)
{
    juce::OpenGLContext context;
    juce::Image bg (juce::Image::ARGB, 5, 3, true);
    GLTexturePool pool (context, bg);
    EXPECT_EQ (pool.bgTexture_.texture.imageWidth, 5);
    EXPECT_EQ (pool.bgTexture_.texture.pixels.size(), 15u);
    EXPECT_FALSE (pool.exTexture_.image.isValid());

    // The alternate is chosen before it exists: its id is 0, so the overlay
    // draws nothing (and makes no GL call without a context).
    pool.useExImage (true);
    // Addresses are compared, so currentTexture() has to return a reference to the pool's own
    // member and not a copy.
    EXPECT_EQ (&pool.currentTexture(), &pool.exTexture_);
    pool.overlayTexture ({ 10, 10 }, false);

    pool.setExImage (juce::Image (juce::Image::RGB, 2, 2, true));
    // The pixels are prepared at once, 2 x 2 = 4, while the texture id stays 0 until an upload.
    EXPECT_EQ (pool.exTexture_.texture.pixels.size(), 4u);
    EXPECT_EQ (pool.exTexture_.texture.textureId, 0u) << "nothing is uploaded by setExImage";
    pool.useExImage (false);
    EXPECT_EQ (&pool.currentTexture(), &pool.bgTexture_);
}

TEST (GLTexturePool, NullBackgroundPreparesNothing)
{
    juce::OpenGLContext context;
    GLTexturePool pool (context, juce::Image());
    EXPECT_TRUE (pool.bgTexture_.texture.pixels.empty());
    EXPECT_FALSE (pool.bgTexture_.image.isValid());
}

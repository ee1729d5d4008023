/*
 * Holds the embedded image and font data to what is expected of them. The rows of
 * resources/images/catalogue.tsv drive the image test: each symbol is fetched from its resource
 * group, decoded, and compared with the row's size and frame count. A tally per group is then
 * matched with the length of that group's resource list, so a resource that has no row shows up
 * too. The remaining tests cover names that do not exist and the opening bytes of the font items.
 */
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataFont.h"
#include "resources/BinaryDataLocal.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
struct CatalogueRow
{
    juce::String group, symbol;
    // The height is that of the whole image, with the frames stacked in it: 60 high with 3 frames
    // means frames of 20.
    int width = 0, height = 0, frames = 0;
};

// A catalogue that can't be read gives no rows rather than an error, so the caller must check for
// an empty result or its loop passes without testing anything.
std::vector<CatalogueRow> readCatalogue()
{
    std::vector<CatalogueRow> rows;
    juce::StringArray lines;
    juce::File (TORVELL_SOURCE_DIR).getChildFile ("resources/images/catalogue.tsv").readLines (lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray cols;
        // With no quote characters given, a quote mark in a field is plain text. A column missing
        // at the end reads as an empty string, and so as the number 0.
        cols.addTokens (line, "\t", {});
        CatalogueRow r;
        r.group = cols[0];
        r.symbol = cols[1];
        r.width = cols[2].getIntValue();
        r.height = cols[3].getIntValue();
        r.frames = cols[4].getIntValue();
        rows.push_back (r);
    }
    return rows;
}
} // namespace

TEST (EmbeddedImages, EveryCatalogueImageDecodesAtItsSizeAndFrameLayout)
{
    const auto rows = readCatalogue();
    ASSERT_FALSE (rows.empty());
    int common = 0, local = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.group + "::" + r.symbol);
        int size = 0;
        // Any group other than BinaryDataLocal is looked up, and counted, as common.
        const char* data = r.group == "BinaryDataLocal"
                               ? BinaryDataLocal::getNamedResource (r.symbol.toRawUTF8(), size)
                               : BinaryDataCommon::getNamedResource (r.symbol.toRawUTF8(), size);
        (r.group == "BinaryDataLocal" ? local : common)++;
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 0);
        const auto img = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getWidth(), r.width);
        EXPECT_EQ (img.getHeight(), r.height);
        // Must come before the remainder and the division below, which a count of 0 would break.
        ASSERT_GT (r.frames, 0);
        EXPECT_EQ (img.getHeight() % r.frames, 0);
        // every frame has something drawn in it (no blank placeholder frames),
        // except the deliberately empty upper frame of the pop-up tick
        const int fh = img.getHeight() / r.frames;
        for (int f = 0; f < r.frames; ++f)
        {
            if (r.symbol == "temp_binary_data_462" && f == 0)
                continue;
            // One pixel that isn't fully transparent is enough; both loops stop at the first.
            bool painted = false;
            for (int y = f * fh; y < (f + 1) * fh && ! painted; ++y)
                for (int x = 0; x < img.getWidth() && ! painted; ++x)
                    painted = img.getPixelAt (x, y).getAlpha() > 0;
            EXPECT_TRUE (painted) << "frame " << f << " is empty";
        }
    }
    EXPECT_EQ (common, BinaryDataCommon::namedResourceListSize);
    EXPECT_EQ (local, BinaryDataLocal::namedResourceListSize);
}

TEST (EmbeddedImages, UnknownNamesGiveNothing)
{
    // Starts at a value other than 0, so the check below proves that a failed lookup writes the
    // size.
    int size = 123;
    EXPECT_EQ (BinaryDataCommon::getNamedResource ("temp_binary_data_99999", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryDataCommon::getNamedResource (nullptr, size), nullptr);
}

TEST (EmbeddedImages, FontItemsHaveTheirFileSizes)
{
    // sizes come from the installed files at configure time; the data must
    // start with a font signature (TrueType 0x00010000, 'OTTO' or 'ttcf')
    const std::pair<const char*, int> items[] = {
        { BinaryDataFont::temp_binary_data_0, BinaryDataFont::temp_binary_data_0Size },
        { BinaryDataFont::temp_binary_data_1, BinaryDataFont::temp_binary_data_1Size },
        { BinaryDataFont::temp_binary_data_2, BinaryDataFont::temp_binary_data_2Size },
        { BinaryDataFont::temp_binary_data_3, BinaryDataFont::temp_binary_data_3Size },
        { BinaryDataFont::temp_binary_data_5, BinaryDataFont::temp_binary_data_5Size },
        { BinaryDataFont::temp_binary_data_6, BinaryDataFont::temp_binary_data_6Size },
        { BinaryDataFont::temp_binary_data_7, BinaryDataFont::temp_binary_data_7Size },
        { BinaryDataFont::temp_binary_data_8, BinaryDataFont::temp_binary_data_8Size },
        { BinaryDataFont::temp_binary_data_9, BinaryDataFont::temp_binary_data_9Size },
    };
    for (const auto& [data, size] : items)
    {
        ASSERT_GT (size, 1000);
        const juce::String tag (data, 4);
        // Compared byte by byte because this signature begins with a zero, which would end the
        // string in tag.
        const bool trueType = data[0] == 0 && data[1] == 1 && data[2] == 0 && data[3] == 0;
        EXPECT_TRUE (trueType || tag == "OTTO" || tag == "ttcf");
    }
}

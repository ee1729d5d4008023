// Properties of the generated pictures that the widgets rely on: whole button
// frames, the neck drawn on the fretboard's own geometry, the headstock and
// tuner knobs that fit their places, note symbols that fill their frame, and
// captions that name controls by their parameters' tooltips.
#include "editor/PluginEditor.h"
#include "editor/XRDFretTables.h"
#include "parameters/LocalParameterTable.h"
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"
#include "../../tools/ui-art/ArtCaptions.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <set>

namespace
{
using T = XRDFretTables;

juce::Image common (const char* symbol)
{
    int size = 0;
    const char* data = BinaryDataCommon::getNamedResource (symbol, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

juce::Image local (const char* symbol)
{
    int size = 0;
    const char* data = BinaryDataLocal::getNamedResource (symbol, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

int alphaAt (const juce::Image& img, int x, int y)
{
    return img.getPixelAt (x, y).getAlpha();
}

float brightnessAt (const juce::Image& img, int x, int y)
{
    return img.getPixelAt (x, y).getPerceivedBrightness();
}

/** The smallest rectangle holding every pixel of the area with alpha >= 128. */
juce::Rectangle<int> opaqueBounds (const juce::Image& img, juce::Rectangle<int> area)
{
    int x0 = area.getRight(), y0 = area.getBottom(), x1 = area.getX() - 1, y1 = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (alphaAt (img, x, y) >= 128)
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }
    return x1 < x0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

juce::StringArray wordsOf (const juce::String& text)
{
    juce::StringArray words;
    juce::String word;
    for (auto c : text + " ")
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            word += c;
        else if (word.isNotEmpty())
        {
            words.add (word.toLowerCase());
            word.clear();
        }
    }
    return words;
}
} // namespace

// The white text button strip is cut into 20-pixel frames by every button
// that uses it: each frame must be a whole button (an outline closed on all
// four sides, rounded corners left clear), not a slice of a taller one.
TEST (GeneratedArt, EveryTwentyPixelFrameOfTheWhiteTextButtonIsAWholeButton)
{
    const auto strip = common ("temp_binary_data_538");
    ASSERT_TRUE (strip.isValid());
    ASSERT_EQ (strip.getWidth(), 90);
    ASSERT_EQ (strip.getHeight() % 20, 0);
    ASSERT_GE (strip.getHeight() / 20, 3);   // normal, hover, pressed
    for (int f = 0; f < strip.getHeight() / 20; ++f)
    {
        SCOPED_TRACE ("frame " + std::to_string (f));
        const int top = f * 20, bottom = top + 19;
        const auto body = opaqueBounds (strip, { 0, top, 90, 20 });
        // the button reaches the frame's four sides less its 1-pixel margin
        EXPECT_LE (body.getY(), top + 1);
        EXPECT_GE (body.getBottom(), bottom);
        EXPECT_LE (body.getX(), 1);
        EXPECT_GE (body.getRight(), 89);
        // an outline that stands out from the face runs along every side
        const auto face = strip.getPixelAt (45, top + 10);
        for (auto [x, y] : { std::pair { 45, top + 1 }, { 45, bottom - 1 }, { 1, top + 10 }, { 88, top + 10 } })
        {
            const auto edge = strip.getPixelAt (x, y);
            EXPECT_GE (edge.getAlpha(), 200) << x << "," << y;
            EXPECT_GE (std::abs (edge.getRed() - face.getRed()) + std::abs (edge.getGreen() - face.getGreen())
                           + std::abs (edge.getBlue() - face.getBlue()), 24)
                << x << "," << y;
        }
        // rounded corners: the frame's corner pixels are clear
        for (auto [x, y] : { std::pair { 0, top }, { 89, top }, { 0, bottom }, { 89, bottom } })
            EXPECT_LT (alphaAt (strip, x, y), 128) << x << "," << y;
    }
}

// The headstock lies above the tuner knobs: wherever a tuner's frame overlaps
// the head image, the head must be see-through, and it is solid inside.
TEST (GeneratedArt, HeadIsTransparentWhereTheTunersShow)
{
    const auto head = local ("temp_binary_data_4");
    ASSERT_TRUE (head.isValid());
    const auto headBound = T::headBound();
    ASSERT_EQ (head.getBounds(), headBound.withZeroOrigin());
    for (const auto& tuner : Qel2AudioProcessorEditor::tunerBounds_)
    {
        const auto overlap = tuner.getIntersection (headBound).translated (-headBound.getX(), -headBound.getY());
        ASSERT_FALSE (overlap.isEmpty());   // every tuner touches the head
        for (int y = overlap.getY(); y < overlap.getBottom(); ++y)
            for (int x = overlap.getX(); x < overlap.getRight(); ++x)
                ASSERT_EQ (alphaAt (head, x, y), 0) << "tuner " << tuner.toString() << " covered at " << x << "," << y;
    }
    EXPECT_EQ (alphaAt (head, 90, 42), 255);    // between the four posts
    EXPECT_EQ (alphaAt (head, 0, 0), 0);         // outside the outline
    EXPECT_EQ (alphaAt (head, 0, 84), 0);
}

// The page below the header starts at y 290 and cuts what reaches past it:
// every tuner knob must end above that line in each of its frames, and the
// knobs are drawn (not left empty to pass).
TEST (GeneratedArt, TunerKnobsEndAboveThePageBelow)
{
    const int pageTop = 290;
    const std::pair<const char*, int> strips[] { { "temp_binary_data_7", 0 }, { "temp_binary_data_7", 1 },
                                                 { "temp_binary_data_8", 2 }, { "temp_binary_data_8", 3 } };
    for (const auto& [symbol, slot] : strips)
    {
        SCOPED_TRACE (std::string (symbol) + " slot " + std::to_string (slot));
        const auto strip = local (symbol);
        const auto bounds = Qel2AudioProcessorEditor::tunerBounds_[(size_t) slot];
        ASSERT_EQ (strip.getHeight(), 3 * bounds.getHeight());
        for (int f = 0; f < 3; ++f)
        {
            const juce::Rectangle<int> frame (0, f * bounds.getHeight(), bounds.getWidth(), bounds.getHeight());
            const auto knob = opaqueBounds (strip, frame);
            ASSERT_FALSE (knob.isEmpty()) << "frame " << f;
            EXPECT_GE (knob.getHeight(), 25) << "frame " << f;
            const int lastEditorRow = bounds.getY() + knob.getBottom() - frame.getY() - 1;
            EXPECT_LT (lastEditorRow, pageTop) << "frame " << f;
            for (int y = juce::jmax (frame.getY(), frame.getY() + pageTop - bounds.getY()); y < frame.getBottom(); ++y)
                for (int x = 0; x < frame.getWidth(); ++x)
                    ASSERT_EQ (alphaAt (strip, x, y), 0) << "frame " << f << " at " << x << "," << y;
        }
    }
}

// A sounding note's symbol is drawn unscaled in a 10 x 10 frame: it must fill
// at least 8 x 8 pixels of it to be seen on the strings.
TEST (GeneratedArt, NoteSymbolsFillTheirFrame)
{
    for (const char* symbol : { "temp_binary_data_151", "temp_binary_data_130", "temp_binary_data_132",
                                "temp_binary_data_139", "temp_binary_data_144", "temp_binary_data_150",
                                "temp_binary_data_137", "temp_binary_data_129", "temp_binary_data_133",
                                "temp_binary_data_143", "temp_binary_data_134" })
    {
        const auto img = common (symbol);
        ASSERT_EQ (img.getBounds(), juce::Rectangle<int> (0, 0, 10, 10)) << symbol;
        const auto filled = opaqueBounds (img, img.getBounds());
        EXPECT_GE (filled.getWidth(), 8) << symbol;
        EXPECT_GE (filled.getHeight(), 8) << symbol;
        // white ink inside, for the white symbol set
        bool white = false;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                white = white || (alphaAt (img, x, y) == 255 && brightnessAt (img, x, y) > 0.95f);
        EXPECT_TRUE (white) << symbol;
    }
}

// The neck in the editor background: a nut and frets only in the gaps between
// neighbouring fret cells (never inside a cell, where the fretboard view takes
// clicks for that fret), pearl inlays at 3, 5, 7, 9, 12 (two), 15, 17, 19, 21.
TEST (GeneratedArt, FretsLieInTheGapsAndInlaysInTheirCells)
{
    const auto bg = local ("temp_binary_data_5");
    ASSERT_TRUE (bg.isValid());
    const float metal = 0.6f;
    for (int k = 0; k <= T::highestFret; ++k)
    {
        SCOPED_TRACE ("fret " + std::to_string (k));
        // across the band of string 2, clear of the inlays on the row lines
        const int y = (T::fretY_[1][(size_t) k] + T::fretY_[2][(size_t) k]) / 2;
        const int gapFrom = T::fretXR_[(size_t) k];
        const int gapTo = k < T::highestFret ? T::fretXL_[(size_t) k + 1] : T::fretXR_[(size_t) k] + 4;
        float brightest = 0.0f;
        for (int x = gapFrom; x < gapTo; ++x)
            brightest = juce::jmax (brightest, brightnessAt (bg, x, y));
        EXPECT_GT (brightest, metal) << "no fret between x " << gapFrom << " and " << gapTo;
        if (k == 0)
            continue;   // the open-string cell shows the strings' way to the posts
        for (int x = T::fretXL_[(size_t) k] + 1; x < T::fretXR_[(size_t) k] - 1; ++x)
            ASSERT_LT (brightnessAt (bg, x, y), metal) << "metal inside the cell at x " << x;
    }

    const std::set<int> single { 3, 5, 7, 9, 15, 17, 19, 21 };
    for (int k = 1; k <= T::highestFret; ++k)
    {
        const int x = (T::fretXL_[(size_t) k] + T::fretXR_[(size_t) k]) / 2;
        const bool one = single.count (k) != 0, two = k == 12;
        EXPECT_EQ (brightnessAt (bg, x, T::fretY_[2][(size_t) k]) > metal, one) << "fret " << k;
        EXPECT_EQ (brightnessAt (bg, x, T::fretY_[1][(size_t) k]) > metal, two) << "fret " << k;
        EXPECT_EQ (brightnessAt (bg, x, T::fretY_[3][(size_t) k]) > metal, two) << "fret " << k;
    }
}

// Each string image, placed where the fretboard view puts it, runs along the
// middle of its band (between rows 3 - s and 4 - s), which narrows toward the
// nut, in every frame.
TEST (GeneratedArt, StringsRunAlongTheMiddleOfTheirBands)
{
    const char* strips[] { "temp_binary_data_3", "temp_binary_data_2", "temp_binary_data_1", "temp_binary_data_0" };
    for (int s = 0; s < T::stringCount; ++s)
    {
        const auto img = local (strips[s]);
        const auto bound = T::stringBound (s);
        ASSERT_EQ (img.getWidth(), bound.getWidth());
        ASSERT_EQ (img.getHeight(), 3 * bound.getHeight());
        for (int f = 0; f < 3; ++f)
            for (int k = 1; k <= T::highestFret; ++k)
            {
                const int x = (T::fretXL_[(size_t) k] + T::fretXR_[(size_t) k]) / 2;
                const float upper = (float) T::fretY_[(size_t) (3 - s)][(size_t) k];
                const float lower = (float) T::fretY_[(size_t) (4 - s)][(size_t) k];
                // the centre of the solid string in this column, in editor y
                float sum = 0.0f;
                int n = 0;
                for (int y = 0; y < bound.getHeight(); ++y)
                    if (alphaAt (img, x - bound.getX(), f * bound.getHeight() + y) > 200)
                    {
                        sum += (float) y + 0.5f;
                        ++n;
                    }
                ASSERT_GT (n, 0) << "string " << s << " frame " << f << " fret " << k;
                const float centre = (float) bound.getY() + sum / (float) n;
                EXPECT_GT (centre, upper) << "string " << s << " frame " << f << " fret " << k;
                EXPECT_LT (centre, lower) << "string " << s << " frame " << f << " fret " << k;
                EXPECT_NEAR (centre, 0.5f * (upper + lower), f == 0 ? 1.5f : 3.0f)
                    << "string " << s << " frame " << f << " fret " << k;
            }
    }
}

// Captions name controls with a word or two taken from the first line of the
// bound parameter's tooltip, and are drawn into the image inside their box.
TEST (GeneratedArt, CaptionsComeFromTooltipsAndAreDrawn)
{
    const auto& rows = LocalParameterTable::rows();
    const juce::Colour ink (0xffa3acb7);
    for (const auto& c : ArtCaptions::table)
    {
        SCOPED_TRACE (std::string (c.symbol) + " " + c.text);
        if (c.parameterId >= 0)
        {
            ASSERT_LT (c.parameterId, (int) rows.size());
            ASSERT_LT (c.otherParameterId, (int) rows.size());
            auto tooltipWords = wordsOf (juce::String (rows[(size_t) c.parameterId].tooltip).upToFirstOccurrenceOf ("\n", false, false));
            if (c.otherParameterId >= 0)
                tooltipWords.addArray (wordsOf (juce::String (rows[(size_t) c.otherParameterId].tooltip).upToFirstOccurrenceOf ("\n", false, false)));
            for (const auto& word : wordsOf (c.text))
            {
                bool found = false;
                for (const auto& t : tooltipWords)
                    found = found || t.startsWith (word);
                EXPECT_TRUE (found) << "'" << word << "' is not in the tooltip " << rows[(size_t) c.parameterId].tooltip;
            }
        }
        const auto img = common (c.symbol);
        ASSERT_TRUE (img.isValid());
        const juce::Rectangle<int> box (c.x - c.originX, c.y - c.originY, c.w, c.h);
        ASSERT_TRUE (img.getBounds().contains (box));
        int inked = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto p = img.getPixelAt (x, y);
                inked += std::abs (p.getRed() - ink.getRed()) + std::abs (p.getGreen() - ink.getGreen())
                             + std::abs (p.getBlue() - ink.getBlue()) < 24 ? 1 : 0;
            }
        EXPECT_GE (inked, 4) << "no lettering in " << box.toString();
    }
}

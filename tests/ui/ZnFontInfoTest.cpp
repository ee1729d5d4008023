/*
 * Checks how a font's family, style and height lead to a typeface. ZnFontInfo looks first in its
 * catalogue of embedded faces, slots 0 to 8, then among the system fonts, and otherwise falls back
 * to a fixed family, style and height. The embedded lookup is more lenient and finds a slot for
 * names the catalogue does not hold. While ZnEmbeddedFontsLook is held it is the framework's
 * default look, so ordinary juce::Font objects get embedded faces as well. The default look is
 * shared by the whole process, so a test that changes it has to put it back.
 */
#include "ui/ZnEmbeddedFontsLook.h"
#include "ui/ZnFontInfo.h"
#include "ui/ZnLookAndFeelV2.h"

#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One row of the table: the first three fields are the request, index is the expected slot or -1
// for none, and the last three are what the info must report afterwards.
struct ResolveCase
{
    const char* family;
    const char* style;
    float height;
    int index;
    const char* family2;   // family after resolution
    const char* style2;
    float height2;
};

// A catalogue hit keeps the request as it was, while the fallback replaces all three parts, so a
// height of 40 becomes 13. The rows with -1 rely on the system having no matching font either,
// since system names are matched ignoring case.
const ResolveCase resolveCases[] = {
    { "DINPro", "Regular", 16, 0, "DINPro", "Regular", 16 },
    { "DINPro", "Medium", 16, 1, "DINPro", "Medium", 16 },
    { "DINPro", "Bold", 30, 2, "DINPro", "Bold", 30 },
    { "Helvetica", "Regular", 12, 3, "Helvetica", "Regular", 12 },
    { "Helvetica", "Bold", 12, 4, "Helvetica", "Bold", 12 },
    { "HelveticaNeue LT 67 MdCn", "Regular", 18, 5, "HelveticaNeue LT 67 MdCn", "Regular", 18 },
    { "FZHei-B01T", "Regular", 12, 6, "FZHei-B01T", "Regular", 12 },
    { "FZDaHei-B02T", "Regular", 14, 7, "FZDaHei-B02T", "Regular", 14 },
    { "DizozAzuziTab", "Bold", 20, 8, "DizozAzuziTab", "Bold", 20 },     // style never compared
    { "DizozAzuziTab", "", 10, 8, "DizozAzuziTab", "", 10 },
    // other letter case is not the catalogue; no such system family -> fallback
    { "dinpro", "Regular", 12, -1, "STHeiTi", "Light", 13 },
    { "No Such Family Anywhere", "Regular", 40, -1, "STHeiTi", "Light", 13 },
    { "Helvetica", "Medium", 12, -1, "STHeiTi", "Light", 13 },
};
} // namespace

TEST (ZnFontInfo, ResolvesCatalogueSlotsAndFallsBack)
{
    for (const auto& c : resolveCases)
    {
        SCOPED_TRACE (juce::String (c.family) + " / " + c.style);
        const ZnFontInfo info (c.family, c.style, c.height);
        EXPECT_EQ (info.getFontIndex(), c.index);
        EXPECT_EQ (info.getFamily(), juce::String (c.family2));
        EXPECT_EQ (info.getStyle(), juce::String (c.style2));
        EXPECT_FLOAT_EQ (info.getHeight(), c.height2);
    }
}

TEST (ZnFontInfo, SystemFontWithItsStyleIsKept)
{
    // Pick any family the system really has, with one of its styles.
    const auto families = juce::Font::findAllTypefaceNames();
    juce::String family, style;
    for (const auto& f : families)
    {
        // Catalogue families are passed over, as they would give a slot and not the -1 expected
        // below.
        if (ZnFontInfo::findCatalogueSlot (f, "Regular") >= 0)
            continue;
        const auto styles = juce::Font::findAllTypefaceStyles (f);
        // A family that lists no styles cannot be requested by style, so the search goes on to the
        // next one.
        if (! styles.isEmpty())
        {
            family = f;
            style = styles[0];
            break;
        }
    }
    if (family.isEmpty())
        GTEST_SKIP() << "no system fonts";

    // The changed letter case must still match, and the family is kept as it was asked for. A
    // height of 21 differs from the fallback's 13, so the height checks also show that the
    // fallback was not taken.
    const ZnFontInfo info (family.toUpperCase(), style.toLowerCase(), 21.0f);   // matched ignoring case
    EXPECT_EQ (info.getFontIndex(), -1);
    EXPECT_EQ (info.getFamily(), family.toUpperCase());
    EXPECT_FLOAT_EQ (info.getHeight(), 21.0f);
    EXPECT_FLOAT_EQ (info.getFont().getHeight(), 21.0f);
}

TEST (ZnFontInfo, EveryCatalogueSlotHoldsARealFace)
{
    for (int i = 0; i < ZnFontInfo::numCatalogueSlots; ++i)
    {
        SCOPED_TRACE (i);
        auto face = ZnFontInfo::getCatalogueTypeface (i);
        // Stops here on a missing face, because the next lines build a font from it.
        ASSERT_NE (face, nullptr);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (face).withHeight (20.0f), "Bass 123", 0.0f, 0.0f);
        // Eight characters at height 20 have to be wider than a single square of that height,
        // which a face without usable glyphs would not manage.
        EXPECT_GT (glyphs.getBoundingBox (0, -1, true).getWidth(), 20.0f);
    }
    // One past the last slot and one before the first both give nullptr, so callers may pass an
    // index that is out of range.
    EXPECT_EQ (ZnFontInfo::getCatalogueTypeface (9), nullptr);
    EXPECT_EQ (ZnFontInfo::getCatalogueTypeface (-1), nullptr);
}

TEST (ZnFontInfo, ChineseSlotsDrawChineseText)
{
    const ZnFontInfo cn ("FZHei-B01T", "Regular", 24.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (cn.getFont(), juce::CharPointer_UTF8 ("\xe4\xbd\xa0\xe5\xa5\xbd"), 0.0f, 0.0f);
    // The six bytes are UTF-8 for two characters, so two glyphs show that the text was decoded and
    // not taken byte by byte.
    ASSERT_EQ (glyphs.getNumGlyphs(), 2);
    EXPECT_FALSE (glyphs.getGlyph (0).isWhitespace());
    // A full-width glyph at height 24 is about 24 wide, so more than 30 needs both of them to have
    // a real width.
    EXPECT_GT (glyphs.getBoundingBox (0, -1, true).getWidth(), 30.0f);
}

TEST (ZnFontInfo, HeightsDoNotAlterTheCache)
{
    const ZnFontInfo small ("DINPro", "Regular", 10.0f);
    const ZnFontInfo large ("DINPro", "Regular", 40.0f);
    const auto a = small.getFont();
    const auto b = large.getFont();
    EXPECT_FLOAT_EQ (a.getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (b.getHeight(), 40.0f);
    // Both sizes share one cached typeface, and the height belongs to each Font object.
    EXPECT_EQ (a.getTypefacePtr(), b.getTypefacePtr());
    // Asked again after the large font was made, to show that its height of 40 did not leak into
    // the small one.
    EXPECT_FLOAT_EQ (small.getFont().getHeight(), 10.0f);
}

TEST (ZnFontInfo, PredefinedInfosResolveInsideTheCatalogue)
{
    EXPECT_EQ (ZnLookAndFeelV1::widgetFontInfo_.getFontIndex(), 0);
    EXPECT_EQ (ZnLookAndFeelV1::tabFontInfo_.getFontIndex(), 8);
    EXPECT_EQ (ZnLookAndFeelWhite::textENFontInfo_.getFontIndex(), 3);
    EXPECT_EQ (ZnLookAndFeelWhite::smallTitleENFontInfo_.getFontIndex(), 4);
    EXPECT_EQ (ZnLookAndFeelWhite::titleENFontInfo_.getFontIndex(), 5);
    EXPECT_EQ (ZnLookAndFeelWhite::textCNFontInfo_.getFontIndex(), 6);
    EXPECT_EQ (ZnLookAndFeelWhite::smallTitleCNFontInfo_.getFontIndex(), 7);
    EXPECT_EQ (ZnLookAndFeelWhite::titleCNFontInfo_.getFontIndex(), 7);
    EXPECT_EQ (ZnLookAndFeelWhite::textSliderFontInfo_.getFontIndex(), 1);
    // Both of these infos use slot 7, so the height is what tells the title from the small title.
    EXPECT_FLOAT_EQ (ZnLookAndFeelWhite::titleCNFontInfo_.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (ZnLookAndFeelWhite::smallTitleCNFontInfo_.getHeight(), 14.0f);
}

TEST (ZnFontInfo, CatalogueNamesResolveThroughTheDefaultLook)
{
    // With this look as the default, a plain juce::Font is resolved through the catalogue, down to
    // the very same typeface object.
    juce::LookAndFeel::setDefaultLookAndFeel (&ZnLookAndFeelV1::getDefault());
    EXPECT_EQ (juce::Font ("Helvetica", "Bold", 12.0f).getTypefacePtr(), ZnFontInfo::getCatalogueTypeface (4));
    EXPECT_EQ (juce::Font ("DINPro", "Medium", 16.0f).getTypefacePtr(), ZnFontInfo::getCatalogueTypeface (1));
    // Passing nullptr brings back the framework's own look. The EXPECT checks above do not leave
    // the test when they fail, so this line is still reached.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Unlike the catalogue search, this lookup does not give up on an unknown style or family.
// Helvetica Italic has no slot of its own and gets the regular face in 3. Unknown families use the
// Helvetica slots too, where a style containing Bold, such as Bold Italic, leads to 4 and the
// others to 3.
TEST (ZnFontInfo, EveryNameResolvesToAnEmbeddedFace)
{
    struct Case { const char* family; const char* style; int slot; };
    const Case cases[] {
        { "DINPro", "Medium", 1 },                   // catalogue names
        { "Helvetica", "Regular", 3 },
        { "DizozAzuziTab", "Italic", 8 },
        { "Roboto Condensed", "Bold", 2 },           // an embedded face's own name
        { "Roboto Condensed", "Regular", 0 },
        { "Liberation Sans", "Bold", 4 },
        { "Liberation Sans Narrow", "Regular", 5 },  // its only face
        { "Arial", "Regular", 3 },                   // names no embedded face has
        { "Arial", "Bold", 4 },
        { "Helvetica", "Italic", 3 },
        { "Helvetica Neue", "Bold Italic", 4 },
        { "<Sans-Serif>", "Regular", 3 },
        { "", "", 3 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ZnFontInfo::findEmbeddedSlot (c.family, c.style), c.slot) << c.family << " " << c.style;
        const juce::Font font (c.family, c.style, 12.0f);
        // The lookup from a Font object has to agree with the one by name, and must return the
        // cached typeface itself, not a copy.
        EXPECT_EQ (ZnFontInfo::findEmbeddedTypeface (font), ZnFontInfo::getCatalogueTypeface (c.slot))
            << c.family << " " << c.style;
    }
}

TEST (ZnFontInfo, DefaultLookDrawsEveryFontWithAnEmbeddedFace)
{
    {
        // The first holder creates the shared look and the last one deletes it. The inner block
        // makes this the last holder, provided that nothing else in the process still holds one.
        juce::SharedResourcePointer<ZnEmbeddedFontsLook> look;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look.get());
        EXPECT_EQ (juce::Font ("Arial", "Bold", 12.0f).getTypefacePtr(), ZnFontInfo::getCatalogueTypeface (4));
        // A font made without a name asks for the default sans-serif family, which leads to slot
        // 3.
        EXPECT_EQ (juce::Font (12.0f).getTypefacePtr(), ZnFontInfo::getCatalogueTypeface (3));
        // A catalogue font made bold is resolved by its face's own name.
        EXPECT_EQ (ZnLookAndFeelV1::widgetFontInfo_.getFont().boldened().getTypefacePtr(),
                   ZnFontInfo::getCatalogueTypeface (2));
    }
    // The last holder gone, the framework's own default look is back.
    EXPECT_EQ (dynamic_cast<ZnEmbeddedFontsLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (ZnFontInfo, TablatureGlyphSet)
{
    const auto& info = ZnLookAndFeelV1::tabFontInfo_;
    ASSERT_EQ (info.getFontIndex(), 8);
    EXPECT_EQ (ZnFontInfo::getCatalogueTypeface (8)->getName(), "DizozAzuziTab");

    // These 31 signs fill a grid of 16 columns and two rows. Adding signs past 32 would need a
    // taller image than 60 pixels.
    const juce::String glyphs ("0123456789semnfghi:;<opqrtuvwxy");
    juce::Image img (juce::Image::ARGB, 640, 60, true);
    juce::Graphics g (img);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    auto font = info.getFont();
    // Changes only the local copy of the font; the shared info keeps its own height.
    font.setHeight (30.0f);
    for (int i = 0; i < glyphs.length(); ++i)
    {
        SCOPED_TRACE (glyphs.substring (i, i + 1));
        juce::GlyphArrangement one;
        // Each sign is laid out alone, so that an empty outline is reported with the sign that
        // caused it and not hidden by its neighbours.
        one.addLineOfText (font, glyphs.substring (i, i + 1), 0.0f, 0.0f);
        juce::Path outline;
        one.createPath (outline);
        EXPECT_FALSE (outline.isEmpty());   // every sign has a picture
        g.setFont (font);
        // Cells are 38 pixels apart and 30 high: sign 17 is in column 1 of row 1, at x = 4 + 38 =
        // 42 and y = 30.
        g.drawText (glyphs.substring (i, i + 1), 4 + (i % 16) * 38, (i / 16) * 30, 36, 30, juce::Justification::centred);
    }
    // The outline check only proves that something is drawn; the stored picture also catches a
    // sign that shows the wrong shape.
    EXPECT_TRUE (UiTest::matchesGolden (img, "tab-font-glyphs"));
}

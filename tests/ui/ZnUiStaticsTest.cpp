/*
 * Compares static lookups and tables with literal values: skin names to numbers and rows, keys to
 * x positions and widths, and some fixed colours. No component is created or painted, so the tests
 * need no display and run in any order. The key checks tie two position tables to the ranges
 * derived from them, so a changed table entry shows up in both places.
 */
#include "ui/FXPointImages.h"
#include "ui/ZnKeyboardSkins.h"
#include "ui/ZnLookAndFeelV2.h"

#include <gtest/gtest.h>

TEST (ZnKeyboardSkins, SkinNamesMapToNumbers)
{
    // Case is ignored but a trailing space is not, and a name without a match gives skin 2.
    struct Case
    {
        const char* name;
        int skin;
    } cases[] = { { "Control Keys", 1 }, { "Seaboard Keys", 2 }, { "Dark Keys", 3 }, { "dArK kEyS", 3 },
                  { "", 2 }, { "Dark Keys ", 2 }, { "Glass Keys", 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (ZnKeyboardSkins::skinFromName (c.name), c.skin) << c.name;
    EXPECT_EQ (ZnKeyboardSkins::rowForSkin (3), 2);
    EXPECT_EQ (ZnKeyboardSkins::rowForSkin (2), 1);
    EXPECT_EQ (ZnKeyboardSkins::rowForSkin (1), 0);
    // Skin 0 shares row 0 with skin 1 instead of going to -1.
    EXPECT_EQ (ZnKeyboardSkins::rowForSkin (0), 0);
}

TEST (ZnKeyboardSkins, KeyPositions)
{
    // Key 60 has 35 white keys below it; at 20 px each that makes 700.
    for (int skin : { 0, 1, 2, 3 })
        EXPECT_EQ (ZnKeyboardSkins::keyLeftEdge (60, skin), 700) << skin;
    EXPECT_EQ (ZnKeyboardSkins::keyLeftEdge (61, 1), 711);
    EXPECT_EQ (ZnKeyboardSkins::keyLeftEdge (61, 3), 712);

    float start = 0, width = 0;
    ASSERT_TRUE (ZnKeyboardSkins::getKeyRange (61, 3, 33.0f, 0.7f, start, width));
    EXPECT_FLOAT_EQ (start, 712.0f);
    EXPECT_FLOAT_EQ (width, 10.0f);
    ASSERT_TRUE (ZnKeyboardSkins::getKeyRange (62, 3, 33.0f, 0.7f, start, width));
    EXPECT_FLOAT_EQ (width, 20.0f);
    // Here the black key's width is the white width times the ratio, 20 * 0.6 = 12. Skin 3 above
    // gives 10 and 20 whatever 33 and 0.7 would make.
    ASSERT_TRUE (ZnKeyboardSkins::getKeyRange (61, 1, 20.0f, 0.6f, start, width));
    EXPECT_FLOAT_EQ (width, 12.0f);
    ASSERT_TRUE (ZnKeyboardSkins::getKeyRange (64, 2, 18.0f, 0.6f, start, width));
    EXPECT_FLOAT_EQ (start, 740.0f);
    EXPECT_FLOAT_EQ (width, 18.0f);
    // Skin 2 has no range for a black key, so callers must check the result before using start and
    // width.
    EXPECT_FALSE (ZnKeyboardSkins::getKeyRange (61, 2, 18.0f, 0.6f, start, width));

    // white keys agree in both tables; every black key is one further right
    for (int pc = 0; pc < 12; ++pc)
    {
        const int d = ZnKeyboardSkins::keyPosBlackKeys_[(size_t) pc] - ZnKeyboardSkins::keyPosControlKeys_[(size_t) pc];
        EXPECT_EQ (d, ZnKeyboardSkins::isBlackKey (pc) ? 1 : 0) << pc;
    }
}

TEST (ZnUiStatics, ColoursOfTheLooksAndGraphs)
{
    EXPECT_EQ (ZnLookAndFeelWhite::textColour_, juce::Colour (0xff000000));
    EXPECT_EQ (ZnLookAndFeelWhite::titleColour_, juce::Colour (0xff3c3c3c));
    ASSERT_EQ (FXPointImages::pointColors_.size(), 9);
    EXPECT_EQ (FXPointImages::pointColors_[0], juce::Colour (0xff00b0ec));
    EXPECT_EQ (FXPointImages::pointColors_[8], juce::Colour (0xffec3c00));
}

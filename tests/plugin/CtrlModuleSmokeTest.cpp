/*
 * Pins the state before any key is played: position 0 and top fret 9 span notes 40 to 64.
 */
#include "CtrlModuleFixture.h"

TEST_F (CtrlModuleTest, ConstructionState)
{
    EXPECT_EQ (articulation(), 83);
    EXPECT_EQ (position(), 0);
    EXPECT_EQ (params.forcedString.load(), -1);
    EXPECT_EQ (module->windowLowNote, 40);
    EXPECT_EQ (module->windowTopFret, 9);
    EXPECT_EQ (module->windowHighNote, 64);
    EXPECT_EQ (module->lastNote.note, -1);
}

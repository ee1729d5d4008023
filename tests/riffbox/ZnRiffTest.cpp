/*
 * Checks the value behaviour of a riff: copies share no note lists, and the save state lives both
 * in a flag and in a trailing asterisk of the name, which setSaveState() and clear() must change
 * together.
 */
#include "riffbox/ZnRiff.h"

#include <gtest/gtest.h>

namespace
{
// The same note goes into a string list and the reserved list, so a copy that forgets either one
// differs from its source.
ZnRiff riffWithNotes()
{
    ZnRiff riff;
    riff.name = "Groove";
    ZnRiffNote n;
    n.begin = 1;
    n.end = 2;
    riff.stringNotes[1].push_back (n);
    riff.reservedNotes.push_back (n);
    return riff;
}
} // namespace

TEST (ZnRiff, CopyIsIndependentReservedListIncluded)
{
    const ZnRiff source = riffWithNotes();
    ZnRiff copy (source);
    EXPECT_EQ (copy, source);
    copy.stringNotes[1].front().fret = 9;
    copy.reservedNotes.front().velocity = 3;
    EXPECT_EQ (source.stringNotes[1].front().fret, 0);
    EXPECT_EQ (source.reservedNotes.front().velocity, 0);

    ZnRiff assigned;
    assigned = source;
    EXPECT_EQ (assigned, source);
    assigned = assigned;   // self-assignment leaves it unchanged
    EXPECT_EQ (assigned, source);
}

// Trailing marks are stripped first and one is added back if unsaved: "Riff**" becomes "Riff" when
// saved, and "Riff*" does not grow a second mark.
TEST (ZnRiff, SaveStateKeepsOneTrailingMark)
{
    struct Case { const char* name; bool saved; const char* expected; };
    for (auto c : { Case { "Riff**", true, "Riff" }, Case { "Riff*", false, "Riff*" }, Case { "Riff", false, "Riff*" },
                    Case { "Riff", true, "Riff" } })
    {
        ZnRiff riff;
        riff.name = c.name;
        riff.setSaveState (c.saved);
        EXPECT_EQ (riff.name, c.expected) << c.name;
        EXPECT_EQ (riff.saved, c.saved);
    }
}

TEST (ZnRiff, ClearReportsWhetherThereWasAnythingToRemove)
{
    ZnRiff empty;
    empty.name = "Empty*";
    empty.saved = false;
    EXPECT_FALSE (empty.clear());
    EXPECT_TRUE (empty.saved);
    EXPECT_EQ (empty.name, "Empty");

    // Clearing real notes counts as an edit, so the riff ends up unsaved.
    ZnRiff full = riffWithNotes();
    full.name = "Groove**";
    EXPECT_TRUE (full.clear());
    EXPECT_FALSE (full.saved);
    EXPECT_EQ (full.name, "Groove*");
    EXPECT_TRUE (full.hasNoNotes());
}

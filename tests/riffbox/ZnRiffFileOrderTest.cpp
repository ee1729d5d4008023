/*
 * Checks what ZnRiffFile makes of riff text whose notes are out of order or overlap, whose measure
 * count is out of range, or which is no riff at all. Each test builds text, loads it and compares
 * the resulting riff.
 */
#include "riffbox/ZnRiffFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** A riff file's text with the given notes on string ID 1 (list 3), each
    "begin-end" (1-based, as the file writes them), and the given measures. */
juce::String riffText (const std::vector<std::pair<int, int>>& notes, int measures = 2)
{
    juce::String s = "<?xml version=\"1.0\"?>\n<Riff Measures=\"" + juce::String (measures) + "\" Time-Signature=\"4/4\"><String ID=\"1\">";
    for (const auto& [b, e] : notes)
        s << "<Note FX=\"0\" Velocity=\"100\" Begin=\"" << b << "\" End=\"" << e << "\" Fret=\"3\"/>";
    return s + "</String></Riff>";
}

// Writes the 0-based spans with a space after each one, which is why the expected strings end in a
// space.
std::string spansOf (const ZnRiff& riff)
{
    std::string out;
    for (const auto& n : riff.stringNotes[3])
        out += std::to_string (n.begin) + "-" + std::to_string (n.end) + " ";
    return out;
}
} // namespace

TEST (ZnRiffFileOrder, NotesFromAFileComeOrderedWithoutOverlaps)
{
    struct Case { const char* what; std::vector<std::pair<int, int>> notes; const char* expected; };
    // Notes are sorted by begin, then each is cut to end one step before the next: 1-8 and 5-6
    // load as 0-7 and 4-5, and the first becomes 0-3. Of two notes with the same begin, the first
    // in the file stays, so 3-9 is dropped.
    for (const auto& c : std::vector<Case> {
             { "ordered", { { 1, 2 }, { 5, 6 } }, "0-1 4-5 " },
             { "unsorted", { { 9, 9 }, { 1, 2 }, { 5, 6 } }, "0-1 4-5 8-8 " },
             { "overlapping", { { 1, 8 }, { 5, 6 } }, "0-3 4-5 " },
             { "same begin, first stays", { { 3, 4 }, { 3, 9 }, { 12, 12 } }, "2-3 11-11 " },
             { "unsorted and overlapping", { { 7, 10 }, { 1, 20 } }, "0-5 6-9 " },
         })
    {
        SCOPED_TRACE (c.what);
        ZnRiff riff;
        ASSERT_TRUE (ZnRiffFile::loadRiffFromText (riffText (c.notes), riff));
        EXPECT_EQ (spansOf (riff), c.expected);
    }
}

TEST (ZnRiffFileOrder, OverLongRiffsLoadClampedTo64Measures)
{
    // The count is held within 1 to 64 rather than the file being refused, so a file with 0
    // measures loads with 1.
    for (const auto& [measures, expected] : { std::pair { 200, 64 }, std::pair { 65, 64 }, std::pair { 0, 1 }, std::pair { 64, 64 } })
    {
        ZnRiff riff;
        ASSERT_TRUE (ZnRiffFile::loadRiffFromText (riffText ({ { 1, 2 } }, measures), riff));
        EXPECT_EQ (riff.measures, expected) << measures;
    }
}

TEST (ZnRiffFileOrder, UnreadableTextLeavesTheRiffAlone)
{
    // Name and tempo are set away from their defaults, so a reset would show as well as a partial
    // load.
    ZnRiff riff;
    riff.name = "Mine";
    riff.tempo = 77;
    const auto before = riff;
    for (const auto* text : { "", "<Riff", "<?xml version=\"1.0\"?>\n<Preset/>", "not xml at all" })
    {
        EXPECT_FALSE (ZnRiffFile::loadRiffFromText (text, riff)) << text;
        EXPECT_TRUE (riff == before) << text;
    }
}

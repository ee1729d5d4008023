// The sample editor's table on a generated instrument: which samples become
// rows, the cells they show, the filters, stable sorting and the layout.
#include "SampleEditorFixture.h"

#include <set>

using namespace sample_editor_test;

namespace
{
// The helpers leave the row model settled: choose notifies synchronously and clickHeader pumps
// messages until the new sort has arrived, so a test can read rows() right after either.
struct SampleEditorTable : SampleEditorTest
{
    // Picks the first item whose text matches exactly. The notification is synchronous so that the
    // box's listeners have run on return; with a queued one the checks that follow could see the
    // old rows. A missing text is a non-fatal failure and leaves the box alone, so the test goes
    // on with the former filter.
    void choose (ZnSimpleComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.setSelectedItemIndex (i, juce::sendNotificationSync);
        ADD_FAILURE() << "no item " << text;
    }

    // One entry per row: comparing multisets checks how many rows each group contributes and
    // ignores their order, where a plain set would hide a missing layer or cycle.
    std::multiset<int> groupsShown()
    {
        std::multiset<int> groups;
        for (const auto& row : rows())
            groups.insert (row.sample->info.groupId);
        return groups;
    }

    /** What a click on the header of column id does: forwards on a new
        column, reversed on the sorted one. */
    void clickHeader (int id)
    {
        auto& header = table().getHeader();
        // Worked out before the header changes: the sorted column turns round, and another column
        // starts forwards.
        const bool forwards = header.getSortColumnId() == id ? ! header.isSortedForwards() : true;
        header.setSortColumnId (id, forwards);   // tells the table asynchronously
        // The header already holds the new state here, so the wait watches the model's own fields
        // instead.
        EXPECT_TRUE (UiTest::pumpUntil ([this, id, forwards]
                                        { return sampleEditor().rows.sortColumn == id && sampleEditor().rows.forwards == forwards; }));
    }
};
} // namespace

// The functions take only a group and a root note, so this needs neither an editor nor a loaded
// instrument.
TEST (SampleEditorRows, StringAndFretByGroupAndRootNote)
{
    struct Case { int group, root, articulation, string, fret; };
    // A sustain fret is the root minus the open string's note: group 79 is open at 40, so root 45
    // gives 5. A harmonic fret depends on the interval above the open string: on group 24, also
    // string 4, root 52 is 12 above and gives 12, 59 is 19 above and gives 7, 64 is 24 above and
    // gives 5. Root 60, 20 above, has no fret and gives -1. Groups 20, 75 and 81 lie just outside
    // the listed ranges.
    const Case cases[] {
        { 79, 45, 0, 4, 5 },   { 79, 40, 0, 4, 0 },   { 76, 59, 0, 1, 4 },   { 78, 67, 0, 3, 22 },
        { 80, 36, 0, 5, 1 },   { 80, 35, 0, 5, 0 },
        { 24, 52, 1, 4, 12 },  { 24, 59, 1, 4, 7 },   { 24, 60, 1, 4, -1 },  { 24, 64, 1, 4, 5 },
        { 24, 68, 1, 4, 9 },   { 24, 71, 1, 4, 3 },   { 21, 67, 1, 1, 12 },  { 23, 69, 1, 3, 5 },
        { 22, 61, 1, 2, -1 },  { 22, 50, 1, 2, -1 },
        { 28, 40, -1, -1, -1 }, { 75, 40, -1, -1, -1 }, { 20, 52, -1, -1, -1 }, { 81, 40, -1, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.group) + "/" + juce::String (c.root));
        EXPECT_EQ (ZnSampleRows::articulationIndex (c.group), c.articulation);
        EXPECT_EQ (ZnSampleRows::stringNumber (c.group), c.string);
        EXPECT_EQ (ZnSampleRows::fret (c.group, c.root), c.fret);
        EXPECT_EQ (ZnSampleRows::isListedGroup (c.group), c.articulation >= 0);
    }
}

TEST_F (SampleEditorTable, RowsAreTheListedGroupsOfTheBarsListInItsOrder)
{
    openWindow();
    const auto& list = sampleEditor().tuningBar->sampleList;
    ASSERT_FALSE (list.empty());
    // Counts the listed samples met so far, which is the row the next one must occupy. Unlisted
    // samples advance i but not next.
    size_t next = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (ZnSampleRows::isListedGroup (list[i]->info.groupId))
        {
            ASSERT_LT (next, rows().size());
            // A row remembers its index in the bar's unfiltered list, not its place in the table.
            EXPECT_EQ (rows()[next].position, (int) i);
            EXPECT_EQ (rows()[next].sample, list[i]);
            ++next;
        }
    // The loop alone would not notice surplus rows at the end.
    EXPECT_EQ (next, rows().size());
    // Groups 80 down to 76 give 4 + 20 + 20 + 16 + 12 = 72 rows, and groups 24 down to 21 give 4 +
    // 3 + 2 + 1 = 10.
    EXPECT_EQ (rows().size(), 82u) << "5 sustain groups and 4 harmonic groups of the generated instrument";
    EXPECT_EQ (groupsShown().count (80), 4u);
    EXPECT_EQ (groupsShown().count (24), 4u);
    EXPECT_EQ (groupsShown().count (28), 0u) << "palm mutes are not tuning-enabled";

    auto& articulations = *sampleEditor().articulationFilter;
    ASSERT_EQ (articulations.getNumItems(), 3);
    EXPECT_EQ (articulations.getItemText (0), "All");
    EXPECT_EQ (articulations.getItemText (1), "Sustain");
    EXPECT_EQ (articulations.getItemText (2), "Harmonic");
    // "All" and one item for each note from 35 to 79, so item i names note 34 + i.
    EXPECT_EQ (sampleEditor().pitchFilter->getNumItems(), 46);
    EXPECT_EQ (sampleEditor().pitchFilter->getItemText (1), "B0(35)");
    EXPECT_EQ (sampleEditor().pitchFilter->getItemText (45), "G4(79)");
}

TEST_F (SampleEditorTable, CellsShowArticulationPitchStringFretLayerAndCycle)
{
    openWindow();
    struct Case { int group, root, layer, cycle; const char* texts[6]; };
    // Layers and cycles count from 0 in the sample but from 1 in the cell, and a harmonic without
    // a fret shows "-1".
    const Case cases[] {
        { 79, 45, 0, 0, { "Sustain", "A1(45)", "4", "5", "1", "1" } },
        { 79, 45, 1, 1, { "Sustain", "A1(45)", "4", "5", "2", "2" } },
        { 80, 35, 0, 1, { "Sustain", "B0(35)", "5", "0", "1", "2" } },
        { 76, 60, 1, 0, { "Sustain", "C3(60)", "1", "5", "2", "1" } },
        { 24, 59, 0, 0, { "Harmonic", "B2(59)", "4", "7", "1", "1" } },
        { 24, 60, 0, 0, { "Harmonic", "C3(60)", "4", "-1", "1", "1" } },
        { 21, 67, 0, 0, { "Harmonic", "G3(67)", "1", "12", "1", "1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.group) + "/" + juce::String (c.root));
        const int row = rowOf (c.group, c.root, c.layer, c.cycle);
        // rowOf gives -1 for a missing sample, which sampleAt would turn into a huge index.
        ASSERT_GE (row, 0);
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ (ZnSampleRows::cellText (*sampleAt (row), column), c.texts[column - 1]) << "column " << column;
    }
}

TEST_F (SampleEditorTable, FiltersAndTheirCombinations)
{
    openWindow();
    auto& e = sampleEditor();
    struct Case { const char* string; const char* articulation; const char* pitch; std::multiset<int> groups; };
    const auto repeat = [] (std::initializer_list<std::pair<int, int>> counts)
    {
        std::multiset<int> groups;
        for (const auto& [group, n] : counts)
            for (int i = 0; i < n; ++i)
                groups.insert (group);
        return groups;
    };
    // The three filters must all match: B0(35) exists only on string 5, so with string 4 nothing
    // is left. String 1 sustain has 12 rows, from roots 59, 60 and 67 in two layers and two cycles
    // each.
    const Case cases[] {
        { "1", "All", "All", repeat ({ { 76, 12 }, { 21, 1 } }) },
        { "4", "Sustain", "All", repeat ({ { 79, 20 } }) },
        { "4", "Harmonic", "All", repeat ({ { 24, 4 } }) },
        { "All", "Harmonic", "E2(52)", repeat ({ { 24, 1 } }) },
        { "All", "All", "B0(35)", repeat ({ { 80, 4 } }) },
        { "4", "All", "B0(35)", {} },
        { "All", "All", "G3(67)", repeat ({ { 78, 4 }, { 77, 4 }, { 76, 4 }, { 24, 1 }, { 23, 1 }, { 22, 1 }, { 21, 1 } }) },
        { "2", "Harmonic", "G3(67)", repeat ({ { 22, 1 } }) },
        { "All", "All", "All", repeat ({ { 80, 4 }, { 79, 20 }, { 78, 20 }, { 77, 16 }, { 76, 12 },
                                         { 24, 4 }, { 23, 3 }, { 22, 2 }, { 21, 1 } }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.string) + " / " + c.articulation + " / " + c.pitch);
        // Gives the refilter a selection to clear.
        table().selectRow (0);
        choose (*e.stringFilter, c.string);
        choose (*e.articulationFilter, c.articulation);
        choose (*e.pitchFilter, c.pitch);
        EXPECT_EQ (groupsShown(), c.groups);
        EXPECT_EQ (table().getNumSelectedRows(), 0) << "a refilter deselects";
        EXPECT_EQ (table().getNumRows(), (int) c.groups.size());
    }
}

TEST_F (SampleEditorTable, FilterTextsWithoutANumberMatchNothing)
{
    openWindow();
    auto& rowsModel = sampleEditor().rows;
    // Written to the model directly, because the combo boxes offer no such text; filterList then
    // has to be called by hand.
    rowsModel.stringFilter = "x";
    sampleEditor().filterList();
    EXPECT_TRUE (rows().empty());
    // Put back first, or the table would stay empty whatever the pitch filter did.
    rowsModel.stringFilter = "All";
    rowsModel.pitchFilter = "C#";
    sampleEditor().filterList();
    EXPECT_TRUE (rows().empty());
    // The lower-case spelling also lets every row through.
    rowsModel.pitchFilter = "all";
    sampleEditor().filterList();
    EXPECT_EQ (rows().size(), 82u);
}

TEST_F (SampleEditorTable, HeaderClicksSortStablyAndASecondClickReverses)
{
    openWindow();
    auto& e = sampleEditor();

    // Pitch, then String: equal strings keep the pitch order.
    clickHeader (ZnSampleRows::pitchColumn);
    EXPECT_EQ (e.rows.sortColumn, ZnSampleRows::pitchColumn);
    EXPECT_TRUE (e.rows.forwards);
    clickHeader (ZnSampleRows::stringColumn);
    for (size_t r = 1; r < rows().size(); ++r)
    {
        const auto& a = rows()[r - 1].sample->info;
        const auto& b = rows()[r].sample->info;
        const int sa = ZnSampleRows::stringNumber (a.groupId), sb = ZnSampleRows::stringNumber (b.groupId);
        ASSERT_LE (sa, sb) << "row " << r;
        if (sa == sb)
        {
            ASSERT_LE (a.rootNote, b.rootNote) << "row " << r << ": the earlier pitch order is kept";
            // With string and pitch both equal, the order of the bar's list must still show
            // through two sorts.
            if (a.rootNote == b.rootNote)
                ASSERT_LT (rows()[r - 1].position, rows()[r].position) << "row " << r;
        }
    }

    clickHeader (ZnSampleRows::stringColumn);
    EXPECT_FALSE (e.rows.forwards);
    for (size_t r = 1; r < rows().size(); ++r)
    {
        const auto& a = rows()[r - 1].sample->info;
        const auto& b = rows()[r].sample->info;
        const int sa = ZnSampleRows::stringNumber (a.groupId), sb = ZnSampleRows::stringNumber (b.groupId);
        ASSERT_GE (sa, sb) << "row " << r;
        // Turning the finished list round would make the pitches fall within a string; they still
        // have to rise, so only the key comparison is reversed.
        if (sa == sb)
            ASSERT_LE (a.rootNote, b.rootNote) << "row " << r << ": equal keys keep their order backwards too";
    }

    // Articulation sorts by the group's name, not by the word shown.
    clickHeader (ZnSampleRows::articulationColumn);
    ASSERT_TRUE (e.rows.forwards);
    for (size_t r = 1; r < rows().size(); ++r)
        ASSERT_LE (rows()[r - 1].sample->info.groupName, rows()[r].sample->info.groupName);
    // The cells of all harmonic rows read "Harmonic", so only the group names can put "Harmonic A"
    // first.
    EXPECT_EQ (rows().front().sample->info.groupName, "Harmonic A");
    EXPECT_EQ (rows().back().sample->info.groupName, "Sustain Low");

    // The sort survives a refilter.
    choose (*e.stringFilter, "4");
    EXPECT_EQ (e.rows.sortColumn, ZnSampleRows::articulationColumn);
    // String 4 holds both harmonic and sustain groups, and the harmonic name sorts first.
    EXPECT_EQ (rows().front().sample->info.groupName, "Harmonic E");
}

TEST_F (SampleEditorTable, LayoutAndColumnWidthsAtTheInitialSize)
{
    auto& window = openWindow();
    auto& e = sampleEditor();
    EXPECT_EQ (window.getContentComponent(), &e);
    EXPECT_EQ (e.getWidth(), 916);
    EXPECT_EQ (e.getHeight(), 792);
    EXPECT_EQ (e.table->getBounds(), juce::Rectangle<int> (11, 60, 894, 672));
    EXPECT_EQ (e.tuningBar->getBounds(), juce::Rectangle<int> (313, 22, 290, 27));
    EXPECT_EQ (e.kindIcon->getBounds(), juce::Rectangle<int> (22, 21, 27, 27));
    EXPECT_EQ (e.selectAllButton->getBounds(), juce::Rectangle<int> (77, 22, 26, 26));
    EXPECT_EQ (e.deselectAllButton->getBounds(), juce::Rectangle<int> (107, 22, 26, 26));
    // Indexed by column id minus 1. The widths add up to 874 of the table's 894 pixels.
    const int widths[8] { 162, 111, 95, 90, 104, 94, 102, 116 };
    auto& header = e.table->getHeader();
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ (header.getColumnWidth (id), widths[id - 1]) << "column " << id;
    // 743, which is 11 pixels below the table's bottom edge at 60 + 672 = 732.
    EXPECT_EQ (e.stringFilter->getY(), 792 - 49);
    EXPECT_LT (e.stringFilter->getRight(), e.articulationFilter->getX());
    EXPECT_LT (e.articulationFilter->getRight(), e.pitchFilter->getX());
}

TEST_F (SampleEditorTable, SelectAllAndDeselectAllButtons)
{
    openWindow();
    auto& e = sampleEditor();
    clickChild (e, *e.selectAllButton);
    EXPECT_EQ (table().getNumSelectedRows(), (int) rows().size());
    EXPECT_TRUE (table().isRowSelected ((int) rows().size() - 1));
    // Holds only while the rows are taller than the viewport, as the 82 unfiltered ones are.
    EXPECT_GT (table().getViewport()->getViewPositionY(), 0) << "scrolled toward the last row";
    clickChild (e, *e.deselectAllButton);
    EXPECT_EQ (table().getNumSelectedRows(), 0);

    // With one row only that row is selected; with none nothing happens.
    choose (*e.articulationFilter, "Harmonic");
    // Leaves the single harmonic of group 21, whose root is 67; the B0(35) filter below then
    // removes that one too.
    choose (*e.stringFilter, "1");
    ASSERT_EQ (rows().size(), 1u);
    clickChild (e, *e.selectAllButton);
    EXPECT_EQ (table().getNumSelectedRows(), 1);
    choose (*e.pitchFilter, "B0(35)");
    ASSERT_TRUE (rows().empty());
    clickChild (e, *e.selectAllButton);
    EXPECT_EQ (table().getNumSelectedRows(), 0);
}

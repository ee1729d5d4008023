// The white dialogs' table and its rows: Return, colours, custom cells,
// selection on press or release, dragging and "open" on double click.
#include "WidgetTestSupport.h"

#include "ui/TableRowComp.h"
#include "ui/ZnTableListBoxV1.h"

#include <vector>

namespace
{
/** A two-column model that records what the rows ask of it. Column 2 can
    be a custom cell component. */
struct RecordingModel : ZnTableListBoxModel
{
    // The count comes from a field, so a test can shrink the table under a live row, as the custom
    // cell test does by setting it to 2.
    int getNumRows() override { return rows; }
    void paintCell (juce::Graphics&, int row, int columnId, int, int, bool) override
    {
        painted.push_back ({ row, columnId });
    }
    // Row and cell calls go into one list, so a test can check their order as well as their
    // presence.
    void onRowDoubleClicked (int row) override { calls.add ("open " + juce::String (row)); }
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override
    {
        calls.add ("click " + juce::String (row) + ":" + juce::String (columnId));
    }
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override
    {
        calls.add ("double " + juce::String (row) + ":" + juce::String (columnId));
    }
    juce::var getDragSourceDescription (const juce::SparseSet<int>& dragged) override
    {
        // The rows are stored before the answer is chosen, so the size already counts this
        // request. With emptyDescriptions at 1, the first request sees 1 <= 1 and gets an empty
        // string, the second sees 2 and gets "rows".
        draggedRows.push_back (dragged);
        return (int) draggedRows.size() <= emptyDescriptions ? juce::var (juce::String()) : juce::var ("rows");
    }
    juce::Component* refreshComponentForCell (int row, int columnId, bool, juce::Component* existing) override
    {
        if (! customCells || columnId != 2)
        {
            // The component handed in belongs to this method once it is not given back, so it is
            // deleted here. Deleting null does nothing.
            delete existing;
            return nullptr;
        }
        // The cast relies on labels being the sole cell components this model makes. A reused
        // label gets its text set again, because it may have served another row.
        auto* label = existing != nullptr ? static_cast<juce::Label*> (existing) : new juce::Label();
        label->setText (juce::String (row), juce::dontSendNotification);
        return label;
    }

    int rows = 6;
    bool customCells = false;
    // Number of drag requests, counted from the start of draggedRows, that are answered with an
    // empty description.
    int emptyDescriptions = 0;
    juce::StringArray calls;
    std::vector<std::pair<int, int>> painted;
    std::vector<juce::SparseSet<int>> draggedRows;
};

/** A table of the model with columns 1 (100 px) and 2 (120 px), laid out. */
struct TableFixture
{
    explicit TableFixture (bool customCells = false)
    {
        // Set before updateContent(), so that the first refresh of the rows already asks for the
        // right kind of cell.
        model.customCells = customCells;
        table.getHeader().addColumn ("One", 1, 100);
        table.getHeader().addColumn ("Two", 2, 120);
        // Six rows of 26 px take 156 of the 208 px, so they fit without scrolling. The columns end
        // at x 220, which leaves 80 px on the right where no cell lies.
        table.setSize (300, 26 * 8);
        table.setVisible (true);   // an invisible list does not refresh its rows
        table.updateContent();
    }

    // Throws when the row has no component, so the test fails with a message instead of using a
    // null pointer.
    TableRowComp& row (int r)
    {
        auto* comp = dynamic_cast<TableRowComp*> (table.getComponentForRowNumber (r));
        if (comp == nullptr)
            throw std::runtime_error ("no row component");
        return *comp;
    }

    // Declared before the table, which keeps a pointer to it: the model is built first and
    // destroyed last.
    RecordingModel model;
    ZnTableListBoxV1 table { "table", &model };
};

// With dragged set, the press point lies 20 px to the left of x and the event is flagged as moved;
// without it, both points are the same. For x 50 the press is at 30 or at 50.
juce::MouseEvent rowEvent (juce::Component& c, float x, bool dragged, juce::ModifierKeys mods = WidgetTest::left)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 5.0f }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             { dragged ? x - 20.0f : x, 5.0f }, now, 1, dragged);
}
} // namespace

TEST (TableRowComp, BackgroundColours)
{
    struct Case { int row; bool selected, over; juce::uint32 argb; };
    // Even and odd rows differ only while unselected: rows 0 and 1 share one selected colour.
    // Hovering has its own colour, and a third one when the row is selected too.
    const Case cases[] = {
        { 0, false, false, 0xffffffff }, { 1, false, false, 0xfffafafa }, { 7, false, false, 0xfffafafa },
        { 1, false, true, 0xffd0f0fa },  { 0, true, false, 0xffa2e2f6 },  { 1, true, false, 0xffa2e2f6 },
        { 2, true, true, 0xff66d0f4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TableRowComp::backgroundColour (c.row, c.selected, c.over).getARGB(), c.argb)
            << c.row << " " << c.selected << " " << c.over;
}

TEST (TableRowComp, PaintsZebraRowsWithASeparatorAndModelCells)
{
    TableFixture f;
    // Makes row 2 the selected case of the loop; rows 0 and 1 keep their zebra colours.
    f.table.selectRow (2);
    struct Case { int row; juce::uint32 argb; };
    for (const auto c : { Case { 0, 0xffffffff }, Case { 1, 0xfffafafa }, Case { 2, 0xffa2e2f6 } })
    {
        auto& row = f.row (c.row);
        EXPECT_EQ (row.getHeight(), 26);
        // Drops cells recorded by earlier painting, so that the comparison below sees this one
        // render.
        f.model.painted.clear();
        const auto image = UiTest::render (row);
        // x 250 is past the last column's edge at 220, so the pixel shows the row's own
        // background.
        EXPECT_EQ (image.getPixelAt (250, 10).getARGB(), c.argb) << c.row;
        EXPECT_EQ (image.getPixelAt (250, 25).getAlpha(), 0) << "the bottom pixel row stays unpainted";
        const std::vector<std::pair<int, int>> cells { { c.row, 1 }, { c.row, 2 } };
        EXPECT_EQ (f.model.painted, cells);
    }
}

TEST (TableRowComp, CustomCellsTakeTheirColumnsAndFollowChanges)
{
    TableFixture f (true);
    auto& row = f.row (3);
    // There is one slot per visible column, in display order. A slot is null where the model
    // returned no component, as for column 1.
    ASSERT_EQ (row.columnComponents.size(), 2);
    EXPECT_EQ (row.columnComponents[0], nullptr);
    auto* cell = dynamic_cast<juce::Label*> (row.columnComponents[1]);
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getText(), "3");
    // The cell starts where column 1 ends, at 100, and takes the full row height.
    EXPECT_EQ (cell->getBounds(), juce::Rectangle<int> (100, 0, 120, 26));
    EXPECT_EQ ((int) cell->getProperties()[TableRowComp::columnIdProperty], 2);

    f.model.painted.clear();
    UiTest::render (row);
    const std::vector<std::pair<int, int>> onlyFirst { { 3, 1 } };
    EXPECT_EQ (f.model.painted, onlyFirst) << "a column with a cell component is not painted by the model";

    f.table.getHeader().setColumnWidth (1, 60);
    UiTest::pumpMessages (30);   // the header reports column changes asynchronously
    // The same pointer is read again: a width change moves the existing component and must not
    // replace it.
    EXPECT_EQ (cell->getBounds(), juce::Rectangle<int> (60, 0, 120, 26));

    // Column 2 moves to the front: its cell is rebuilt in slot 0, slot 1 is emptied.
    f.table.getHeader().moveColumn (2, 0);
    // From here the cells are read through the row, because the move rebuilds them and the old
    // pointer may be dangling.
    UiTest::pumpMessages (30);
    ASSERT_EQ (row.columnComponents.size(), 2);
    ASSERT_NE (row.columnComponents[0], nullptr);
    EXPECT_EQ (row.columnComponents[0]->getBounds().getX(), 0);
    EXPECT_EQ (row.columnComponents[1], nullptr);

    f.table.getHeader().setColumnVisible (1, false);
    UiTest::pumpMessages (30);
    EXPECT_EQ (row.columnComponents.size(), 1);

    // The table is not told about the new count. The direct update with row 3 must notice by
    // itself that 3 is outside 0 to 1.
    f.model.rows = 2;   // the row is past the end: its cells go
    row.update (3, false);
    EXPECT_EQ (row.columnComponents.size(), 0);
}

TEST (TableRowComp, DoubleClickOpensTheRowBeforeAnyCell)
{
    TableFixture f;
    struct Case { float x; juce::StringArray calls; };
    // Column 1 covers x 0 to 99 and column 2 covers 100 to 219, so 50, 150 and 250 hit the first,
    // the second and none.
    const Case cases[] = {
        { 50.0f, { "open 1", "double 1:1" } },
        { 150.0f, { "open 1", "double 1:2" } },
        { 250.0f, { "open 1" } },   // outside every column
    };
    for (const auto& c : cases)
    {
        f.model.calls.clear();
        f.row (1).mouseDoubleClick (rowEvent (f.row (1), c.x, false));
        EXPECT_EQ (f.model.calls, c.calls) << c.x;
    }
}

TEST (TableRowComp, SelectionOnPressOrRelease)
{
    TableFixture f;
    auto& row = f.row (1);

    // An unselected row is selected on press, with the cell click.
    row.mouseDown (rowEvent (row, 50.0f, false));
    EXPECT_EQ (f.table.getSelectedRow(), 1);
    EXPECT_EQ (f.model.calls, juce::StringArray ("click 1:1"));

    // A selected row waits for the release, and a drag cancels it.
    struct Case { bool dragged; juce::StringArray calls; };
    // Row 1 is still selected from the press above and stays so after the first case, so both
    // cases start from a selected row.
    for (const auto& c : { Case { false, { "click 1:2" } }, Case { true, {} } })
    {
        f.model.calls.clear();
        row.mouseDown (rowEvent (row, 150.0f, false));
        EXPECT_TRUE (row.selectRowOnMouseUp);
        EXPECT_TRUE (f.model.calls.isEmpty());
        row.mouseUp (rowEvent (row, 150.0f, c.dragged));
        EXPECT_EQ (f.model.calls, c.calls) << c.dragged;
    }

    // A disabled table ignores presses.
    f.table.setEnabled (false);
    f.model.calls.clear();
    // Row 2 is unselected, so an enabled table would select it on this press. The selection
    // staying on row 1 shows that the press was dropped.
    f.row (2).mouseDown (rowEvent (f.row (2), 50.0f, false));
    EXPECT_EQ (f.table.getSelectedRow(), 1);
    EXPECT_TRUE (f.model.calls.isEmpty());
}

TEST (TableRowComp, DragStartsOnlyWithADescription)
{
    TableFixture f;
    f.model.emptyDescriptions = 1;
    auto& row = f.row (3);
    // The press selects row 3, which is why the drag requests below contain it.
    row.mouseDown (rowEvent (row, 50.0f, false));
    row.mouseDrag (rowEvent (row, 50.0f, false));
    EXPECT_TRUE (f.model.draggedRows.empty()) << "no movement yet";

    row.mouseDrag (rowEvent (row, 50.0f, true));
    EXPECT_FALSE (row.isDragging) << "an empty description starts no drag";
    row.mouseDrag (rowEvent (row, 50.0f, true));
    EXPECT_TRUE (row.isDragging) << "a later drag of the same gesture still asks";
    ASSERT_EQ (f.model.draggedRows.size(), 2u);
    EXPECT_TRUE (f.model.draggedRows[1].contains (3));
    row.mouseDrag (rowEvent (row, 50.0f, true));
    EXPECT_EQ (f.model.draggedRows.size(), 2u) << "asked once per drag";

    // Dragging an unselected row drags it alone.
    f.model.draggedRows.clear();
    // Row 3 is still selected, yet only row 4 may be in the set. The description is empty again,
    // since the list was cleared, but the rows are recorded all the same.
    auto& other = f.row (4);
    other.mouseDrag (rowEvent (other, 50.0f, true));
    ASSERT_EQ (f.model.draggedRows.size(), 1u);
    EXPECT_EQ (f.model.draggedRows[0].size(), 1);
    EXPECT_TRUE (f.model.draggedRows[0].contains (4));
}

TEST (ZnTableListBoxV1, ReturnOpensExactlyOneSelectedRow)
{
    TableFixture f;
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    struct Case { juce::SparseSet<int> selected; bool consumed; };
    juce::SparseSet<int> none, one, two;
    // The end of a range is exclusive: { 4, 5 } is row 4 alone, and { 1, 3 } is rows 1 and 2.
    one.addRange ({ 4, 5 });
    two.addRange ({ 1, 3 });
    for (const auto& c : { Case { none, false }, Case { two, false }, Case { one, true } })
    {
        f.model.calls.clear();
        f.table.setSelectedRows (c.selected, juce::dontSendNotification);
        EXPECT_EQ (f.table.keyPressed (returnKey, &f.table), c.consumed) << c.selected.size();
        EXPECT_EQ (f.model.calls, c.consumed ? juce::StringArray ("open 4") : juce::StringArray());
    }
    f.model.calls.clear();
    // Row 4 is still selected from the last case, so it is the key and not the selection that
    // keeps the row from opening.
    EXPECT_FALSE (f.table.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &f.table));
    EXPECT_TRUE (f.model.calls.isEmpty());
}

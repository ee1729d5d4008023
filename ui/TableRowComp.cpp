/*
 * Draws one table row and handles its mouse input, leaving the cell contents to the table's model.
 * update assigns the row and keeps one slot per visible column; resized places the components in
 * those slots, and paint lets the model draw the columns whose slot is null. A press selects an
 * unselected row at once, but on a selected row the selection waits for the release, so that a
 * drag can carry all selected rows.
 */
#include "ui/TableRowComp.h"

#include "ui/ZnTableListBoxV1.h"

TableRowComp::TableRowComp (ZnTableListBoxV1& ownerTable) : owner (ownerTable)
{
}

TableRowComp::~TableRowComp() = default;

void TableRowComp::update (int newRow, bool isNowSelected)
{
    // Only the repaint depends on a change. The cell components below are refreshed on each call,
    // because the model's data may differ for the same row.
    if (newRow != row || isNowSelected != isSelected)
    {
        row = newRow;
        isSelected = isNowSelected;
        repaint();
    }

    auto* model = owner.getModel();
    if (model == nullptr || row < 0 || row >= model->getNumRows())
    {
        // A row outside the model's range keeps no components; clearing the array deletes them.
        columnComponents.clear();
        return;
    }

    auto& header = owner.getHeader();
    const int numColumns = header.getNumColumns (true);
    // Null padding keeps slot i matched to visible column i, which paint and resizeCustomComp rely
    // on.
    while (columnComponents.size() < numColumns)
        columnComponents.add (nullptr);

    for (int i = 0; i < numColumns; ++i)
    {
        const int columnId = header.getColumnIdOfIndex (i, true);
        auto* existing = columnComponents[i];
        // After columns are moved or hidden, a slot may hold a component made for another column.
        // It is deleted here so that the model is never offered the wrong one for reuse.
        if (existing != nullptr && (int) existing->getProperties()[columnIdProperty] != columnId)
        {
            columnComponents.set (i, nullptr, true);
            existing = nullptr;
        }
        // The model deletes existing itself when it returns another component.
        auto* cell = model->refreshComponentForCell (row, columnId, isSelected, existing);
        // The old pointer must not be deleted here: it is either the component just returned or
        // one the model has already deleted.
        columnComponents.set (i, cell, false);
        if (cell != nullptr)
        {
            cell->getProperties().set (columnIdProperty, columnId);
            addAndMakeVisible (cell);
            resizeCustomComp (i);
        }
    }
    while (columnComponents.size() > numColumns)
        columnComponents.remove (columnComponents.size() - 1, true);
}

juce::Colour TableRowComp::backgroundColour (int rowNumber, bool selected, bool mouseOver) noexcept
{
    // Hover is tested first, so it wins over the plain selected colour. Otherwise parity decides:
    // row 3 gives 3 & 1 = 1, the odd colour, and row 0 the even one.
    if (mouseOver)
        return juce::Colour (selected ? hoverSelectedColour : hoverColour);
    if (selected)
        return juce::Colour (selectedColour);
    return juce::Colour ((rowNumber & 1) != 0 ? oddRowColour : evenRowColour);
}

void TableRowComp::paint (juce::Graphics& g)
{
    auto* model = owner.getModel();
    if (model == nullptr)
        return;

    // Passing false leaves child components out, so the pointer over a custom cell does not count
    // as hovering over the row.
    g.setColour (backgroundColour (row, isSelected, isMouseOver (false)));
    g.fillRect (0, 0, getWidth(), getHeight() - 1);   // the bottom row of pixels separates rows
    model->paintRowBackground (g, row, getWidth(), getHeight(), isSelected);

    auto& header = owner.getHeader();
    const auto clip = g.getClipBounds();
    const int numColumns = header.getNumColumns (true);
    for (int i = 0; i < numColumns; ++i)
    {
        if (i < columnComponents.size() && columnComponents[i] != nullptr)
            continue;
        const auto cell = header.getColumnPosition (i).withHeight (getHeight());
        // Columns run from left to right, so the first one past the clip ends the loop. With a
        // clip from 100 to 200, a column at 200 stops it, while one ending at 100 is merely
        // skipped.
        if (cell.getX() >= clip.getRight())
            break;
        if (cell.getRight() <= clip.getX())
            continue;
        // Each cell gets its own clip and origin, so the model paints from x = 0 and cannot spill
        // into a neighbour; both are restored before the next column.
        juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (cell))
        {
            g.setOrigin (cell.getX(), 0);
            model->paintCell (g, row, header.getColumnIdOfIndex (i, true), cell.getWidth(), cell.getHeight(), isSelected);
        }
    }
}

void TableRowComp::resized()
{
    for (int i = columnComponents.size(); --i >= 0;)
        resizeCustomComp (i);
}

void TableRowComp::resizeCustomComp (int index)
{
    if (auto* cell = columnComponents[index])
        cell->setBounds (owner.getHeader().getColumnPosition (index).withY (0).withHeight (juce::jmax (0, getHeight())));
}

void TableRowComp::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void TableRowComp::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void TableRowComp::mouseDown (const juce::MouseEvent& e)
{
    isDragging = false;
    selectRowOnMouseUp = false;
    if (! isEnabled())
        return;

    if (isSelected)
    {
        // Selecting now could reduce a multiple selection to this row before a drag has had the
        // chance to take it all.
        selectRowOnMouseUp = true;
        return;
    }
    owner.selectRowsBasedOnModifierKeys (row, e.mods, false);
    // Column id 0 means that the position lies over no column.
    const int columnId = owner.getHeader().getColumnIdAtX (e.x);
    if (columnId != 0)
        if (auto* model = owner.getModel())
            model->cellClicked (row, columnId, e);
}

void TableRowComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* model = owner.getModel();
    // isDragging lets a press start one drag at most, although this is called for each mouse
    // movement.
    if (! isEnabled() || model == nullptr || ! e.mouseWasDraggedSinceMouseDown() || isDragging)
        return;

    juce::SparseSet<int> rows;
    if (owner.isRowSelected (row))
        rows = owner.getSelectedRows();
    else
        rows.addRange (juce::Range<int>::withStartAndLength (row, 1));
    if (rows.isEmpty())
        return;

    // A void or empty description is the model's way of refusing the drag.
    const auto description = model->getDragSourceDescription (rows);
    if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
        return;
    isDragging = true;
    owner.startDragAndDrop (e, rows, description, true);
}

void TableRowComp::mouseUp (const juce::MouseEvent& e)
{
    // Completes the selection that mouseDown put off, unless the mouse was dragged in the
    // meantime.
    if (! selectRowOnMouseUp || ! e.mouseWasClicked() || ! isEnabled())
        return;
    owner.selectRowsBasedOnModifierKeys (row, e.mods, true);
    const int columnId = owner.getHeader().getColumnIdAtX (e.x);
    if (columnId != 0)
        if (auto* model = owner.getModel())
            model->cellClicked (row, columnId, e);
}

void TableRowComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* opener = dynamic_cast<ZnTableListBoxModel*> (owner.getModel()))
    {
        // Opening a row may rebuild the table; stop if this row went with it.
        const juce::Component::SafePointer<TableRowComp> self (this);
        opener->onRowDoubleClicked (row);
        if (self == nullptr)
            return;
    }
    // The model is fetched again, since opening the row may have changed it.
    auto* model = owner.getModel();
    const int columnId = owner.getHeader().getColumnIdAtX (e.x);
    if (columnId != 0 && model != nullptr)
        model->cellDoubleClicked (row, columnId, e);
}

juce::String TableRowComp::getTooltip()
{
    auto* model = owner.getModel();
    if (model == nullptr)
        return {};
    // A tooltip request carries no mouse event, so the pointer's screen position is converted to
    // this row's coordinates.
    const auto position = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()).roundToInt();
    const int columnId = position.x < 0 ? 0 : owner.getHeader().getColumnIdAtX (position.x);
    return columnId != 0 ? model->getCellTooltip (row, columnId) : juce::String();
}

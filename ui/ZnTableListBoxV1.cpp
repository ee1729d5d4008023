/*
 * Sets up the table once in the constructor, then keeps three things in step: the Return key with
 * the model, the row components with the list, and the cells with the header's columns. Row
 * components pass through refreshComponentForRow, while column changes go to the base class first
 * and then to layOutRowCells.
 */
#include "ui/ZnTableListBoxV1.h"

#include "ui/TableRowComp.h"
#include "ui/ZnLookAndFeelV2.h"

ZnTableListBoxV1::ZnTableListBoxV1 (const juce::String& name, ZnTableListBoxModel* model)
    : juce::TableListBox (name, model)
{
    setWantsKeyboardFocus (true);
    // Key listeners run before the component's own keyPressed, so Return gets here before the list
    // handles it; false leaves other keys, such as the arrows, to the list.
    addKeyListener (this);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    setRowHeight (26);
    getViewport()->setSingleStepSizes (20, 26);
    updateContent();
    setHeaderHeight (26);
    setMultipleSelectionEnabled (false);
    getHeader().setPopupMenuActive (false);
    getViewport()->setScrollBarsShown (true, false, true, false);
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
}

ZnTableListBoxV1::~ZnTableListBoxV1()
{
    removeKeyListener (this);
    setLookAndFeel (nullptr);
}

bool ZnTableListBoxV1::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* model = dynamic_cast<ZnTableListBoxModel*> (getModel());
    if (model == nullptr || key.getKeyCode() != juce::KeyPress::returnKey || getNumSelectedRows() != 1)
        return false;
    model->onRowDoubleClicked (getSelectedRow());
    return true;
}

juce::Component* ZnTableListBoxV1::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* rowComp = dynamic_cast<TableRowComp*> (existing);
    if (rowComp == nullptr)
    {
        // The list gives up existing with this call, so a component of another class must be
        // deleted here or it leaks. Deleting null does nothing.
        delete existing;
        rowComp = new TableRowComp (*this);
    }
    rowComp->update (row, isSelected);
    return rowComp;
}

void ZnTableListBoxV1::tableColumnsChanged (juce::TableHeaderComponent* header)
{
    juce::TableListBox::tableColumnsChanged (header);
    updateContent();   // the rows match their cell components to the new columns
    layOutRowCells();
}

void ZnTableListBoxV1::tableColumnsResized (juce::TableHeaderComponent* header)
{
    juce::TableListBox::tableColumnsResized (header);
    layOutRowCells();
}

void ZnTableListBoxV1::layOutRowCells()
{
    const int first = getRowContainingPosition (0, 0);
    // With first 3 and 10 rows on screen, i runs from 14 down to 3; the extra rows cover those
    // only partly in view.
    for (int i = first + getNumRowsOnScreen() + 2; --i >= first;)
        if (auto* rowComp = dynamic_cast<TableRowComp*> (getComponentForRowNumber (i)))
            rowComp->resized();
}

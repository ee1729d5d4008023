#pragma once

#include "ui/ZnTableListBoxModel.h"

/** The white dialogs' table: 26-pixel rows and header, single selection,
    transparent background, vertical scrolling only; Return with exactly one
    selected row opens it through the model's onRowDoubleClicked. The model
    is not owned and must outlive the table. Message thread only. */
class ZnTableListBoxV1 : public juce::TableListBox, public juce::KeyListener
{
public:
    ZnTableListBoxV1 (const juce::String& name, ZnTableListBoxModel* model);
    ~ZnTableListBoxV1() override;

    using juce::TableListBox::keyPressed;
    /** Consumes Return only when it opens a row. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** Rows are TableRowComp components, made here when the list has none to
        reuse and owned by the list. */
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    /** Column changes also refresh the rows' custom cells (moved or hidden
        columns) and lay them out. */
    void tableColumnsChanged (juce::TableHeaderComponent*) override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;

private:
    void layOutRowCells();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnTableListBoxV1)
};

// The sample editor's Tune and Gain editing and the selection of the
// played sample.
#include "editor/ZnSampleEditor.h"

#include "editor/RowTextSlider.h"
#include "engine/ZnSample.h"
#include "parameters/LocalParameters.h"
#include "ui/TableRowComp.h"

#include <algorithm>
#include <cmath>

// The table hands over the old component, which must be returned or deleted here. A reused box
// keeps the range and interval it was made with; only its row, column and value are renewed.
juce::Component* ZnSampleEditor::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != ZnSampleRows::tuneColumn && columnId != ZnSampleRows::gainColumn)
    {
        delete existing;
        return nullptr;
    }
    const bool tune = columnId == ZnSampleRows::tuneColumn;
    auto* box = dynamic_cast<RowTextSlider*> (existing);
    if (box == nullptr)
    {
        delete existing;
        box = new RowTextSlider (this, tune ? tuneInterval : gainInterval);
        const auto& range = tune ? tuneRange : gainRange;
        box->setRange (range.first, range.second, tune ? tuneInterval : gainInterval);
    }
    // The slider callbacks and valueBoxAt() find the cell through these two fields, so a box
    // reused for another row must get them anew.
    box->row = row;
    box->column = columnId;
    // Set silently: a notification would run sliderValueChanged() and mark the edits unsaved.
    if (row >= 0 && row < getNumRows())
        box->setValue (valueOf (*rows.rows[(size_t) row].sample, columnId), juce::dontSendNotification);
    return box;
}

double ZnSampleEditor::valueOf (const ZnSample& sample, int column) const
{
    return column == ZnSampleRows::tuneColumn ? (double) sample.info.tune.load() : (double) sample.info.gain.load();
}

void ZnSampleEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* box = dynamic_cast<RowTextSlider*> (slider))
        recordMouseDownValues (box->row, box->column);
}

void ZnSampleEditor::sliderDragEnded (juce::Slider*)
{
    dragStartValues.clear();
}

// Keeps the start values of the other selected rows, so each drag step counts from the start: for
// changes of 3 and then 5, a row at 10 goes to 13 and then 15, not to 18.
void ZnSampleEditor::recordMouseDownValues (int row, int column)
{
    dragStartValues.clear();
    const auto selected = table->getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        const int j = selected[i];
        if (j != row && j >= 0 && j < getNumRows())
            dragStartValues.emplace_back (j, valueOf (*rows.rows[(size_t) j].sample, column));
    }
}

// Gives the edited row its box's value and, if that row is selected, moves the other selected rows
// by the same change.
void ZnSampleEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* box = dynamic_cast<RowTextSlider*> (slider);
    if (box == nullptr)
        return;
    const int row = box->row;
    const int column = box->column;

    if (table->isRowSelected (row))
    {
        double delta = box->changeSinceDown;
        const double interval = box->getInterval();
        // With an interval of 0.5, a change of 0.8 becomes 1.0. The test avoids dividing by zero.
        if (interval >= 1.0e-14)
            delta = std::round (delta / interval) * interval;   // halves go away from zero
        const auto& range = column == ZnSampleRows::tuneColumn ? tuneRange : gainRange;
        // Each row is limited on its own, so one may stop at the end of the range while others
        // move on.
        const auto clamp = [&range] (double v) { return v < range.first ? range.first : std::min (v, range.second); };

        if (! dragStartValues.empty())
        {
            for (const auto& [j, start] : dragStartValues)
                setSampleInfo (clamp (start + delta), j, column);
        }
        else
        {
            // Without start values, as outside a drag, the change is added to the current values.
            const auto selected = table->getSelectedRows();
            for (int i = 0; i < selected.size(); ++i)
                if (const int j = selected[i]; j != row && j >= 0 && j < getNumRows())
                    setSampleInfo (clamp (valueOf (*rows.rows[(size_t) j].sample, column) + delta), j, column);
        }
    }
    // Comes last, so the box's value stands even if a row above has this sample as a sibling.
    setSampleInfo (box->getValue(), row, column);
    markUnsaved();
}

// Acts only while the flag is still set, so the tuning bar is updated once and not at each drag
// step.
void ZnSampleEditor::markUnsaved()
{
    if (paramList == nullptr || ! paramList->sampleEditsSaved_)
        return;
    paramList->sampleEditsSaved_ = false;
    tuningBar->updateDisplayedPresetName();
}

// Keeps a sample and its siblings equal in the edited column. A row out of range or another column
// changes nothing.
void ZnSampleEditor::setSampleInfo (double value, int row, int column)
{
    if (row < 0 || row >= getNumRows())
        return;
    auto* sample = rows.rows[(size_t) row].sample;
    const auto siblings = siblingsOf (sample);
    if (column == ZnSampleRows::tuneColumn)
    {
        const auto tune = (int32_t) value;   // toward zero
        sample->info.tune.store (tune);
        for (auto* sibling : siblings)
            sibling->info.tune.store (tune);
    }
    else if (column == ZnSampleRows::gainColumn)
    {
        const auto gain = (float) value;
        sample->info.gain.store (gain);
        for (auto* sibling : siblings)
            sibling->info.gain.store (gain);
    }
    else
        return;

    // A row scrolled out of view has no box; it takes the stored value in
    // refreshComponentForCell().
    if (auto* box = valueBoxAt (row, column))
        box->setValue (value, juce::dontSendNotification);
}

RowTextSlider* ZnSampleEditor::valueBoxAt (int row, int column) const
{
    auto* rowComp = dynamic_cast<TableRowComp*> (table->getComponentForRowNumber (row));
    if (rowComp == nullptr || rowComp->row != row)
        return nullptr;
    for (auto* cell : rowComp->columnComponents)
        if (auto* box = dynamic_cast<RowTextSlider*> (cell); box != nullptr && box->column == column)
            return box;
    return nullptr;
}

// Compares pointers. A sample hidden by the filters leaves the selection as it is.
void ZnSampleEditor::selectSampleRow (const ZnSample* sample)
{
    if (sample == nullptr)
        return;
    for (size_t r = 0; r < rows.rows.size(); ++r)
        if (rows.rows[r].sample == sample)
        {
            table->selectRow ((int) r, false, true);
            return;
        }
}

// The sample pointers go before the table updates, so no refresh can reach a sample through an old
// row.
void ZnSampleEditor::releaseSamples()
{
    dragStartValues.clear();
    rows.rows.clear();
    tuningBar->sampleList.clear();
    complementLists.clear();
    siblings_.clear();
    table->updateContent();
    table->deselectAllRows();
    table->repaint();
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The table model of the white dialogs' tables: rows paint their own
    background, and a row is "opened" by double click or Return. */
class ZnTableListBoxModel : public juce::TableListBoxModel
{
public:
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    /** Opens row (load the preset, edit the sample, ...). Message thread. */
    virtual void onRowDoubleClicked (int row) = 0;
};

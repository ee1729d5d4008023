#pragma once

#include "editor/ZnSampleRows.h"
#include "ui/FXImageButton.h"
#include "ui/SamplesComponent.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnDStateButton.h"
#include "ui/ZnSimpleComboBox.h"
#include "ui/ZnTableListBoxModel.h"
#include "ui/ZnTableListBoxV1.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class RowTextSlider;
class XRDParameterList;
class ZnInstrument;
class ZnSample;

/** The sample tune and gain editor (916 x 792): the tuning bar, a table of
    the instrument's tunable samples (articulation, pitch, string, fret,
    velocity layer, cycle, Tune, Gain) with filters by string, articulation
    and pitch and sortable columns, and the select-all and deselect-all
    buttons.

    Tune and Gain are edited in the table's value boxes: an edit in a row
    that is not selected changes that row's sample; an edit in a selected
    row moves every selected row by the same amount, each from where it
    stood when the edit began, within the column's range. Every written
    value also reaches the complement databases' samples with the same
    group id, root note, velocity layer and cycle (none for a sample of the
    common database). The first edit clears the parameter list's
    sample-edits-saved flag and the bar shows "*".

    The rows and the complement lists point into the process-wide sample
    pool without owning anything: the window that holds the editor calls
    releaseSamples() before the pool frees a database. The parameter list
    and the instrument outlive the editor. Message thread only. */
class ZnSampleEditor : public WhiteComponent,
                       public juce::Button::Listener,
                       public ZnTableListBoxModel,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::ChangeListener
{
public:
    static constexpr int defaultWidth = 916;
    static constexpr int defaultHeight = 792;
    static constexpr double tuneInterval = 1.0;
    static constexpr double gainInterval = (double) 0.1f;

    /** parent: moved by a drag on the background (the editor itself when null). */
    ZnSampleEditor (juce::Component* parent, XRDParameterList* list, ZnInstrument* instrument);
    ~ZnSampleEditor() override;

    //==========================================================================
    // The table's model.
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    int getNumRows() override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void onRowDoubleClicked (int) override {}

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    /** The bar loaded a tuning file: the rows are listed again, the
        articulation filter shows and applies "All", the others keep theirs. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==========================================================================
    /** Fills the articulation filter with "All" and the articulations of
        the listed samples, "All" selected. */
    void initArticulationBox();
    /** Rebuilds the rows from the bar's list and the filter texts, sorts
        them, refreshes the table and deselects every row. */
    void filterList();
    /** Sorts the rows by the table's sort column and refreshes the table. */
    void doSort();

    /** Remembers the values of the selected rows other than row in column,
        for the edit that begins. */
    void recordMouseDownValues (int row, int column);
    /** Writes value into row's sample and its complement siblings (Tune
        truncated toward zero, Gain in single precision) and shows it in
        the row's value box when the row is on screen. */
    void setSampleInfo (double value, int row, int column);

    /** Selects the row of sample alone and scrolls it into view; nothing
        when no row shows it. */
    void selectSampleRow (const ZnSample* sample);

    /** Forgets every sample pointer (rows, the bar's list, the complement
        lists) and empties the table: the pool is about to free them. */
    void releaseSamples();

    /** The samples of the complement databases paired with sample. */
    std::vector<ZnSample*> siblingsOf (const ZnSample* sample) const;

    XRDParameterList* const paramList;
    ZnInstrument* const instrument;

    std::unique_ptr<FXImageButton> kindIcon;
    std::unique_ptr<ZnDStateButton> selectAllButton, deselectAllButton;
    /** One list per complement database, "<current>Vaz1" .. "<current>VazN". */
    std::vector<std::vector<ZnSample*>> complementLists;
    std::unique_ptr<SamplesComponent> tuningBar;
    std::unique_ptr<ZnTableListBoxV1> table;
    std::unique_ptr<ZnSimpleComboBox> stringFilter, articulationFilter, pitchFilter;

    std::pair<double, double> tuneRange { -100.0, 100.0 };
    std::pair<double, double> gainRange { 0.0, 2.0 };
    ZnSampleRows rows;
    /** The other selected rows' values when the current edit began. */
    std::vector<std::pair<int, double>> dragStartValues;

    static constexpr std::array<float, 7> columnWidthRatios { 0.1814f, 0.12442f, 0.107f, 0.10116f, 0.1174f, 0.1058f, 0.115f };
    static constexpr std::array<const char*, 3> filterCaptions { "String", "Articulation", "Pitch" };

private:
    using SiblingKey = std::array<int32_t, 4>;   // group id, root note, velocity layer, cycle
    static SiblingKey keyOf (const ZnSample& sample);
    juce::Font captionFont() const;
    /** The value box of row's cell in column, when the row is on screen. */
    RowTextSlider* valueBoxAt (int row, int column) const;
    double valueOf (const ZnSample& sample, int column) const;
    void markUnsaved();

    std::map<SiblingKey, std::vector<ZnSample*>> siblings_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSampleEditor)
};

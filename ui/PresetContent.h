#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetType.h"
#include "ui/FXClickButton.h"
#include "ui/FXClickTextButton.h"
#include "ui/FXImageButton.h"
#include "ui/FXLabelWhite.h"
#include "ui/PresetTreeComponent.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnSimpleComboBox.h"
#include "ui/ZnStarsV1.h"
#include "ui/ZnTableListBoxModel.h"
#include "ui/ZnTableListBoxV1.h"

#include <memory>
#include <vector>

class XRDParameterList;
class ZnPresetManager;

/** The body of a preset browser window: the library's folder tree on the
    left, a sortable table of presets with a star rating column on the
    right, the library title, kind icon, folder button and refresh button
    above, and category filter, search button and search field below.

    A search lists matches from the whole library, otherwise the selected
    folder's presets. Double click or Return on a row loads it and tells the
    window (its parent, a ChangeBroadcaster). A star widget is bound to its
    preset's path: a rating change rewrites that file's "Rating" (0..5) and
    no other. The body follows the library's messages (actionListenerCallback).

    Variants give the kind icon, columns, filters and sort order (FX,
    global, riff). Message thread only. The library outlives the body; the
    window owns it. */
class PresetContent : public WhiteComponent,
                      public ZnTableListBoxModel,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::Label::Listener,
                      public juce::ActionListener,
                      public juce::DragAndDropContainer
{
public:
    static constexpr int minTreeWidth = 190;
    static constexpr const char* folderChooserTitle = "Select a folder where the presets are stored";

    /** window: the browser window, moved by a drag on the body's
        background and told (change message) when a row was loaded. */
    PresetContent (juce::Component* window, XRDParameterList* list, PresetType kind, ZnPresetManager& manager);
    ~PresetContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

    /** Refills the rows: the whole library while a search text is set,
        otherwise the tree's current folder. */
    void doFiltering();
    /** Selects the row of the library's current preset (by path) when its
        folder is shown. */
    void selectItem();

    // Table model.
    int getNumRows() override { return (int) rows.size(); }
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void onRowDoubleClicked (int row) override;
    void returnKeyPressed (int row) override { onRowDoubleClicked (row); }

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged (juce::Label*) override;
    void actionListenerCallback (const juce::String& message) override;

    /** Sorts the rows by sortColumn and sortForwards (stable). */
    virtual void doSort();
    /** Loads one preset; true on success (then it is the current preset). */
    virtual bool loadPreset (const PresetInfo& info);
    /** The column that shows stars. */
    virtual int getRatingColumnID() const;
    /** A cell's text; "" outside the rows and for columns without text. */
    virtual juce::String getColumnString (int row, int columnId) const;
    /** Rebuilds the rows from list through the filters, sorts, reselects. */
    virtual void filterList (const std::vector<PresetInfo>& list);

    /** Rewrites the "Rating" of the preset file at path (held within 0..5)
        and the row that shows it. A file that does not parse within the
        reader's size cap is left as it was. */
    void changeRating (const juce::String& path, int rating);

    /** The modification time as the table shows it. */
    static juce::String timeText (int64_t modTime);
    /** Whether the search text filters (not empty, not "*"). */
    bool isSearchActive() const;

    ZnPresetManager& manager;
    PresetTreeComponent tree;
    juce::ComponentBoundsConstrainer treeEdgeConstrainer;
    juce::String libraryTitle;
    std::unique_ptr<ZnTableListBoxV1> table;
    std::unique_ptr<juce::ResizableEdgeComponent> treeEdge;
    std::unique_ptr<ZnSimpleComboBox> categoryFilter;
    std::unique_ptr<FXImageButton> kindIcon;
    std::unique_ptr<FXClickButton> searchButton;
    std::unique_ptr<FXLabelWhite> searchField;
    std::unique_ptr<FXClickButton> refreshButton;
    std::unique_ptr<FXClickTextButton> folderButton;
    const PresetType kind;
    int sortColumn = -1;
    bool sortForwards = true;
    int treeWidth = minTreeWidth;
    std::vector<float> columnRatios;
    std::vector<PresetInfo> rows;

protected:
    /** Whether info passes the filters other than the search. */
    virtual bool passesFilters (const PresetInfo& info) const;
    /** Whether info matches an active search text. */
    virtual bool matchesSearch (const PresetInfo& info, const juce::String& search) const;
    /** The sort order of two rows for sortColumn and sortForwards: texts by
        code point (case counts), times and ratings by value. */
    virtual bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const;

    /** What a column shows. */
    enum class Field { name, time, author, rating, category, type };
    /** Builds the table (named "Presets", the body its model) with columns
        { title, initial width, minimum width, field }, ids from 1, the tree
        edge and the width ratios. */
    struct Column
    {
        const char* title;
        int width;
        int minimum;
        Field field;
    };
    void buildTable (const std::vector<Column>& columns, std::vector<float> ratios);
    void setKindIcon (const char* data, int size);
    /** The left edge of the filter row's first control. */
    virtual void layOutFilters (int width, int height);
    /** The caption before a filter box. */
    void paintCaption (juce::Graphics&, const juce::String& key, const juce::Component& box) const;
    static int textWidth (const juce::String& text);
    /** Places the tree edge, the table, the folder and refresh buttons after the tree. */
    void layOutAfterTree (int height);

    juce::Component* window;
    XRDParameterList* paramList;
    /** The field of each column, by column id - 1. */
    std::vector<Field> columnFields;

private:
    void chooseFolder();
    void useFolder (const juce::String& folder);
    void refillFrom (const std::vector<PresetInfo>& list) { filterList (list); }
    void folderAdded (const juce::String& folder);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetContent)
};

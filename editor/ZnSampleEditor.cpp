// The sample editor's construction, layout, filters, sorting and buttons;
// the editing of Tune and Gain is in ZnSampleEditorEditing.cpp.
#include "editor/ZnSampleEditor.h"

#include "editor/RowTextSlider.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnSamplePool.h"
#include "foundation/ZnLocalGroupDef.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnSettingValues.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by note number modulo 12, so the order must start at C.
const char* const noteNames[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
constexpr int lowestPitch = 35;    // B0
constexpr int highestPitch = 79;   // G4

struct ColumnSpec
{
    const char* caption;
    int width;
};
// Entry i becomes the table column with id i + 1, the id that paintCell, sorting and resized()
// use. The widths here are starting values: resized() replaces them with shares of the table's
// width.
constexpr ColumnSpec columns[8] { { "Articulation", 100 }, { "Pitch", 100 }, { "String", 80 }, { "Fret", 80 },
                                  { "VelLayer", 100 },     { "Cycle", 92 },  { "Tune", 102 },  { "Gain", 102 } };
} // namespace

ZnSampleEditor::ZnSampleEditor (juce::Component* parent, XRDParameterList* list, ZnInstrument* inst)
    : WhiteComponent (parent, false), paramList (list), instrument (inst)
{
    using namespace BinaryDataCommon;
    kindIcon = std::make_unique<FXImageButton> (nullptr, temp_binary_data_534, temp_binary_data_534Size);
    addAndMakeVisible (*kindIcon);

    selectAllButton = std::make_unique<ZnDStateButton> (this, temp_binary_data_530, temp_binary_data_530Size);
    selectAllButton->setTooltip (juce::translate ("SelAll"));
    deselectAllButton = std::make_unique<ZnDStateButton> (this, temp_binary_data_531, temp_binary_data_531Size);
    deselectAllButton->setTooltip (juce::translate ("DeselAll"));
    addAndMakeVisible (*selectAllButton);
    addAndMakeVisible (*deselectAllButton);

    // The complement databases of the current one, paired by coordinates.
    if (instrument != nullptr)
    {
        // With two complement databases and a current one named X, this asks the pool for XVaz1
        // and XVaz2. The map is filled here once, so later lookups by siblingsOf() need no search
        // through the lists. Several samples may share a key, at least one per database, hence a
        // vector for each key.
        auto& pool = ZnSamplePool::getInstance();
        const int numComs = ZnSettingValues::numComs();
        const auto current = instrument->getDbName();
        for (int k = 1; k <= numComs; ++k)
            complementLists.push_back (pool.getTuneEnabledSamples ({ current + "Vaz" + std::to_string (k) }));
        for (const auto& complement : complementLists)
            for (auto* sample : complement)
                siblings_[keyOf (*sample)].push_back (sample);
    }

    // Has to exist before initArticulationBox() and filterList() run below, as both read its
    // sampleList.
    tuningBar = std::make_unique<SamplesComponent> (list, inst);
    tuningBar->addChangeListener (this);
    addAndMakeVisible (*tuningBar);

    table = std::make_unique<ZnTableListBoxV1> ("samples list", this);
    auto& header = table->getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::sortable;
    // The minimum width is 40 and -1 sets no maximum. Ids start at 1 because the table header
    // reserves 0.
    for (int i = 0; i < 8; ++i)
        header.addColumn (columns[i].caption, i + 1, columns[i].width, 40, -1, flags);
    table->setMultipleSelectionEnabled (true);
    addAndMakeVisible (*table);

    const auto filterImage = [this]
    {
        return std::make_unique<ZnSimpleComboBox> (this, BinaryDataCommon::temp_binary_data_498,
                                                   BinaryDataCommon::temp_binary_data_498Size);
    };
    stringFilter = filterImage();
    // Id 1 is "All" and string s has id s + 1. The ids merely select: filtering goes by the item's
    // text.
    stringFilter->addItem ("All", 1);
    for (int s = 1; s <= 4; ++s)
        stringFilter->addItem (juce::String (s), s + 1);
    stringFilter->setSelectedId (1, juce::dontSendNotification);

    articulationFilter = filterImage();
    initArticulationBox();

    pitchFilter = filterImage();
    pitchFilter->addItem ("All", 1);
    // Note 35 gives 35 % 12 = 11 and 35 / 12 - 2 = 0, so its text is "B0(35)"; note 79 gives
    // "G4(79)". Counting the items already present, "All" included, gives note 35 the id 2.
    for (int n = lowestPitch; n <= highestPitch; ++n)
        pitchFilter->addItem (juce::String (noteNames[n % 12]) + juce::String (n / 12 - 2) + "(" + juce::String (n) + ")",
                              pitchFilter->getNumItems() + 1);
    pitchFilter->setSelectedId (1, juce::dontSendNotification);

    for (auto* box : { stringFilter.get(), articulationFilter.get(), pitchFilter.get() })
    {
        box->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
        addAndMakeVisible (*box);
    }

    filterList();
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    // Comes last because it triggers resized(), which uses the icon, buttons, bar, table and
    // filters without null checks.
    setSize (defaultWidth, defaultHeight);
}

ZnSampleEditor::~ZnSampleEditor()
{
    tuningBar->removeChangeListener (this);
    // A look-and-feel must not be destroyed while components still refer to it, so the shared one
    // is detached from the boxes and the editor here.
    for (auto* box : { stringFilter.get(), articulationFilter.get(), pitchFilter.get() })
        box->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    table.reset();   // its rows own value boxes that call back into this
}

// Two samples count as partners when all four values agree; the database name is left out on
// purpose of the match, since partners live in different databases.
ZnSampleEditor::SiblingKey ZnSampleEditor::keyOf (const ZnSample& sample)
{
    return { sample.info.groupId, sample.info.rootNote, sample.info.velLayer, sample.info.cycle };
}

std::vector<ZnSample*> ZnSampleEditor::siblingsOf (const ZnSample* sample) const
{
    // A sample of the common database has no complements.
    if (sample == nullptr || instrument == nullptr || sample->info.dbName != instrument->getDbName())
        return {};
    // Uses find() rather than operator[], which would insert an empty entry and is not available
    // in a const method. A sample without partners yields an empty list.
    const auto found = siblings_.find (keyOf (*sample));
    return found != siblings_.end() ? found->second : std::vector<ZnSample*> {};
}

int ZnSampleEditor::getNumRows()
{
    return (int) rows.rows.size();
}

void ZnSampleEditor::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Columns 7 and 8, Tune and Gain, are not painted here because they hold value boxes. The row
    // check comes before the indexing below, as a table may ask for a row past the end.
    if (row < 0 || row >= getNumRows() || columnId < 1 || columnId > 6)
        return;
    const auto text = ZnSampleRows::cellText (*rows.rows[(size_t) row].sample, columnId);
    if (text.isEmpty())
        return;
    g.setFont (ZnLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (ZnLookAndFeelWhite::textColour_);
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

// Lists articulations in the order they first occur in the bar's list, without duplicates. It
// leaves rows.articulationFilter untouched and sends no notification, so a caller that refills the
// box must set that text itself.
void ZnSampleEditor::initArticulationBox()
{
    articulationFilter->clear (juce::dontSendNotification);
    articulationFilter->addItem ("All", 1);
    std::vector<int> kept;
    for (const auto* sample : tuningBar->sampleList)
    {
        if (sample == nullptr || ! sample->info.isTuningEnabled)
            continue;
        // A negative index means the group has no entry in the names table and is skipped, which
        // also keeps the array access below in range.
        const int index = ZnSampleRows::articulationIndex (sample->info.groupId);
        if (index >= 0 && std::find (kept.begin(), kept.end(), index) == kept.end())
            kept.push_back (index);
    }
    for (const int index : kept)
        articulationFilter->addItem (ZnLocalGroupUtility::articulationGroupNames_[index], articulationFilter->getNumItems() + 1);
    articulationFilter->setSelectedId (1, juce::dontSendNotification);
}

void ZnSampleEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The displayed text is the filter value, so changing an item's wording also changes what
    // rows.filter() is given.
    if (box == stringFilter.get())
        rows.stringFilter = box->getText();
    else if (box == articulationFilter.get())
        rows.articulationFilter = box->getText();
    else if (box == pitchFilter.get())
        rows.pitchFilter = box->getText();
    else
        return;
    filterList();
}

void ZnSampleEditor::filterList()
{
    rows.filter (tuningBar->sampleList);
    table->updateContent();
    // The table keeps its selection by row number. After filtering, the same number may stand for
    // another sample, so an old selection would aim an edit at the wrong rows.
    table->deselectAllRows();
    table->repaint();
}

void ZnSampleEditor::sortOrderChanged (int columnId, bool forwards)
{
    rows.sortColumn = columnId;
    rows.forwards = forwards;
    doSort();
}

void ZnSampleEditor::doSort()
{
    rows.sort();
    // The row count is unchanged, but this makes the table ask again for its cell components, so
    // the boxes in visible rows follow the new order.
    table->updateContent();
    table->repaint();
}

void ZnSampleEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != tuningBar.get())
        return;
    // The box is refilled silently, so comboBoxChanged() does not run for it. The filter text is
    // therefore set by hand, and both steps precede filterList(), which reads that text.
    initArticulationBox();
    rows.articulationFilter = "All";
    filterList();
}

void ZnSampleEditor::buttonClicked (juce::Button* button)
{
    if (button == selectAllButton.get())
    {
        // With five rows, 0 to 3 are selected as a range without scrolling and row 4 is then
        // added. With one row there is no range, and row 0 is selected alone. Returning on zero
        // avoids selecting row -1.
        const int n = getNumRows();
        if (n == 0)
            return;
        // The last row as by a click that keeps the others: it is scrolled to.
        if (n > 1)
            table->selectRangeOfRows (0, n - 2, true);
        table->selectRow (n - 1, false, n == 1);
    }
    else if (button == deselectAllButton.get())
    {
        table->deselectAllRows();
    }
}

// Shared by paint() and resized(), so the caption widths measured for the layout match the text
// drawn.
juce::Font ZnSampleEditor::captionFont() const
{
    return (ZnLookAndFeelWhite::isChinese() ? ZnLookAndFeelWhite::textCNFontInfo_ : ZnLookAndFeelWhite::textENFontInfo_).getFont();
}

void ZnSampleEditor::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    const auto font = captionFont();
    g.setFont (font);
    g.setColour (ZnLookAndFeelWhite::textColour_);
    const int h = getHeight();
    // Same order as filterCaptions, because caption i is drawn beside box i.
    const std::array<ZnSimpleComboBox*, 3> boxes { stringFilter.get(), articulationFilter.get(), pitchFilter.get() };
    for (size_t i = 0; i < 3; ++i)
    {
        const auto caption = juce::translate (filterCaptions[i]);
        const int w = (int) std::ceil (font.getStringWidthFloat (caption));
        // Ends 10 pixels left of its box, the gap that resized() reserves. Taking x from the box
        // keeps the caption attached to it.
        g.drawText (caption, boxes[i]->getX() - 10 - w, h - 46, w, 26, juce::Justification::centred, true);
    }
}

void ZnSampleEditor::resized()
{
    WhiteComponent::resized();
    const int w = getWidth();
    const int h = getHeight();
    kindIcon->setBounds (22, 21, 27, 27);
    selectAllButton->setBounds (77, 22, 26, 26);
    deselectAllButton->setBounds (107, 22, 26, 26);
    // The bar is 290 wide; at width 916 this gives x = 313 and leaves 313 pixels on the right, so
    // it is centred.
    tuningBar->setBounds ((int) std::floor ((w - 310) / 2.0) + 10, 22, 290, 27);
    table->setBounds (11, 60, w - 22, h - 120);

    const auto font = captionFont();
    std::array<int, 3> captionWidths {};
    for (size_t i = 0; i < 3; ++i)
        captionWidths[i] = (int) std::ceil (font.getStringWidthFloat (juce::translate (filterCaptions[i])));
    const int total = captionWidths[0] + captionWidths[1] + captionWidths[2];
    // Each filter takes its caption plus 130 pixels: a gap of 10, a box of 100 and 20 after it,
    // hence 390 for three. Adding 10 makes up for the last trailing 20. At width 916 with captions
    // of 40, 80 and 30, x starts at 198 and the boxes land at 248, 458 and 618, with 198 pixels
    // left over on the right.
    int x = (int) std::floor ((w - total - 390) / 2.0) + 10;
    const std::array<ZnSimpleComboBox*, 3> boxes { stringFilter.get(), articulationFilter.get(), pitchFilter.get() };
    for (size_t i = 0; i < 3; ++i)
    {
        boxes[i]->setBounds (x + captionWidths[i] + 10, h - 49, 100, 26);
        x += captionWidths[i] + 130;
    }

    auto& header = table->getHeader();
    const int tableWidth = table->getWidth();
    int used = 0;
    for (int id = 1; id <= 7; ++id)
    {
        // The cast drops fractions. In a table 894 wide the first seven columns come to 162, 111,
        // 95, 90, 104, 94 and 102, together 758.
        const int width = (int) (columnWidthRatios[(size_t) id - 1] * (float) tableWidth);
        header.setColumnWidth (id, width);
        used += width;
    }
    // The last column takes the remainder, including what truncation lost, less 20 pixels kept
    // free: 894 - 758 - 20 = 116. This is why there are just seven ratios.
    header.setColumnWidth (8, tableWidth - used - 20);
}

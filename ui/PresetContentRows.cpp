// The browser body's rows: filtering, sorting, selection, loading, ratings.
#include "ui/PresetContent.h"

#include "foundation/ZnSafeXml.h"
#include "foundation/ZnTrace.h"
#include "presets/ZnPreset.h"
#include "presets/ZnPresetManager.h"
#include "ui/PresetFileLoader.h"
#include "ui/ZnLookAndFeelV2.h"
#include "ui/PresetPaths.h"

#include <algorithm>

namespace
{
using PresetPaths::folderOf;
} // namespace

// Turns a list of presets into the table's rows and carries actions on a row back to the library
// and the preset files. filterList() is the common way in: it filters a copy, has doSort() order
// it and selectItem() restore the selection. Row numbers hold only until the next filter or sort,
// so presets are found again by path. Star widgets are reused between rows and therefore carry the
// path that changeListenerCallback() hands to changeRating().
juce::String PresetContent::timeText (int64_t modTime)
{
    return juce::Time (modTime).formatted ("%m/%d/%Y %H:%M");
}

bool PresetContent::isSearchActive() const
{
    const auto text = searchField->getText();
    return text.isNotEmpty() && ! text.equalsIgnoreCase ("*");
}

void PresetContent::doFiltering()
{
    // "*" passes this test but not isSearchActive(), so it lists the whole library with only the
    // other filters applied.
    if (searchField->getText().isNotEmpty())
        filterList (manager.presets);
    else
        filterList (manager.getPresets (tree.getCurrentFolder()));
}

bool PresetContent::passesFilters (const PresetInfo& info) const
{
    // Id 1 is "All". Any other item is compared by its shown text, which must therefore stay equal
    // to the category stored in the presets, apart from case.
    return categoryFilter->getSelectedId() == 1 || info.category.equalsIgnoreCase (categoryFilter->getText());
}

bool PresetContent::matchesSearch (const PresetInfo& info, const juce::String& search) const
{
    // The category must match as a whole, the rest in part: "bas" does not find category "Bass"
    // but does find the name "Bass Drop". Times match as displayed, so "03/14" finds a day.
    return info.category.equalsIgnoreCase (search) || info.author.containsIgnoreCase (search)
        || info.name.containsIgnoreCase (search) || timeText (info.modTime).containsIgnoreCase (search);
}

void PresetContent::filterList (const std::vector<PresetInfo>& list)
{
    TORVELL_TRACE_LOG ("start to filtering preset files");
    // list may be rows itself (a refill from what is shown).
    const auto source = list;
    rows.clear();
    const auto search = searchField->getText();
    const bool searching = isSearchActive();
    for (const auto& info : source)
        if (passesFilters (info) && (! searching || matchesSearch (info, search)))
            rows.push_back (info);

    doSort();
    if (table != nullptr)
    {
        // The table keeps its selection by row number, which may now stand for another preset. The
        // selection is restored only after updateContent() has told the table the new row count.
        table->deselectAllRows();
        table->updateContent();
        selectItem();
        table->repaint();
    }
    TORVELL_TRACE_LOG ("finishing filtering preset files:" + juce::String ((int) rows.size()));
}

int PresetContent::getRatingColumnID() const
{
    for (size_t i = 0; i < columnFields.size(); ++i)
        if (columnFields[i] == Field::rating)
            return (int) i + 1;
    // No column has the id -1, so a table without ratings gets no star widgets.
    return -1;
}

juce::String PresetContent::getColumnString (int row, int columnId) const
{
    if (row < 0 || row >= (int) rows.size() || columnId < 1 || columnId > (int) columnFields.size())
        return {};
    const auto& info = rows[(size_t) row];
    switch (columnFields[(size_t) columnId - 1])
    {
        case Field::name:     return info.name;
        case Field::time:     return timeText (info.modTime);
        case Field::author:   return info.author;
        case Field::category: return info.category;
        case Field::type:     return info.type;
        // The star widget fills this cell; the empty text makes paintCell() draw nothing under it.
        case Field::rating:   break;
    }
    return {};
}

bool PresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    // Calling every pair equal leaves a stable sort's input order unchanged.
    if (sortColumn < 1 || sortColumn > (int) columnFields.size())
        return false;
    // Backwards swaps the operands instead of negating the result: equal values must give false
    // both ways, or the order would not be the strict one std::stable_sort requires. Texts pass
    // their compare() result against 0, so "Air" before "Bass" is a negative number < 0.
    const auto ordered = [this] (auto x, auto y) { return sortForwards ? x < y : y < x; };
    switch (columnFields[(size_t) sortColumn - 1])
    {
        case Field::name:     return ordered (a.name.compare (b.name), 0);
        case Field::time:     return ordered (a.modTime, b.modTime);
        case Field::author:   return ordered (a.author.compare (b.author), 0);
        case Field::rating:   return ordered (a.rating, b.rating);
        case Field::category: return ordered (a.category.compare (b.category), 0);
        case Field::type:     return ordered (a.type.compare (b.type), 0);
    }
    return false;
}

void PresetContent::doSort()
{
    if (sortColumn <= 0)
        return;
    // Ties keep their previous order: a click on the name column and then on the category column
    // leaves names sorted within each category.
    std::stable_sort (rows.begin(), rows.end(), [this] (const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles (a, b); });
}

void PresetContent::sortOrderChanged (int columnId, bool forwards)
{
    sortColumn = columnId;
    sortForwards = forwards;
    doSort();
    table->deselectAllRows();
    table->updateContent();
    // Unlike selectItem(), this does not ask for the preset's folder to be the tree's, so a
    // current preset found by a search is selected again too.
    const auto current = manager.getCurrentPresetInfo().path;
    for (int r = 0; r < (int) rows.size(); ++r)
        if (current.isNotEmpty() && rows[(size_t) r].path == current)
            table->selectRow (r);
    table->repaint();
}

void PresetContent::selectItem()
{
    const auto current = manager.getCurrentPresetInfo();
    // Folders are compared without case, the paths below exactly.
    if (current.path.isEmpty() || ! folderOf (current.path).equalsIgnoreCase (tree.getCurrentFolder()))
        return;
    for (int r = 0; r < (int) rows.size(); ++r)
        if (rows[(size_t) r].path == current.path)
            table->selectRow (r);
}

void PresetContent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getColumnString (row, columnId);
    if (text.isEmpty())
        return;
    g.setFont (ZnLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (ZnLookAndFeelWhite::textColour_);
    g.drawText (text, 6, 0, width, height, juce::Justification::centredLeft, false);
}

juce::Component* PresetContent::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // The table may ask for rows past the end. JUCE hands over ownership of existing, so it must
    // be either returned or deleted.
    if (columnId != getRatingColumnID() || row < 0 || row >= (int) rows.size())
    {
        delete existing;
        return nullptr;
    }
    auto* stars = dynamic_cast<ZnStarsV1*> (existing);
    // A rating dragged but not delivered yet belongs to the file the widget
    // showed: apply it before the widget shows another row.
    if (stars != nullptr)
        stars->dispatchPendingMessages();
    if (stars == nullptr)
    {
        delete existing;
        stars = new ZnStarsV1 (this);
    }
    // Read only after the dispatch above, which can change this row's rating through
    // changeRating().
    const auto& info = rows[(size_t) row];
    // Fractions are cut and odd values held to the scale: 3.6 shows 3 stars, 7 shows 5.
    const int rating = juce::jlimit (0, 5, (int) info.rating);
    if (stars->rating != rating)
    {
        stars->rating = rating;
        stars->repaint();
    }
    stars->row = row;
    stars->getProperties().set ("path", info.path);
    return stars;
}

void PresetContent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &tree)
    {
        filterList (manager.getPresets (tree.getCurrentFolder()));
        return;
    }
    if (auto* stars = dynamic_cast<ZnStarsV1*> (source))
        changeRating (stars->getProperties()["path"].toString(), stars->rating);
}

void PresetContent::changeRating (const juce::String& path, int rating)
{
    rating = juce::jlimit (0, 5, rating);
    int row = -1;
    // The row may be missing, for example when a filter hides the preset; row then stays -1 and
    // the file is still handled. Rows are not sorted again here, even when the rating is the sort
    // column.
    for (int r = 0; r < (int) rows.size(); ++r)
        if (rows[(size_t) r].path == path)
        {
            row = r;
            rows[(size_t) r].rating = (float) rating;
            break;
        }
    TORVELL_TRACE_LOG ("row:" + juce::String (row) + ", change rating:" + juce::String (rating));

    // Only a file the kind's reader accepts is rewritten; any other stays
    // byte for byte as it is.
    std::unique_ptr<juce::XmlElement> root;
    // Relies on the FX kinds lying between Compressor and Reverb in PresetType.
    if (kind >= Compressor && kind <= Reverb)
        root = ZnPreset::readFXPreset (path, kind);
    else if (kind == Global)
        root = ZnPreset::readGlobalPreset (path);
    else if (ZnPreset::isPlainFile (path))
        root = znParseUntrustedXmlFile (juce::File (path), ZnPreset::maxGlobalPresetBytes);
    if (root == nullptr)
        return;
    // Set on the document just read, so the file's other content is carried over into the rewrite.
    root->setAttribute ("Rating", rating);
    ZnPreset::writeDocument (*root, path);
}

bool PresetContent::loadPreset (const PresetInfo& info)
{
    return PresetFileLoader::loadAndUse (manager, info.path);
}

void PresetContent::onRowDoubleClicked (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    // A copy, because loading can lead to library messages that refill rows and would leave a
    // reference dangling.
    const auto info = rows[(size_t) row];
    // A refused file changes nothing and says so (loadPreset's alert); the
    // owner is told only of a preset that was loaded.
    if (! loadPreset (info))
        return;
    // The base loadPreset() makes the preset current itself but loads no Riff, so a variant's
    // override gets here and the call is made for it.
    if (kind == Riff)
        manager.usePreset (info.path, true);
    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (window))
        broadcaster->sendChangeMessage();
}

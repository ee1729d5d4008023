/*
 * Adds riff columns, two more filters and its own search to a preset browser, and turns loading
 * into a choice handed to the window. Filters, search and sort are tests on PresetInfo entries,
 * and textOf supplies the same column text to the table and to the sort. A double-click stores the
 * row as the choice and sends the window's change message; takeChoice hands the choice out once
 * and empties it.
 */
#include "ui/RiffPresetContent.h"

#include "foundation/ZnVocabulary.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/ZnRiff.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
// "All" has id 1 and the items follow from id 2; matchesFilter relies on that. The look-and-feel
// set here is taken off again in the destructor.
std::unique_ptr<ZnSimpleComboBox> makeFilter (RiffPresetContent& owner, const juce::StringArray& items)
{
    auto box = std::make_unique<ZnSimpleComboBox> (&owner, BinaryDataCommon::temp_binary_data_498,
                                                   BinaryDataCommon::temp_binary_data_498Size);
    box->addItem ("All", 1);
    box->addItemList (items, 2);
    box->setSelectedId (1, juce::dontSendNotification);
    box->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    owner.addAndMakeVisible (*box);
    return box;
}

// A filter that does not exist lets entries pass, just as "All" does.
bool matchesFilter (const ZnSimpleComboBox* box, const juce::String& text)
{
    return box == nullptr || box->getSelectedId() == 1 || text.equalsIgnoreCase (box->getText());
}
} // namespace

RiffPresetContent::RiffPresetContent (juce::Component* window, XRDParameterList* list, ZnPresetManager& library)
    : PresetContent (window, list, Riff, library)
{
    setKindIcon (BinaryDataCommon::temp_binary_data_476, BinaryDataCommon::temp_binary_data_476Size);
    signatureFilter = makeFilter (*this, juce::StringArray (TIME_SIGNATURES, numTimeSignatures));
    typeFilter = makeFilter (*this, ZnRiff::typeNames_);

    // The base reads the fields only for the stars' column; the others
    // are answered by getColumnString and sortPresetFiles below.
    buildTable ({ { "Name", 130, 130, Field::name }, { "LMTime", 120, 120, Field::time },
                  { "Author", 120, 120, Field::author }, { "Rat", 85, 85, Field::rating },
                  { "Key", 50, 50, Field::name }, { "Quantize", 60, 60, Field::name },
                  { "Signature", 60, 60, Field::name }, { "BPM", 50, 50, Field::name },
                  { "Type", 50, 50, Field::type }, { "Cat", 80, 80, Field::category } },
                { 0.2f, 0.17f, 0.12f, 0.1f, 0.05f, 0.05f, 0.09f, 0.05f, 0.05f, 0.09f });
    setSize (1220, 420);
}

RiffPresetContent::~RiffPresetContent()
{
    // The boxes are destroyed before the base class part, so they are detached from it and from
    // their look-and-feel first.
    for (auto* box : { signatureFilter.get(), typeFilter.get() })
    {
        box->setLookAndFeel (nullptr);
        removeChildComponent (box);
    }
}

void RiffPresetContent::layOutFilters (int width, int height)
{
    const int wc = textWidth (juce::translate ("Cat"));
    const int ws = textWidth (juce::translate ("Signature"));
    const int wt = textWidth (juce::translate ("Type"));
    const int y = height - 47;
    // Roughly centres the whole line. With width 1220 and caption widths 30, 60 and 30, x0 is 30 +
    // 454 / 2 + 20 = 277, x1 is 467 and x2 is 627; the search field then ends at 983. Measuring
    // the translated captions keeps room for them in each language.
    const int x0 = wc + (width - wc - ws - wt - 646) / 2 + 20;
    const int x1 = x0 + ws + 130;
    const int x2 = x1 + wt + 130;
    categoryFilter->setBounds (x0, y, 100, 26);
    if (signatureFilter != nullptr)
        signatureFilter->setBounds (x1, y, 100, 26);
    if (typeFilter != nullptr)
        typeFilter->setBounds (x2, y, 100, 26);
    searchButton->setBounds (x2 + 120, y, 26, 26);
    searchField->setBounds (x2 + 156, y, 200, 26);
}

void RiffPresetContent::paint (juce::Graphics& g)
{
    PresetContent::paint (g);
    // Both filters are dereferenced without a check, so they must exist before the first paint.
    paintCaption (g, "Signature", *signatureFilter);
    paintCaption (g, "Type", *typeFilter);
}

bool RiffPresetContent::passesFilters (const PresetInfo& info) const
{
    return PresetContent::passesFilters (info) && matchesFilter (typeFilter.get(), info.type)
        && matchesFilter (signatureFilter.get(), info.timeSignature);
}

bool RiffPresetContent::matchesSearch (const PresetInfo& info, const juce::String& search) const
{
    // Time and tempo are searched as text, so "12" finds a tempo of 120 as well as 112. The rating
    // is not searched.
    for (const auto& field : { info.author, info.name, info.quantize, info.category, info.timeSignature,
                               juce::String (info.tempo), info.key, info.type, timeText (info.modTime) })
        if (field.containsIgnoreCase (search))
            return true;
    return false;
}

juce::String RiffPresetContent::textOf (const PresetInfo& info, int columnId)
{
    switch (columnId)
    {
        case nameColumn:      return info.name;
        case timeColumn:      return timeText (info.modTime);
        case authorColumn:    return info.author;
        case keyColumn:       return info.key;
        case quantizeColumn:  return info.quantize;
        case signatureColumn: return info.timeSignature;
        case bpmColumn:       return juce::String (info.tempo);
        case typeColumn:      return info.type;
        case categoryColumn:  return info.category;
        // The rating column has no text and ends up here.
        default:              return {};
    }
}

juce::String RiffPresetContent::getColumnString (int row, int columnId) const
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    return textOf (rows[(size_t) row], columnId);
}

bool RiffPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    // Backwards swaps the operands instead of negating the result, so equal values give false in
    // both directions, as a sort comparison must.
    const auto ordered = [this] (auto x, auto y) { return sortForwards ? x < y : y < x; };
    switch (sortColumn)
    {
        case timeColumn:   return ordered (a.modTime, b.modTime);
        case ratingColumn: return ordered (a.rating, b.rating);
        // Compared as numbers, so 90 comes before 120; as text it would come after.
        case bpmColumn:    return ordered (a.tempo, b.tempo);
        case nameColumn: case authorColumn: case keyColumn: case quantizeColumn:
        case signatureColumn: case typeColumn: case categoryColumn:
            // compare gives a negative number when a comes first, so testing it against 0 fits
            // both directions: "Bass" against "Lead" is true forwards and false backwards.
            return ordered (textOf (a, sortColumn).compare (textOf (b, sortColumn)), 0);
        default:           return false;
    }
}

void RiffPresetContent::onRowDoubleClicked (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    // The choice is stored before the message goes out, so that it is there when a listener asks
    // for it. A window that is no broadcaster gets no message, and the choice waits.
    loadPreset (rows[(size_t) row]);
    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (window))
        broadcaster->sendChangeMessage();
}

bool RiffPresetContent::loadPreset (const PresetInfo& info)
{
    // Nothing is read from disk here. A new choice replaces one that was not taken yet.
    choice = info;
    return true;
}

std::optional<PresetInfo> RiffPresetContent::takeChoice()
{
    // Leaves choice empty, so a second call without a new choice returns nullopt.
    return std::exchange (choice, std::nullopt);
}

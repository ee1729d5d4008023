/*
 * Extends the base preset browser with a type box and folds the type into its filtering, search,
 * layout and painting. The filter tests ask the base first; the type then narrows the filter but
 * widens the search. The filter and layout overrides accept a type box that does not exist yet,
 * while paint needs it.
 */
#include "ui/GlobalPresetContent.h"

#include "presets/ZnPresetManager.h"
#include "resources/BinaryDataCommon.h"
#include "ui/GlobalPresetSaveDialog.h"
#include "ui/ZnLookAndFeelV2.h"

GlobalPresetContent::GlobalPresetContent (juce::Component* window, XRDParameterList* list, ZnPresetManager& manager)
    : PresetContent (window, list, Global, manager)
{
    setKindIcon (BinaryDataCommon::temp_binary_data_475, BinaryDataCommon::temp_binary_data_475Size);
    buildTable ({ { "Name", 130, 130, Field::name }, { "LMTime", 120, 120, Field::time }, { "Type", 80, 80, Field::type },
                  { "Cat", 100, 40, Field::category }, { "Author", 120, 40, Field::author }, { "Rat", 85, 85, Field::rating } },
                { 0.26f, 0.26f, 0.15f, 0.1f, 0.1f, 0.1f });

    typeFilter = std::make_unique<ZnSimpleComboBox> (this, BinaryDataCommon::temp_binary_data_498,
                                                     BinaryDataCommon::temp_binary_data_498Size);
    typeFilter->addItem ("All", 1);
    typeFilter->addItemList (GlobalPresetSaveDialog::typeStrings_, 2);
    typeFilter->setSelectedId (1, juce::dontSendNotification);
    typeFilter->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    addAndMakeVisible (*typeFilter);

    // Follows the creation of the type box, since layOutFilters gives it bounds only once it
    // exists.
    setSize (1320, 420);
    filterList (manager.getPresets (tree.getCurrentFolder()));
}

GlobalPresetContent::~GlobalPresetContent()
{
    typeFilter->setLookAndFeel (nullptr);
    removeChildComponent (typeFilter.get());
}

void GlobalPresetContent::layOutFilters (int width, int height)
{
    // Caption widths shift the row, keeping it roughly centred. With width 1320, c = 30 and t =
    // 34, x is 30 + 370 + 20 = 420, x2 is 584, and the search field spans 740 to 940.
    const int c = textWidth (juce::translate ("Cat"));
    const int t = textWidth (juce::translate ("Type"));
    const int x = c + (width - c - t - 516) / 2 + 20;
    const int y = height - 47;
    const int x2 = x + t + 130;
    categoryFilter->setBounds (x, y, 100, 26);
    if (typeFilter != nullptr)
        typeFilter->setBounds (x2, y, 100, 26);
    searchButton->setBounds (x2 + 120, y, 26, 26);
    searchField->setBounds (x2 + 156, y, 200, 26);
}

void GlobalPresetContent::paint (juce::Graphics& g)
{
    PresetContent::paint (g);
    paintCaption (g, "Type", *typeFilter);
}

bool GlobalPresetContent::passesFilters (const PresetInfo& info) const
{
    // Id 1 is "All" and lets every type through; otherwise the type must equal the chosen text,
    // ignoring case.
    return PresetContent::passesFilters (info)
        && (typeFilter == nullptr || typeFilter->getSelectedId() == 1 || info.type.equalsIgnoreCase (typeFilter->getText()));
}

bool GlobalPresetContent::matchesSearch (const PresetInfo& info, const juce::String& search) const
{
    return PresetContent::matchesSearch (info, search) || info.type.containsIgnoreCase (search);
}

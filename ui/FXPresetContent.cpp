/*
 * Fills in the effect version of the preset browser by giving the PresetContent base its icon,
 * columns and size.
 */
#include "ui/FXPresetContent.h"

#include "resources/BinaryDataCommon.h"

FXPresetContent::FXPresetContent (juce::Component* window, XRDParameterList* list, PresetType kind, ZnPresetManager& manager)
    : PresetContent (window, list, kind, manager)
{
    setKindIcon (BinaryDataCommon::temp_binary_data_473, BinaryDataCommon::temp_binary_data_473Size);
    buildTable ({ { "Name", 130, 130, Field::name }, { "LMTime", 120, 120, Field::time },
                  { "Author", 120, 40, Field::author }, { "Rat", 85, 85, Field::rating },
                  { "Cat", 100, 40, Field::category } },
                { 0.25f, 0.2f, 0.18f, 0.15f, 0.13f });
    // setSize calls resized at once when the size changes, so it comes after the table is built.
    setSize (820, 420);
}

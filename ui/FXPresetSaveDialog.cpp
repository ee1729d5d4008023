/*
 * Gives the save dialog the effect icon and writes the preset from the dialog's author and
 * category fields.
 */
#include "ui/FXPresetSaveDialog.h"

#include "parameters/LocalParameters.h"
#include "parameters/XRDPresetBinding.h"
#include "resources/BinaryDataCommon.h"

FXPresetSaveDialog::FXPresetSaveDialog (juce::ChangeListener* listener, XRDParameterList* list, PresetType kind)
    : PresetSaveDialog (listener, list, kind)
{
    setKindIcon (BinaryDataCommon::temp_binary_data_473, BinaryDataCommon::temp_binary_data_473Size);
}

bool FXPresetSaveDialog::savePreset (const juce::String& path)
{
    if (paramList_ == nullptr || manager_ == nullptr)
        return false;
    // Turns the box's item id into an index from 0: id 3 gives 2, and no selection, id 0, gives
    // -1.
    return XRDPresetBinding::saveFXPreset (*paramList_, *manager_, path, authorField_->getText(),
                                           categoryBox_->getSelectedId() - 1);
}

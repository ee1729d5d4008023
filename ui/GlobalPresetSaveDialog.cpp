/*
 * Adds a type choice to the base save dialog and passes it on with the path, author and category
 * when the preset is written. The box starts from the type in the library's current preset
 * template. Painting and layout run the base's version first, then place the type row relative to
 * the category box.
 */
#include "ui/GlobalPresetSaveDialog.h"

#include "parameters/LocalParameters.h"
#include "parameters/XRDPresetBinding.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

// Ids follow list positions: "Strum" at index 2 is id 3 here, but id 4 in the browser's filter,
// where "All" takes id 1.
const juce::StringArray GlobalPresetSaveDialog::typeStrings_ { "Lead", "Rhythm", "Strum", "Ambience", "Slap", "Other" };

GlobalPresetSaveDialog::GlobalPresetSaveDialog (juce::ChangeListener* listener, XRDParameterList* list)
    : PresetSaveDialog (listener, list, Global)
{
    typeBox_ = std::make_unique<ZnSimpleComboBox> (nullptr, BinaryDataCommon::temp_binary_data_542,
                                                   BinaryDataCommon::temp_binary_data_542Size);
    typeBox_->addItemList (typeStrings_, 1);
    typeBox_->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    if (manager_ != nullptr)
    {
        // Case-sensitive: a type the list does not hold exactly selects nothing.
        const int index = typeStrings_.indexOf (manager_->presetTemplate.type, false);
        if (index >= 0)
            typeBox_->setSelectedId (index + 1, juce::dontSendNotification);
    }
    addAndMakeVisible (*typeBox_);
    setKindIcon (BinaryDataCommon::temp_binary_data_475, BinaryDataCommon::temp_binary_data_475Size);
    // Comes last so that the resulting resized call finds the type box and places it.
    setSize (width, height);
}

GlobalPresetSaveDialog::~GlobalPresetSaveDialog()
{
    typeBox_->setLookAndFeel (nullptr);
}

bool GlobalPresetSaveDialog::savePreset (const juce::String& path)
{
    if (paramList_ == nullptr || manager_ == nullptr)
        return false;
    // With no type selected the id is 0, and an empty type is saved.
    return XRDPresetBinding::saveGlobalPreset (*paramList_, *manager_, path, authorField_->getText(), chosenCategory(),
                                               typeBox_->getSelectedId() > 0 ? typeBox_->getText() : juce::String());
}

void GlobalPresetSaveDialog::paint (juce::Graphics& g)
{
    PresetSaveDialog::paint (g);
    g.drawText (juce::translate ("Type"), categoryBox_->getX() + 176, typeBox_->getY() + 6, 54, 14,
                juce::Justification::centredLeft, true);
}

void GlobalPresetSaveDialog::resized()
{
    PresetSaveDialog::resized();
    if (typeBox_ != nullptr)
        typeBox_->setBounds (382, categoryBox_->getY() + 36, 100, 26);
}

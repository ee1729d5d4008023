/*
 * Builds and lays out the riff playback and export options and carries their changes out by two
 * routes. The constructor fills the controls from the parameter list. The switches and the note
 * display are then written to the settings store first and copied into the list, and the two
 * export switches also into the riff player. The metronome sound goes to the processor as a
 * parameter, while the slider pairs are left to the listener methods of the base class. Painting
 * reads the positions of some controls, so the captions depend on the bounds given in resized.
 */
#include "settings/RiffboxPage.h"

#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnVocabulary.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnPluginController.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/XRDRiffbox.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;
} // namespace

// The slider and the value box of a pair get the same parameter id, so both edit one parameter.
// The three switches and the note display box get no id, which is why their state is loaded by
// hand below.
RiffboxPage::RiffboxPage (juce::Component* dragTarget, ZnPluginExtAPI* apiIn, XRDParameterList* listIn,
                          ZnPluginController* controllerIn)
    : ZnSettingsPage (dragTarget, apiIn, listIn, controllerIn),
      exportHumaniseBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      autoScrollBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      exportStringForceBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      noteDisplayBox (this, temp_binary_data_543, temp_binary_data_543Size),
      metronomeBox (this, temp_binary_data_543, temp_binary_data_543Size, listIn, R_Metronome_Snd),
      metronomeVelocitySlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, R_Metronome_Vel),
      metronomeVelocityValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, R_Metronome_Vel,
                              "Metronome Velocity", false),
      swingSlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, R_Swing),
      swingValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, R_Swing, "Riff Swing", false),
      velocityHumaniseSlider (this, 1.0, temp_binary_data_544, temp_binary_data_544Size, barFrames, listIn, R_Vel_Hum),
      velocityHumaniseValue (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, listIn, R_Vel_Hum,
                             "Riff Vel Hum", false)
{
    exportHumaniseBox.setTooltip (exportHumaniseTooltip);
    exportStringForceBox.setTooltip (exportStringForceTooltip);
    autoScrollBox.setTooltip (autoScrollTooltip);
    noteDisplayBox.setTooltip (noteDisplayTooltip);
    using Tipped = std::initializer_list<juce::SettableTooltipClient*>;
    // Combo boxes and sliders share setTooltip only through this base, so the list is typed by it;
    // pointers of several control types would not form one list on their own.
    for (auto* s : Tipped { &metronomeBox, &metronomeVelocitySlider, &metronomeVelocityValue, &swingSlider, &swingValue,
                            &velocityHumaniseSlider, &velocityHumaniseValue })
        s->setTooltip ({});

    // The look is set on these two boxes one by one, so the destructor has to take it off the same
    // two.
    for (auto* box : std::initializer_list<juce::ComboBox*> { &noteDisplayBox, &metronomeBox })
    {
        box->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
        box->setJustificationType (juce::Justification::centredLeft);
    }
    // Item ids start at 1 because JUCE keeps 0 for "nothing selected". The rest of the page works
    // with indexes from 0, so the third type has id 3 and index 2.
    for (int i = 0; i < numRiffNoteDispTypes; ++i)
        noteDisplayBox.addItem (riffNoteDispTypes[i], i + 1);
    // The position of a name is the value of the parameter: comboBoxChanged sends this index and
    // the constructor selects by it, so reordering the names changes what a stored value means.
    for (int i = 0; i < XRDRiffbox::metronomeSoundNames_.size(); ++i)
        metronomeBox.addItem (XRDRiffbox::metronomeSoundNames_[i], i + 1);

    // Without a list the controls keep their own initial state. Loading sends no notification, as
    // the page's own handlers would otherwise write the same values straight back.
    if (list != nullptr)
    {
        exportHumaniseBox.setToggleState (list->exportHumanise_, juce::dontSendNotification);
        exportStringForceBox.setToggleState (list->exportStringForce_, juce::dontSendNotification);
        autoScrollBox.setToggleState (list->autoScroll_, juce::dontSendNotification);
        noteDisplayBox.setSelectedItemIndex (list->riffNoteDisplayType_, juce::dontSendNotification);
        // The cast cuts off a fraction, so 2.0 selects the third sound. An index outside the items
        // selects nothing.
        metronomeBox.setSelectedItemIndex ((int) list->getParameter (R_Metronome_Snd), juce::dontSendNotification);
    }

    addAll ({ &exportHumaniseBox, &exportStringForceBox, &autoScrollBox, &noteDisplayBox, &metronomeBox,
              &metronomeVelocitySlider, &metronomeVelocityValue, &swingSlider, &swingValue, &velocityHumaniseSlider,
              &velocityHumaniseValue });
    // The size is set after the controls are added, and the change of size calls resized, which
    // places them.
    setSize (pageWidth, pageHeight);
}

// The look is shared and was only lent to these boxes, so their reference to it is dropped before
// they are destroyed.
RiffboxPage::~RiffboxPage()
{
    noteDisplayBox.setLookAndFeel (nullptr);
    metronomeBox.setLookAndFeel (nullptr);
}

// Rows are 30 pixels apart and a control is centred on its caption: the note display box spans 119
// to 145 and its caption 117 to 147, both around 132. Moving a row means changing this table and
// the one in paint together.
void RiffboxPage::resized()
{
    place ({
        { exportHumaniseBox, { 32, 29, 15, 15 } },
        { exportStringForceBox, { 32, 59, 15, 15 } },
        { autoScrollBox, { 32, 89, 15, 15 } },
        { noteDisplayBox, { 113, 119, 200, 26 } },
        { metronomeBox, { 113, 149, 200, 26 } },
        { metronomeVelocitySlider, { 162, 179, 290, 26 } },
        { metronomeVelocityValue, { 462, 179, 30, 26 } },
        { swingSlider, { 162, 209, 290, 26 } },
        { swingValue, { 462, 209, 30, 26 } },
        { velocityHumaniseSlider, { 162, 239, 290, 26 } },
        { velocityHumaniseValue, { 462, 239, 30, 26 } },
    });
}

void RiffboxPage::paint (juce::Graphics& g)
{
    drawFrame (g, { 17.5f, 16.5f, 543.0f, 256.0f });
    const auto left = juce::Justification::centredLeft;
    // A caption that names a control gives way to it. The area of "MetronomeVel" runs from 32 to
    // 182, but its slider starts at 162, so the text has to fit before 158.
    drawCaptions (g, {
        { "ExportHum", { 57, 22, 150, 30 } },
        { "ExportStrF", { 57, 52, 150, 30 } },
        { "AutoScroll", { 57, 82, 100, 30 } },
        { "NoteDisp", { 32, 117, 100, 30 }, left, &noteDisplayBox },
        { "Metronome", { 32, 147, 100, 30 }, left, &metronomeBox },
        { "MetronomeVel", { 32, 177, 150, 30 }, left, &metronomeVelocitySlider },
        { "Swing", { 32, 207, 100, 30 }, left, &swingSlider },
        { "VelHum", { 32, 237, 150, 30 }, left, &velocityHumaniseSlider },
    });
}

// The setting is written even when there is no list or riff player to update, so the choice is
// stored in any case.
void RiffboxPage::buttonClicked (juce::Button* b)
{
    // The player may be null although the list is there, so the two are tested separately below.
    auto* riff = list != nullptr ? list->riffPlayer_ : nullptr;
    const bool on = b->getToggleState();
    if (b == &exportHumaniseBox)
    {
        writeOption ("riffDoesExportHum", switchText (on));
        if (list != nullptr)
            list->exportHumanise_ = on;
        // The player holds its own copy of the flag, which has to change together with the list's.
        if (riff != nullptr)
            riff->exportHumanise.store (on);
    }
    else if (b == &exportStringForceBox)
    {
        writeOption ("riffDoesExportStrF", switchText (on));
        if (list != nullptr)
            list->exportStringForce_ = on;
        if (riff != nullptr)
            riff->exportStringNotes.store (on);
    }
    else if (b == &autoScrollBox)
    {
        // Auto scroll is not passed to the riff player; the setting and the list are all that is
        // updated.
        writeOption ("riffAutoScroll", switchText (on));
        if (list != nullptr)
            list->autoScroll_ = on;
    }
}

void RiffboxPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &noteDisplayBox)
    {
        // An empty selection gives -1, which must not reach the list as a display type.
        const int index = noteDisplayBox.getSelectedItemIndex();
        if (index < 0)
            return;
        // The store receives the item's text and the list its index, so renaming an entry of the
        // type names also changes what is stored.
        writeOption ("riffNoteDisp", noteDisplayBox.getText());
        if (list != nullptr)
            list->riffNoteDisplayType_ = index;
        // Raised after the list has the new type, so that the handler of the flag finds it there.
        raiseFlag (ZnPluginController::riffNoteDisplayChanged);
    }
    else if (box == &metronomeBox && api != nullptr && metronomeBox.getSelectedItemIndex() >= 0)
    {
        api->setParameterFromGUI (R_Metronome_Snd, (float) metronomeBox.getSelectedItemIndex(), &metronomeBox);
    }
}

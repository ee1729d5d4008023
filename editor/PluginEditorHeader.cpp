// The editor's header: string tuners and their labels, the headstock, the
// forced-string marker and the tables that place them and the fretboard.
#include "editor/PluginEditor.h"

#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"
#include "ui/ZnFontInfo.h"

// Three rows per tuner slot, for the values 0, -1 and -2 in that order, starting with the 4E
// string in slot 0. tunerTextIndex relies on this layout: slot 2 at value -1 gives row 7, "String:
// 2D Tuner: -1".
const std::array<const char*, 12> Qel2AudioProcessorEditor::tunerTexts1_ {
    "String: 4E Tuner: 0", "String: 4E Tuner: -1", "String: 4E Tuner: -2",
    "String: 3A Tuner: 0", "String: 3A Tuner: -1", "String: 3A Tuner: -2",
    "String: 2D Tuner: 0", "String: 2D Tuner: -1", "String: 2D Tuner: -2",
    "String: 1G Tuner: 0", "String: 1G Tuner: -1", "String: 1G Tuner: -2"
};

// Row for row parallel to tunerTexts1_, since one index reads both tables; a change of order must
// be made in both. The number in brackets drops by one per tuner step, as in 45, 44, 43 for slot
// 1.
const std::array<const char*, 12> Qel2AudioProcessorEditor::tunerTexts2_ {
    "Pitch: E1(40)", "Pitch: D#1(39)", "Pitch: D1(38)",
    "Pitch: A1(45)", "Pitch: G#1(44)", "Pitch: G1(43)",
    "Pitch: D2(50)", "Pitch: C#2(49)", "Pitch: C2(48)",
    "Pitch: G2(55)", "Pitch: F#2(54)", "Pitch: F2(53)"
};

// The order of the calls sets the stacking, as later children lie above earlier ones: tuners, then
// marker, headstock and fretboard. background_ must already hold its image, because buildFretBoard
// cuts the fretboard's picture out of it.
void Qel2AudioProcessorEditor::buildHeader()
{
    for (auto* label : { &tunerLabel1_, &tunerLabel2_ })
    {
        // Added hidden and without text; updateTunerLabels fills them in.
        addChildComponent (*label);
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffee8a));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        label->setFont (ZnFontInfo ("Helvetica", "Regular", 15.0f).getFont());
        label->setJustificationType (juce::Justification::centredLeft);
    }

    for (size_t slot = 0; slot < tuners_.size(); ++slot)
    {
        const bool lowStrings = slot < 2;
        // Slots 0 to 3 take the consecutive parameters 308 to 311, so the order of the slots is
        // also the order of the parameters.
        tuners_[slot] = std::make_unique<ZnTuner> (
            this, 0.0, lowStrings ? BinaryDataLocal::temp_binary_data_7 : BinaryDataLocal::temp_binary_data_8,
            lowStrings ? BinaryDataLocal::temp_binary_data_7Size : BinaryDataLocal::temp_binary_data_8Size, paramList_,
            firstTunerParameter + (int) slot);
        // All four tuners share this one pair of labels, so the text describes the slot that was
        // updated last.
        tuners_[slot]->linkedLabels = { &tunerLabel1_, &tunerLabel2_ };
        addAndMakeVisible (*tuners_[slot]);
    }

    addChildComponent (strManImage_);
    strManImage_.setImage (juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_216,
                                                            BinaryDataCommon::temp_binary_data_216Size));
    strManImage_.setSize (8, 9);
    strManImage_.setInterceptsMouseClicks (false, false);
    placeForcedStringMarker (paramList_->forcedString.load());

    addAndMakeVisible (headImage_);
    headImage_.setImage (juce::ImageCache::getFromMemory (BinaryDataLocal::temp_binary_data_4,
                                                          BinaryDataLocal::temp_binary_data_4Size));
    headImage_.setEnabled (false);
    // The headstock overlaps the lower tuners: it must not take their clicks.
    headImage_.setInterceptsMouseClicks (false, false);

    buildFretBoard();
}

int Qel2AudioProcessorEditor::tunerTextIndex (int slot, int value) noexcept
{
    // The clamp keeps the row inside the tables for slots 0 to 3: slot 3 at -2 gives 9 + 2 = 11,
    // the last row, and a value of 5 counts as 0 and gives row 9.
    return 3 * slot - juce::jlimit (-2, 0, value);
}

int Qel2AudioProcessorEditor::tunerSlotOf (const juce::Slider* s) const noexcept
{
    for (size_t slot = 0; slot < tuners_.size(); ++slot)
        if (s != nullptr && s == tuners_[slot].get())
            return (int) slot;
    return -1;
}

void Qel2AudioProcessorEditor::updateTunerLabels (int slot)
{
    // Rounds to the nearest step, where a plain cast would cut towards zero: -1.9 becomes -2, not
    // -1.
    const int value = (int) std::lround (tuners_[(size_t) slot]->getValue());
    const auto row = (size_t) tunerTextIndex (slot, value);
    tunerLabel1_.setText (tunerTexts1_[row], juce::dontSendNotification);
    tunerLabel2_.setText (tunerTexts2_[row], juce::dontSendNotification);
}

void Qel2AudioProcessorEditor::sliderValueChanged (juce::Slider* s)
{
    // Sliders that are not automation controls, or that have a negative parameter id, send nothing
    // to the processor.
    if (auto* control = dynamic_cast<ZnAutomationControl*> (s); control != nullptr && control->paramId_ >= 0)
        processor_.setParameterFromGUI (control->paramId_, (float) s->getValue(), control);

    const int slot = tunerSlotOf (s);
    if (slot < 0)
        return;
    // Reached by the four tuners only, and after the new value has gone to the processor, so that
    // the riff page's re-check follows the change.
    updateTunerLabels (slot);
    tuningChanged();
}

void Qel2AudioProcessorEditor::sliderDragStarted (juce::Slider* s)
{
    // The condition must stay the same as in sliderDragEnded; otherwise a gesture could be begun
    // and not ended.
    if (auto* control = dynamic_cast<ZnAutomationControl*> (s); control != nullptr && control->paramId_ >= 0)
        paramList_->beginParameterChangeGesture (control->paramId_);
}

void Qel2AudioProcessorEditor::sliderDragEnded (juce::Slider* s)
{
    if (auto* control = dynamic_cast<ZnAutomationControl*> (s); control != nullptr && control->paramId_ >= 0)
        paramList_->endParameterChangeGesture (control->paramId_);
}

void Qel2AudioProcessorEditor::placeForcedStringMarker (int s)
{
    if (s < 0 || s > 3)
    {
        strManImage_.setVisible (false);
        return;
    }
    // Rows run from top to bottom against the string number: string 3 takes row 0 at y 172, string
    // 0 takes row 3 at y 235.
    const auto row = (size_t) (3 - s);
    strManImage_.setTopLeftPosition (strManX_[row], strManY_[row]);
    strManImage_.setVisible (true);
}

/*
 * Extends the preset save dialog with the musical details of a riff. The constructor fills the
 * fields from the riff and the given settings, and buttonClicked() stops a save with a bad tempo
 * before the base dialog acts on it. savePreset() then writes a copy to disk and changes the live
 * riff only once that has succeeded, holding the riff replacement lock. Layout and captions both
 * follow the position of the base dialog's category box.
 */
#include "ui/ZnRiffSaveWindowV1.h"

#include "riffbox/ZnRiffReplacement.h"

#include "foundation/ZnDialogService.h"
#include "foundation/ZnUtility.h"
#include "foundation/ZnVocabulary.h"
#include "parameters/LocalParameters.h"
#include "presets/ZnPresetManager.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/ZnRiff.h"
#include "ui/PresetDialogBoxes.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
// Item ids are row + 1, because a combo box uses id 0 for no selection. A row outside the list,
// such as a key of -1, leaves the box empty.
std::unique_ptr<ZnSimpleComboBox> makeBox (const juce::StringArray& items, int selectedRow)
{
    auto box = std::make_unique<ZnSimpleComboBox> (nullptr, BinaryDataCommon::temp_binary_data_542,
                                                   BinaryDataCommon::temp_binary_data_542Size);
    box->addItemList (items, 1);
    if (selectedRow >= 0 && selectedRow < items.size())
        box->setSelectedId (selectedRow + 1, juce::dontSendNotification);
    box->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    return box;
}

std::unique_ptr<FXLabelWhite> makeField (const char* image, int size, const juce::String& text)
{
    auto field = std::make_unique<FXLabelWhite> (nullptr, image, size);
    field->setEditable (true, false, false);
    field->setJustificationType (juce::Justification::centredLeft);
    field->setText (text, juce::dontSendNotification);
    return field;
}

/** The selected row of a box, -1 when none is selected. */
int rowOf (const juce::ComboBox& box)
{
    return box.getSelectedId() - 1;
}

// Offset 6 centres the 14-pixel caption on a 26-pixel field: 6 + 14 + 6 = 26.
void drawCaption (juce::Graphics& g, const juce::String& key, int x, const juce::Component& beside, int width)
{
    g.drawText (juce::translate (key), x, beside.getY() + 6, width, 14, juce::Justification::centredLeft, true);
}
} // namespace

ZnRiffSaveWindowV1::ZnRiffSaveWindowV1 (XRDParameterList* list, ZnRiff& riff, int signature, int quantize, int bpm)
    : PresetSaveDialog (nullptr, list, Riff), riff_ (riff)
{
    // A name that differs only in case is left as the base dialog set it. Otherwise the riff's
    // name is used without its asterisks.
    if (! nameField_->getText().equalsIgnoreCase (riff.name))
        nameField_->setText (riff.name.removeCharacters ("*"), juce::dontSendNotification);
    setKindIcon (BinaryDataCommon::temp_binary_data_476, BinaryDataCommon::temp_binary_data_476Size);
    categoryBox_->setSelectedId (riff.category + 1, juce::dontSendNotification);

    keyBox_ = makeBox (NOTE_NAMES, riff.key);
    typeBox_ = makeBox (ZnRiff::typeNames_, riff.type);
    signatureBox_ = makeBox (juce::StringArray (TIME_SIGNATURES, numTimeSignatures), signature);
    quantizeBox_ = makeBox (juce::StringArray (QUANTIZES, numQuantizes), quantize);
    using namespace BinaryDataCommon;
    bpmField_ = makeField (temp_binary_data_545, temp_binary_data_545Size, juce::String (bpm));
    chordField_ = makeField (temp_binary_data_546, temp_binary_data_546Size, riff.chord);

    for (juce::Component* c : { (juce::Component*) keyBox_.get(), (juce::Component*) typeBox_.get(),
                                (juce::Component*) signatureBox_.get(), (juce::Component*) quantizeBox_.get(),
                                (juce::Component*) bpmField_.get(), (juce::Component*) chordField_.get() })
        addAndMakeVisible (c);
    // Comes after all the fields exist, because resized() places each of them.
    setSize (width, windowHeight);
}

ZnRiffSaveWindowV1::~ZnRiffSaveWindowV1()
{
    // Cleared first, so that hiding the window during teardown no longer calls the owner.
    onHidden = nullptr;
    for (auto* box : { quantizeBox_.get(), signatureBox_.get(), keyBox_.get(), typeBox_.get() })
        box->setLookAndFeel (nullptr);
}

int ZnRiffSaveWindowV1::tempoOf (const juce::String& text)
{
    return ZnUtility::leadingInteger (text);
}

void ZnRiffSaveWindowV1::buttonClicked (juce::Button* b)
{
    const int tempo = tempoOf (bpmField_->getText());
    // The tempo is checked only for the save button, and not while an earlier question is still
    // open; such presses go straight to the base dialog.
    if (b == saveButton_.get() && ! isWaitingForAnswer() && (tempo < ZnRiff::minTempo || tempo > ZnRiff::maxTempo))
    {
        ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteAlert ("Warning", badTempoText), {});
        return;
    }
    PresetSaveDialog::buttonClicked (b);
}

void ZnRiffSaveWindowV1::visibilityChanged()
{
    if (! isVisible() && onHidden)
        onHidden();
}

bool ZnRiffSaveWindowV1::savePreset (const juce::String& path)
{
    const int tempo = tempoOf (bpmField_->getText());
    // The field is read and checked again here, so an out-of-range tempo cannot reach the file by
    // another route into this method.
    if (paramList_ == nullptr || tempo < ZnRiff::minTempo || tempo > ZnRiff::maxTempo)
        return false;

    // Edits go to a copy, so a failed save leaves the live riff as it was.
    ZnRiff copy = riff_;
    copy.path = path.upToLastOccurrenceOf ("/", false, false);
    // For "Riffs/Rock/Solo.v2.riff" the folder is "Riffs/Rock" and the name "Solo.v2"; only the
    // last extension is cut.
    copy.name = path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
    copy.author = authorField_->getText();
    copy.category = juce::jmax (0, rowOf (*categoryBox_));
    // The key may stay -1 for no selection, whereas the category, signature, quantize and type
    // rows fall back to 0.
    copy.key = rowOf (*keyBox_);
    copy.timeSignature = juce::jmax (0, rowOf (*signatureBox_));
    copy.quantize = juce::jmax (0, rowOf (*quantizeBox_));
    copy.tempo = tempo;
    copy.type = juce::jmax (0, rowOf (*typeBox_));
    copy.chord = chordField_->getText();
    if (! paramList_->saveRiff (copy))
        return false;

    // The notes stay the riff's own (pointers into them stay valid). A
    // host's save on its own thread copies the riff meanwhile.
    std::unique_lock<std::recursive_mutex> riffLock (ZnRiffReplacement::lock());
    riff_.path = copy.path;
    riff_.name = copy.name;
    riff_.author = copy.author;
    riff_.category = copy.category;
    riff_.key = copy.key;
    riff_.timeSignature = copy.timeSignature;
    riff_.quantize = copy.quantize;
    riff_.tempo = copy.tempo;
    riff_.type = copy.type;
    riff_.chord = copy.chord;
    riff_.setSaveState (true);
    // Released before the folder and manager calls, so the lock covers only the change to the riff
    // itself.
    riffLock.unlock();
    paramList_->setRiffFolder (copy.path);
    if (manager_ != nullptr)
    {
        manager_->fileCreated (juce::File (path));
        manager_->usePreset (path, true);
    }
    return true;
}

void ZnRiffSaveWindowV1::paint (juce::Graphics& g)
{
    PresetSaveDialog::paint (g);
    drawCaption (g, "BPM", 342, *bpmField_, 80);
    drawCaption (g, "Signature", 41, *signatureBox_, 80);
    drawCaption (g, "Quantize", 301, *quantizeBox_, 80);
    drawCaption (g, "Key", 41, *keyBox_, 80);
    drawCaption (g, "Type", 301, *typeBox_, 80);
    drawCaption (g, "Chord", 41, *chordField_, 80);
}

void ZnRiffSaveWindowV1::resized()
{
    PresetSaveDialog::resized();
    // A resize that arrives before the constructor has made the fields gets the base layout only.
    if (bpmField_ == nullptr)
        return;
    // Rows are 36 pixels apart, with BPM sharing the category's row: a category box at 100 puts
    // signature and quantize at 136, key and type at 172 and the chord at 208.
    const int categoryY = categoryBox_->getY();
    bpmField_->setBounds (422, categoryY, 60, 26);
    signatureBox_->setBounds (122, categoryY + 36, 100, 26);
    quantizeBox_->setBounds (382, categoryY + 36, 100, 26);
    keyBox_->setBounds (122, categoryY + 72, 100, 26);
    typeBox_->setBounds (382, categoryY + 72, 100, 26);
    chordField_->setBounds (122, categoryY + 108, 360, 26);
}

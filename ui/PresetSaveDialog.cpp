/*
 * Lays out a small form, turns its fields into a file path and takes the user through the
 * questions between a click on Save and a written file. The constructor fills the fields from the
 * library's template and keeps a target folder, which the file chooser can later change. Save
 * builds the path from folder, name and extension, checks it, and calls the subclass's writer at
 * once or after a replace question. The chooser writes nothing; it refills the folder and the
 * name. One waiting flag, set before the replace question or the chooser and cleared in the
 * callback, keeps Save and Browse from starting a second one.
 */
#include "ui/PresetSaveDialog.h"
#include "ui/PresetPaths.h"

#include "foundation/ZnDialogService.h"
#include "foundation/ZnVocabulary.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/PresetComponentBase.h"
#include "ui/PresetDialogBoxes.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using PresetPaths::folderOf;

// Uses the font and colour already set on g. Text wider than area is shortened with an ellipsis,
// which a long folder path can need.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.drawText (text, area, juce::Justification::centredLeft, true);
}
} // namespace

// With a null manager_ the text fields, title_, targetFolder_ and saveExtension_ stay empty, and
// save and browse return before they would use the library.
PresetSaveDialog::PresetSaveDialog (juce::ChangeListener* listener, XRDParameterList* list, PresetType kind)
    : WhiteComponent (nullptr, false), paramList_ (list), kind_ (kind), manager_ (PresetComponentBase::libraryOf (list, kind))
{
    if (listener != nullptr)
        addChangeListener (listener);
    backgroundColour = juce::Colour (0xFFF6F6F6);

    using namespace BinaryDataCommon;
    browseButton_ = std::make_unique<FXClickTextButton> (this, temp_binary_data_538, temp_binary_data_538Size);
    browseButton_->setButtonText ("Browse");
    saveButton_ = std::make_unique<FXClickTextButton> (this, temp_binary_data_538, temp_binary_data_538Size);
    saveButton_->setButtonText ("Save");
    for (auto* b : { browseButton_.get(), saveButton_.get() })
        b->setTextColour (juce::Colour (0xFF3C3C3C));
    closeButton_ = std::make_unique<FXClickButton> (this, temp_binary_data_503, temp_binary_data_503Size, true);
    closeButton_->hoverImage = juce::ImageCache::getFromMemory (temp_binary_data_463, temp_binary_data_463Size);

    categoryBox_ = std::make_unique<ZnSimpleComboBox> (nullptr, temp_binary_data_543, temp_binary_data_543Size);
    // Ids start at 1 because 0 means "nothing selected" to a JUCE combo box; chosenCategory
    // subtracts the 1 again.
    for (int i = 0; i < numCategories; ++i)
        categoryBox_->addItem (CATEGORIES[i], i + 1);
    categoryBox_->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());

    authorField_ = std::make_unique<FXLabelWhite> (nullptr, temp_binary_data_546, temp_binary_data_546Size);
    nameField_ = std::make_unique<FXLabelWhite> (nullptr, temp_binary_data_546, temp_binary_data_546Size);
    for (auto* field : { authorField_.get(), nameField_.get() })
    {
        field->setEditable (true, false, false);
        field->setJustificationType (juce::Justification::centredLeft);
    }

    for (juce::Component* c : { (juce::Component*) browseButton_.get(), (juce::Component*) saveButton_.get(),
                                (juce::Component*) closeButton_.get(), (juce::Component*) categoryBox_.get(),
                                (juce::Component*) authorField_.get(), (juce::Component*) nameField_.get() })
        addAndMakeVisible (c);

    if (manager_ != nullptr)
    {
        const auto& t = manager_->presetTemplate;
        // A template category that matches none of the names leaves the box without a selection,
        // and chosenCategory then returns an empty string.
        for (int i = 0; i < numCategories; ++i)
            if (CATEGORIES[i].equalsIgnoreCase (t.category))
            {
                categoryBox_->setSelectedId (i + 1, juce::dontSendNotification);
                break;
            }
        authorField_->setText (t.author, juce::dontSendNotification);
        nameField_->setText (t.name, juce::dontSendNotification);
        // A template path of "/Lib/Bass/Deep.abc" gives "/Lib/Bass". An empty path gives an empty
        // folder, which the library's root replaces.
        targetFolder_ = folderOf (t.path);
        if (targetFolder_.isEmpty())
            targetFolder_ = manager_->root.path;
        // Kept as a pattern such as "*.abc"; composePath drops the star.
        saveExtension_ = "*." + manager_->extensions[0];
        title_ = manager_->folderWord;
    }
    // Has to come last: the size change calls resized, which uses the fields and buttons without
    // null checks.
    setSize (width, height);
}

PresetSaveDialog::~PresetSaveDialog()
{
    categoryBox_->setLookAndFeel (nullptr);
}

void PresetSaveDialog::setKindIcon (const char* data, int size)
{
    kindIcon_ = std::make_unique<FXImageButton> (nullptr, data, size);
    addAndMakeVisible (*kindIcon_);
    // The constructor's layout ran before there was an icon, so the layout is repeated to place
    // it.
    resized();
}

juce::String PresetSaveDialog::chosenCategory() const
{
    const int id = categoryBox_->getSelectedId();
    // Id 0, no selection, would index CATEGORIES at -1, hence the range check. Id 3 gives
    // CATEGORIES[2].
    return id >= 1 && id <= numCategories ? CATEGORIES[id - 1] : juce::String();
}

juce::String PresetSaveDialog::composePath() const
{
    // Folder "/Lib/Bass", name "Deep" and pattern "*.abc" give "/Lib/Bass/Deep.abc".
    return targetFolder_ + "/" + nameField_->getText() + saveExtension_.substring (1);
}

void PresetSaveDialog::buttonClicked (juce::Button* b)
{
    // Tested before waiting_, so the cross works even while an answer is pending. It hides the
    // dialog and leaves destroying it to the owner.
    if (b == closeButton_.get())
        setVisible (false);
    else if (waiting_)
        return;
    else if (b == saveButton_.get())
        save();
    else if (b == browseButton_.get())
        browse();
}

void PresetSaveDialog::save()
{
    const auto name = nameField_->getText();
    if (name.isEmpty())
        return PresetDialogBoxes::showSystemBox (emptyNameText);
    // The set holds the path separators and the dot, so a name can neither lead into another
    // folder nor bring an extension of its own.
    if (name.containsAnyOf (forbiddenCharacters))
        return PresetDialogBoxes::showSystemBox (juce::String ("Name cannot contain ") + forbiddenCharacters);
    if (manager_ == nullptr)
        return;

    const auto path = composePath();
    const juce::File target (path);
    // Must come before the exists test, which is true for folders too and would lead to the
    // replace question.
    if (target.isDirectory())
        return PresetDialogBoxes::showSystemBox (folderExistsText);
    if (! target.exists())
        return write (path);

    waiting_ = true;
    // The path is captured by value: editing the name while the question is open does not change
    // which file is written.
    ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteQuestion ("Warning", replaceText), [self = juce::Component::SafePointer<PresetSaveDialog> (this), path] (int answer)
    {
        if (self == nullptr)
            return;
        // Cleared before the write, so that the user can try again if it fails.
        self->waiting_ = false;
        if (answer == 1)
            self->write (path);
    });
}

void PresetSaveDialog::write (const juce::String& path)
{
    if (savePreset (path))
    {
        // The change message is delivered asynchronously, so its listeners run after the dialog
        // has been hidden.
        setVisible (false);
        sendChangeMessage();
        return;
    }
    ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteAlert ("Warning", failedText), {});
}

void PresetSaveDialog::browse()
{
    if (manager_ == nullptr)
        return;
    ZnDialogService::FileRequest request;
    request.save = true;
    request.askBeforeReplacing = false;   // Save asks, once
    request.title = "Save File As";
    // juce::File expects an absolute path, so an empty or relative folder gives the chooser no
    // starting place.
    request.initialLocation = juce::File::isAbsolutePath (targetFolder_) ? juce::File (targetFolder_) : juce::File();
    juce::StringArray patterns;
    // Extensions "abc" and "xyz" become "*.abc;*.xyz".
    for (const auto& e : manager_->extensions)
        patterns.add ("*." + e);
    request.patterns = patterns.joinIntoString (";");

    waiting_ = true;
    ZnDialogService::get().chooseFile (request, [self = juce::Component::SafePointer<PresetSaveDialog> (this)] (const juce::File& chosen)
    {
        if (self == nullptr)
            return;
        self->waiting_ = false;
        // An empty File means that nothing was chosen; folder and name stay as they were.
        if (chosen == juce::File())
            return;
        const auto path = chosen.getFullPathName();
        self->targetFolder_ = folderOf (path);
        const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
        // The extension is taken off because composePath adds the library's first one: with "abc"
        // as that extension, a chosen "Deep.xyz" becomes "Deep" and is saved as "Deep.abc".
        self->nameField_->setText (fileName.contains (".") ? fileName.upToLastOccurrenceOf (".", false, false) : fileName,
                                   juce::dontSendNotification);
        // The folder is drawn by paint, not held by a child component, so a new one needs a
        // repaint to show.
        self->repaint();
    });
}

void PresetSaveDialog::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    const bool chinese = ZnLookAndFeelWhite::isChinese();
    const auto titleFont = (chinese ? ZnLookAndFeelWhite::titleCNFontInfo_ : ZnLookAndFeelWhite::titleENFontInfo_).getFont();
    g.setFont (titleFont);
    g.setColour (ZnLookAndFeelWhite::titleColour_);
    g.drawText (title_, 65, 25, (int) std::ceil (titleFont.getStringWidthFloat (title_)), 18,
                juce::Justification::centred, true);

    g.setFont (ZnLookAndFeelWhite::textFontInfo().getFont());
    g.setColour (ZnLookAndFeelWhite::textColour_);
    drawCaption (g, juce::translate ("Path"), { 42, 78, 32, 14 });
    drawCaption (g, targetFolder_, { 80, 78, 410, 14 });
    // The 6 centres a 14 pixel caption beside a 26 pixel field: (26 - 14) / 2.
    drawCaption (g, juce::translate ("Name"), { 41, nameField_->getY() + 6, 54, 14 });
    drawCaption (g, juce::translate ("Author"), { 41, authorField_->getY() + 6, 44, 14 });
    drawCaption (g, juce::translate ("Cat"), { 41, categoryBox_->getY() + 6, 54, 14 });
}

void PresetSaveDialog::resized()
{
    WhiteComponent::resized();
    if (kindIcon_ != nullptr)
        kindIcon_->setBounds (22, 21, 27, 27);
    // The rows hang off one another: name at 108, Browse at 144, author at 180, category at 216.
    // Save is placed from the bottom, at 268 for a height of 316.
    nameField_->setBounds (122, 108, 360, 26);
    browseButton_->setBounds (392, nameField_->getY() + 36, 90, 20);
    authorField_->setBounds (122, browseButton_->getY() + 36, 360, 26);
    categoryBox_->setBounds (122, authorField_->getY() + 36, 200, 26);
    saveButton_->setBounds (392, getHeight() - 48, 90, 20);
    closeButton_->setBounds (getWidth() - 41, 22, 26, 26);
}

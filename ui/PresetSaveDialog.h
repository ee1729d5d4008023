#pragma once

#include "presets/PresetType.h"
#include "ui/FXClickButton.h"
#include "ui/FXClickTextButton.h"
#include "ui/FXImageButton.h"
#include "ui/FXLabelWhite.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnSimpleComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XRDParameterList;
class ZnPresetManager;

/** The dialog that saves the current settings of one preset kind as a new
    file of the kind's library: name, author and category fields, "Browse"
    for another folder, "Save", and a close cross.

    Save checks the name, composes folder + "/" + name + "." + the library's
    first extension, refuses a folder at that path, asks before replacing a
    file, and lets the subclass write (savePreset). A successful save hides
    the dialog and sends one change message; a failed write keeps it open
    with an alert. Every box and chooser is asynchronous: its answer is
    ignored once the dialog is gone, and while a question or the chooser is
    pending, Save and Browse do nothing.

    Message thread only. The owner (a preset bar or another page) shows the
    dialog as a window of its own and destroys it; the library and the
    parameter list outlive it. Built for kinds with a library (0-4, 9). */
class PresetSaveDialog : public WhiteComponent, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    static constexpr const char* emptyNameText = "Name cannot be empty.";
    static constexpr const char* forbiddenCharacters = "/\\:*.?\"<>|";
    static constexpr const char* folderExistsText = "A folder with this name already exists.";
    static constexpr const char* replaceText = "The file is already existed, are you sure you want to replace it?";
    static constexpr const char* failedText =
        "Failed to save the preset, please check if the specified directory does exist on the file system!";
    static constexpr int width = 520;
    static constexpr int height = 316;

    /** listener (may be null) hears the change message after each save. */
    PresetSaveDialog (juce::ChangeListener* listener, XRDParameterList* list, PresetType kind);
    ~PresetSaveDialog() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Writes the preset file at path; true when it was written. */
    virtual bool savePreset (const juce::String& path) = 0;

    /** The path a save of the current name writes. */
    juce::String composePath() const;
    /** True while a question or the file chooser waits for its answer. */
    bool isWaitingForAnswer() const noexcept { return waiting_; }

    std::unique_ptr<FXClickTextButton> browseButton_;
    std::unique_ptr<FXClickTextButton> saveButton_;
    std::unique_ptr<ZnSimpleComboBox> categoryBox_;
    std::unique_ptr<FXLabelWhite> authorField_;
    std::unique_ptr<FXLabelWhite> nameField_;
    std::unique_ptr<FXClickButton> closeButton_;
    std::unique_ptr<FXImageButton> kindIcon_;
    XRDParameterList* const paramList_;
    const PresetType kind_;
    /** Not owned; null for a kind without a library (the dialog then saves nothing). */
    ZnPresetManager* const manager_;
    juce::String title_;
    juce::String saveExtension_;
    juce::String targetFolder_;

protected:
    /** The category chosen, or empty when none is. */
    juce::String chosenCategory() const;
    /** The kind icon: a 27 x 27 picture. */
    void setKindIcon (const char* data, int size);

private:
    void save();
    void browse();
    void write (const juce::String& path);

    bool waiting_ = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveDialog)
};

/*
 * Fills in message boxes for the dialog service: showSystemBox() shows its box at once, while the
 * white ones are returned for the caller to show, with whiteQuestion() adding two buttons to
 * whiteAlert().
 */
#include "ui/PresetDialogBoxes.h"

#include "ui/ZnAlertWindowComponentWhite.h"

void PresetDialogBoxes::showSystemBox (const juce::String& text)
{
    ZnDialogService::MessageBox box;
    box.iconType = juce::MessageBoxIconType::InfoIcon;
    box.title = systemTitle;
    box.message = text;
    // The empty callback means nobody waits for an answer.
    ZnDialogService::get().showMessageBox (box, {});
}

ZnDialogService::MessageBox PresetDialogBoxes::whiteAlert (const juce::String& title, const juce::String& text)
{
    ZnDialogService::MessageBox box;
    box.title = title;
    box.message = text;
    box.associatedComponent = &ZnAlertWindowComponentWhite::getDefault();
    return box;
}

ZnDialogService::MessageBox PresetDialogBoxes::whiteQuestion (const juce::String& title, const juce::String& text)
{
    auto box = whiteAlert (title, text);
    box.button1 = "Yes";
    box.button2 = "No";
    return box;
}

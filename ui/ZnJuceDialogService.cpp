/*
 * Hands message boxes, menus and file requests to JUCE's asynchronous windows, so each call
 * returns at once and the answer arrives later through the callback. Every callback is moved into
 * the window's completion lambda and may be empty. File choosers also need an owner while open, so
 * they stay in openChoosers until a later message removes them.
 */
#include "ui/ZnJuceDialogService.h"

void ZnJuceDialogService::showMessageBox (const MessageBox& box, ResultCallback onResult)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (box.iconType)
                       .withTitle (box.title)
                       .withMessage (box.message)
                       .withButton (box.button1.isEmpty() ? juce::String ("OK") : box.button1)
                       .withAssociatedComponent (box.associatedComponent);
    // The second button is added only on request, after the first, which falls back to "OK" when
    // unnamed.
    if (box.numButtons() > 1)
        options = options.withButton (box.button2);

    juce::AlertWindow::showAsync (options, [cb = std::move (onResult)] (int result) {
        if (cb)
            cb (result);
    });
}

void ZnJuceDialogService::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                         ResultCallback onResult)
{
    // Showing a menu is a non-const call, so it is made on a copy of the caller's const menu.
    juce::PopupMenu copy (menu);
    copy.showMenuAsync (options, [cb = std::move (onResult)] (int result) {
        if (cb)
            cb (result);
    });
}

void ZnJuceDialogService::chooseFile (const FileRequest& request, FileCallback onChosen)
{
    auto chooser = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns);
    // Taken before ownership moves into the list. It stays valid when the list grows, because only
    // the owning pointers move, not the chooser.
    auto* raw = chooser.get();
    openChoosers.push_back (std::move (chooser));

    int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // A folder request wins over save, so with both set the chooser opens for directories.
    if (request.folder)
        flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    else if (request.save)
        flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | (request.askBeforeReplacing ? juce::FileBrowserComponent::warnAboutOverwriting : 0);

    raw->launchAsync (flags, [this, raw, cb = std::move (onChosen)] (const juce::FileChooser& fc) {
        // Cancelling gives an empty File, which is still passed to the callback.
        const auto result = fc.getResult();
        // The chooser is still running this callback: free it afterwards.
        juce::MessageManager::callAsync ([this, raw] {
            // Searches by address because other choosers may have been added or removed in the
            // meantime, shifting positions.
            openChoosers.erase (std::remove_if (openChoosers.begin(), openChoosers.end(),
                                                [raw] (const auto& c) { return c.get() == raw; }),
                                openChoosers.end());
        });
        if (cb)
            cb (result);
    });
}

#pragma once

#include "foundation/ZnDialogService.h"

#include <memory>
#include <vector>

/** The product's dialog service: the framework's asynchronous message
    boxes, pop-up menus and file choosers. Open choosers are kept alive here
    until they answer. Message thread only. */
class ZnJuceDialogService : public ZnDialogService
{
public:
    ZnJuceDialogService() = default;
    ~ZnJuceDialogService() override = default;

    void showMessageBox (const MessageBox& box, ResultCallback onResult) override;
    void showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                        ResultCallback onResult) override;
    void chooseFile (const FileRequest& request, FileCallback onChosen) override;

private:
    std::vector<std::unique_ptr<juce::FileChooser>> openChoosers;

    JUCE_DECLARE_NON_COPYABLE (ZnJuceDialogService)
};

#pragma once

#include "foundation/ZnDialogService.h"

/** The dialog service in use while the UI has registered none (a plug-in
    without editor, a tool): shows nothing and answers as a dismissal would,
    0 (Cancel) for boxes and menus and no file for file requests. Answers
    are posted to the message loop like the real service's, so a caller
    never sees its callback run inside the call; without a message loop
    they are dropped. Message thread only. */
class ZnSilentDialogService : public ZnDialogService
{
public:
    void showMessageBox (const MessageBox&, ResultCallback onResult) override { answer (std::move (onResult)); }

    void showPopupMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&, ResultCallback onResult) override
    {
        answer (std::move (onResult));
    }

    void chooseFile (const FileRequest&, FileCallback onChosen) override
    {
        if (onChosen)
            juce::MessageManager::callAsync ([cb = std::move (onChosen)] { cb (juce::File()); });
    }

private:
    static void answer (ResultCallback onResult)
    {
        if (onResult)
            juce::MessageManager::callAsync ([cb = std::move (onResult)] { cb (0); });
    }
};

#pragma once

#include "foundation/ZnDialogService.h"

#include <vector>

/** A dialog service whose questions stay open until the test answers them
    (answer), as a user who takes their time; it records every box. */
class HoldingDialogService : public ZnDialogService
{
public:
    std::vector<MessageBox> boxes;
    std::vector<ResultCallback> pending;

    void showMessageBox (const MessageBox& box, ResultCallback onResult) override
    {
        boxes.push_back (box);
        pending.push_back (std::move (onResult));
    }
    void showPopupMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&, ResultCallback onResult) override
    {
        pending.push_back (std::move (onResult));
    }
    void chooseFile (const FileRequest&, FileCallback) override {}

    /** Answers the oldest open question; false when none is open. */
    bool answer (int result)
    {
        if (pending.empty())
            return false;
        auto callback = std::move (pending.front());
        pending.erase (pending.begin());
        if (callback)
            callback (result);
        return true;
    }
};

#pragma once

#include "foundation/ZnDialogService.h"

#include <deque>
#include <vector>

/** A dialog service for tests: answers from a script and records every
    request. Answers are delivered asynchronously (posted to the message
    loop, as the real service does) unless deliverSynchronously is set;
    pump the loop to receive them. A request with no scripted answer is
    answered 0 (Cancel, dismissed) or with no file. Install it with
    ZnDialogService::ScopedOverride. */
class ScriptedDialogService : public ZnDialogService
{
public:
    struct Request
    {
        juce::String kind;            // "message", "menu" or "file"
        MessageBox box;               // for "message"
        juce::StringArray menuItems;  // for "menu": item texts in order
        FileRequest file;             // for "file"
    };

    std::deque<int> answers;          // for boxes and menus, in order
    std::deque<juce::File> files;     // for file requests, in order
    std::vector<Request> requests;
    bool deliverSynchronously = false;

    void showMessageBox (const MessageBox& box, ResultCallback onResult) override
    {
        Request r;
        r.kind = "message";
        r.box = box;
        requests.push_back (r);
        deliver (std::move (onResult), nextAnswer());
    }

    void showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options&, ResultCallback onResult) override
    {
        Request r;
        r.kind = "menu";
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            r.menuItems.add (it.getItem().text);
        requests.push_back (r);
        deliver (std::move (onResult), nextAnswer());
    }

    void chooseFile (const FileRequest& request, FileCallback onChosen) override
    {
        Request r;
        r.kind = "file";
        r.file = request;
        requests.push_back (r);
        juce::File f;
        if (! files.empty())
        {
            f = files.front();
            files.pop_front();
        }
        if (deliverSynchronously)
            onChosen (f);
        else
            juce::MessageManager::callAsync ([cb = std::move (onChosen), f] { if (cb) cb (f); });
    }

private:
    int nextAnswer()
    {
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    void deliver (ResultCallback cb, int answer)
    {
        if (! cb)
            return;
        if (deliverSynchronously)
            cb (answer);
        else
            juce::MessageManager::callAsync ([cb = std::move (cb), answer] { cb (answer); });
    }
};

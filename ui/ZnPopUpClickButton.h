#pragma once

#include "ui/ZnClickButton.h"

/** A button that opens a pop-up menu when clicked and keeps the chosen item
    id for its owner: -1 before the first click, then the chosen id, 0 when
    dismissed. The menu is shown through the dialog service, so the owner's
    buttonClicked runs when the choice is made, not at the click. Message
    thread only. */
class ZnPopUpClickButton : public ZnClickButton
{
public:
    /** listener: told in buttonClicked once an item was chosen or the menu
        dismissed. items: count texts, not owned, may be null ("1".."n"). */
    ZnPopUpClickButton (juce::Button::Listener* listener, const char* data, int size,
                        const juce::String* items, int count);
    ~ZnPopUpClickButton() override = default;

    void clicked() override;

    /** The menu a click shows: the owner's menu when set, else one built
        from the item texts. */
    juce::PopupMenu buildMenu();

    const juce::String* itemTexts;
    int itemCount;
    int chosenItemId = -1;
    juce::PopupMenu* menu = nullptr;   // not owned; overrides the item texts
    juce::Button::Listener* menuListener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnPopUpClickButton)
};

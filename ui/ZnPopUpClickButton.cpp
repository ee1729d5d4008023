/*
 * Turns a click into a menu whose result arrives later. The callback stores the result before it
 * calls the listener, so buttonClicked can read chosenItemId.
 */
#include "ui/ZnPopUpClickButton.h"

#include "foundation/ZnDialogService.h"

// The base gets a null listener; the real one is kept in menuListener and called from the menu
// callback.
ZnPopUpClickButton::ZnPopUpClickButton (juce::Button::Listener* listener, const char* data, int size,
                                        const juce::String* items, int count)
    : ZnClickButton (nullptr, data, size, {}), itemTexts (items), itemCount (count), menuListener (listener)
{
}

juce::PopupMenu ZnPopUpClickButton::buildMenu()
{
    if (menu != nullptr)
        return *menu;
    juce::PopupMenu built;
    built.setLookAndFeel (&getLookAndFeel());
    // Ids start at 1 because a pop-up menu reports 0 when dismissed.
    for (int i = 0; i < itemCount; ++i)
        built.addItem (i + 1, itemTexts != nullptr ? itemTexts[i] : juce::String (i + 1), true, false);
    return built;
}

void ZnPopUpClickButton::clicked()
{
    auto options = juce::PopupMenu::Options().withTargetComponent (this);
    if (menu == nullptr)
        options = options.withStandardItemHeight (15);
    // The button may be deleted while the menu is open.
    juce::Component::SafePointer<ZnPopUpClickButton> self (this);
    ZnDialogService::get().showPopupMenu (buildMenu(), options, [self] (int result)
    {
        if (self == nullptr)
            return;
        self->chosenItemId = result;
        if (self->menuListener != nullptr)
            self->menuListener->buttonClicked (self.getComponent());
    });
}

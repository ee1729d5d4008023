/*
 * Lays out one button per image strip in a row and tracks which one is chosen. The index starts
 * from the parameter when a list is given and is read again by update. A click changes only
 * currentIndex and notifies change listeners; buttonClicked itself does not write the parameter.
 */
#include "ui/ZnImageIndexButton.h"

#include "foundation/ZnParameterListV1.h"

ZnImageIndexButton::ZnImageIndexButton (juce::ChangeListener* changeListener, ZnParameterList* list, int parameterId,
                                        const std::vector<Item>& items)
    : juce::Button ({}), ZnAutomationControl (list, parameterId, changeListener)
{
    itemCount = (int) items.size();
    for (const auto& [data, size] : items)
    {
        auto* b = itemButtons.add (new ZnSimpleStateButton (this, data, size, false));
        // An item without data still adds an empty image, keeping image and button indexes
        // aligned.
        itemImages.push_back (data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image());
        addAndMakeVisible (b);
    }
    if (list != nullptr)
        currentIndex = (int) list->getParameter (parameterId);
    else if (changeListener != nullptr)
        addChangeListener (changeListener);
    const auto s = itemSize();
    // One pixel separates the items, with none after the last: three items 20 wide give 62. The
    // buttons must exist by now, since a size change calls resized.
    setSize (itemCount * (s.x + 1) - 1, s.y);
}

juce::Point<int> ZnImageIndexButton::itemSize() const
{
    if (itemImages.empty() || ! itemImages.front().isValid())
        return {};
    // The first strip sets the size for the whole row; its height is halved because it stacks two
    // states.
    return { itemImages.front().getWidth(), itemImages.front().getHeight() >> 1 };
}

void ZnImageIndexButton::resized()
{
    const auto s = itemSize();
    for (int i = 0; i < itemButtons.size(); ++i)
        itemButtons[i]->setBounds (i * (s.x + 1), 0, s.x, s.y);
}

void ZnImageIndexButton::update()
{
    if (paramList_ == nullptr)
        return;
    currentIndex = (int) paramList_->getParameter (paramId_);
    sendChangeMessage();
    if (isVisible())
        repaint();
}

void ZnImageIndexButton::buttonClicked (juce::Button* item)
{
    if (itemImages.empty())
        return;
    const int i = itemButtons.indexOf (dynamic_cast<ZnSimpleStateButton*> (item));
    if (i >= 0 && i != currentIndex)
    {
        currentIndex = i;
        sendChangeMessage();
    }
    // Clicking the current item also closes the chooser, without a change message.
    setVisible (false);
}

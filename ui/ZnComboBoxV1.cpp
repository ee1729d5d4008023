/*
 * Shows the selected item as an image and routes a press either to the assignment window or, after
 * resetToDefault has seen it, to the framework's item list. The image is found from the selected
 * id, so item ids must count up from 1 in the order the images were added.
 */
#include "ui/ZnComboBoxV1.h"

#include "foundation/ZnParameterListV1.h"

ZnComboBoxV1::ZnComboBoxV1 (juce::ComboBox::Listener* listener, const char*, int, ZnParameterList* list, int index)
    : FXComboBox (listener, nullptr, 0, list, index)
{
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
}

void ZnComboBoxV1::addImage (juce::Image img)
{
    itemImages.push_back (std::move (img));
}

void ZnComboBoxV1::mouseDown (const juce::MouseEvent& e)
{
    if (param_ != nullptr && paramList_ != nullptr)
    {
        const auto name = getName();
        const bool assignable = name.equalsIgnoreCase ("Key") || name.equalsIgnoreCase ("PlayMode")
                             || name.equalsIgnoreCase ("LMode");
        if (assignable && (e.mods.isAltDown() || e.mods.isRightButtonDown()) && param_->hostVisible_)
        {
            // The assignment window is modal: opening the item list as well
            // would stack a second modal over it.
            popUpAutomationWindow();
            return;
        }
        resetToDefault (e);
    }
    juce::ComboBox::mouseDown (e);
}

void ZnComboBoxV1::paint (juce::Graphics& g)
{
    if (itemImages.empty())
        return;
    if (isMouseOver())
        g.setOpacity (0.75f);
    const auto& first = itemImages.front();
    // The first image sets the frame size for the rest, so they must match it; a height of 40
    // gives two halves of 20.
    const int w = first.getWidth(), h = first.getHeight() / 2;
    const int id = getSelectedId();
    // With nothing selected the id is 0, which shows the first image just as id 1 does.
    const size_t pos = id >= 1 ? (size_t) (id - 1) : 0;
    if (pos >= itemImages.size() || ! itemImages[pos].isValid())
        return;
    g.drawImage (itemImages[pos], 0, 0, w, h, 0, isPopupActive() ? h : 0, w, h);
}

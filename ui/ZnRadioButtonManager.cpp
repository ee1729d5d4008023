/*
 * Finds the button to light by subtracting the parameter's minimum, read from the first button,
 * from the current value: with minimum 1, value 3 lights position 2.
 */
#include "ui/ZnRadioButtonManager.h"

#include "foundation/ZnParameterListV1.h"
#include "ui/ZnRadioButton.h"

void ZnRadioButtonManager::select()
{
    if (buttons.isEmpty())
        return;
    const auto* first = buttons.getFirst();
    const int minimum = first->param_ != nullptr ? (int) first->param_->min_ : 0;
    const int position = currentValue - minimum;
    if (currentValue >= 0 && position >= 0 && position < buttons.size())
    {
        buttons[position]->setToggleState (true, juce::dontSendNotification);
        return;
    }
    for (auto* b : buttons)
        b->setToggleState (false, juce::dontSendNotification);
}

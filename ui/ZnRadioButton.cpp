/*
 * Ties a toggle button to one value of a parameter and shares the group's current value through
 * the manager. Parameter updates and resets write that value first and then call select(), which
 * decides which button is lit.
 */
#include "ui/ZnRadioButton.h"

#include "foundation/ZnParameterListV1.h"

ZnRadioButton::ZnRadioButton (juce::Button::Listener* listener, ZnRadioButtonManager* managerIn, int value,
                              const char* data, int size, ZnParameterList* list, int parameterId, juce::String text,
                              ZnStateIndicator* indicatorIn)
    : ZnStateButton (listener, data, size, list, parameterId, indicatorIn, text, false),
      manager (managerIn), buttonValue (value)
{
    const bool bound = list != nullptr;
    const int current = bound ? (int) list->getParameter (parameterId) : 0;
    setToggleState (bound && current == value, juce::dontSendNotification);
    // The parameter id serves as the group id, so sibling buttons of one parameter switch each
    // other off.
    if (bound)
        setRadioGroupId (parameterId);
    if (manager != nullptr)
    {
        // The order of construction fixes each button's position in the manager, and select()
        // finds buttons by that position.
        manager->buttons.add (this);
        if (bound)
            manager->currentValue = current;
    }
    captionX = -2;
    captionY = -1;
}

void ZnRadioButton::mouseDown (const juce::MouseEvent& e)
{
    if (handleAssignmentPress (e))
        return;
    if (isResetPress (e) && manager != nullptr)
    {
        manager->currentValue = (int) param_->default_;
        manager->select();
        sendChangeMessage();
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void ZnRadioButton::clicked()
{
    if (manager != nullptr)
        manager->currentValue = buttonValue;
}

void ZnRadioButton::update()
{
    if (paramList_ == nullptr || manager == nullptr)
        return;
    // The cast truncates, so 2.9 selects the button for 2.
    manager->currentValue = (int) paramList_->getParameter (paramId_);
    manager->select();
    sendChangeMessage();
}

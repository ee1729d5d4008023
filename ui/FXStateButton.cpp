/*
 * Links a toggle to one parameter. mouseDown picks out the modifier presses and leaves the rest to
 * juce::Button, while update copies the parameter's value into the toggle and then signals the
 * change listeners.
 */
#include "ui/FXStateButton.h"

#include "foundation/ZnParameterListV1.h"

FXStateButton::FXStateButton (juce::Button::Listener* listener, const char* imageData, int imageSize,
                              ZnParameterList* list, int index, bool flag)
    : ZnSimpleStateButton (listener, imageData, imageSize, flag),
      ZnAutomationControl (list, index, dynamic_cast<juce::ChangeListener*> (listener))
{
    if (list != nullptr && index >= 0)
        setToggleState (list->getParameter (index) > 0.0f, juce::dontSendNotification);
    if (param_ != nullptr)
        setTooltip (param_->tooltip_);
}

void FXStateButton::mouseDown (const juce::MouseEvent& e)
{
    if (param_ != nullptr && paramList_ != nullptr)
    {
        // Tested first, so Ctrl with Alt resets a resettable parameter. When neither case applies,
        // the press goes on as an ordinary click.
        if (e.mods.isCtrlDown() && param_->resettable_)
        {
            // A default of 0 or -1 turns the button off, 1 turns it on; listeners run before this
            // call returns.
            setToggleState (param_->default_ > 0.0f, juce::sendNotificationSync);
            return;
        }
        if ((e.mods.isAltDown() || e.mods.isRightButtonDown()) && param_->hostVisible_)
        {
            popUpAutomationWindow();
            return;
        }
    }
    juce::Button::mouseDown (e);
}

void FXStateButton::update()
{
    if (paramList_ == nullptr)
        return;
    // Silent, so a value that came from the parameter is not sent back as a click.
    setToggleState (paramList_->getParameter (paramId_) >= 0.5f, juce::dontSendNotification);
    sendChangeMessage();
}

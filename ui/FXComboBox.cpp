/*
 * Links a combo box to one parameter: update copies the parameter's value into the selection, and
 * a Ctrl-press selects the default's item. Both add 1 to the value, because JUCE keeps item id 0
 * for "nothing selected".
 */
#include "ui/FXComboBox.h"

#include "foundation/ZnParameterListV1.h"

FXComboBox::FXComboBox (juce::ComboBox::Listener* listener, const char* imageData, int imageSize,
                        ZnParameterList* list, int index)
    : ZnSimpleComboBox (listener, imageData, imageSize),
      ZnAutomationControl (list, index, dynamic_cast<juce::ChangeListener*> (listener))
{
    if (param_ != nullptr)
        setTooltip (param_->tooltip_);
}

bool FXComboBox::resetToDefault (const juce::MouseEvent& e)
{
    if (param_ == nullptr || paramList_ == nullptr || ! e.mods.isCtrlDown() || ! param_->resettable_)
        return false;
    // A default of 2 selects item id 3. The listener hears of it later, from the message loop.
    setSelectedId ((int) param_->default_ + 1, juce::sendNotificationAsync);
    return true;
}

void FXComboBox::mouseDown (const juce::MouseEvent& e)
{
    // A reset press stops here, so the popup list does not open.
    if (resetToDefault (e))
        return;
    juce::ComboBox::mouseDown (e);
}

void FXComboBox::update()
{
    if (paramList_ == nullptr)
        return;
    const int i = (int) paramList_->getParameter (paramId_);
    // Silent, so a value read from the parameter is not reported back to the listener as a user's
    // choice.
    if (i >= 0)
        setSelectedId (i + 1, juce::dontSendNotification);
    sendChangeMessage();
}

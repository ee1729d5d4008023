/*
 * Draws a push button whose lit frame follows a parameter. update() is the path from the parameter
 * to the toggle state, and paintButton() reads that state; a click reaches the listener without
 * flipping it here.
 */
#include "ui/ZnStateClickButton.h"

#include "foundation/ZnParameterListV1.h"

// The parameter's value is not read here, so the button starts unlit until update() or its owner
// sets the state.
ZnStateClickButton::ZnStateClickButton (juce::Button::Listener* listener, const char* data, int size,
                                        juce::String text, ZnParameterList* list, int parameterId)
    : juce::Button ({}), ZnImageControl (data, size),
      ZnAutomationControl (list, parameterId, dynamic_cast<juce::ChangeListener*> (listener))
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ZnStateClickButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Disabled wins over hover.
    g.setOpacity (! isEnabled() ? 0.5f : highlighted ? 0.75f : 1.0f);
    if (image.isValid())
        drawFrame (g, getToggleState() ? image.getHeight() / 2 : 0, getWidth(), getHeight());
    drawCaption (g, getButtonText(), getWidth(), getHeight(), juce::Justification::centred);
}

void ZnStateClickButton::update()
{
    if (paramList_ == nullptr)
        return;
    setToggleState (paramList_->getParameter (paramId_) > 0.5f, juce::dontSendNotification);
    // Sent on each update of a bound button, even if the lit state stayed the same.
    sendChangeMessage();
}

/*
 * Keeps a toggle, its parameter and an optional indicator in step. The constructor and update()
 * read the parameter silently, and clicks go to the button listener, which does the writing.
 * mouseDown sorts each press into assignment, reset or ordinary click, in that order. Toggle
 * changes are mirrored to the indicator through buttonStateChanged().
 */
#include "ui/ZnStateButton.h"

#include "foundation/ZnParameterListV1.h"

ZnStateButton::ZnStateButton (juce::Button::Listener* listener, const char* data, int size, ZnParameterList* list,
                              int parameterId, ZnStateIndicator* indicatorIn, juce::String text, bool dim)
    : ZnImageControl (data, size),
      ZnAutomationControl (list, parameterId, dynamic_cast<juce::ChangeListener*> (listener)),
      indicator (indicatorIn), dimWhenDisabled (dim)
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    if (list != nullptr)
    {
        // Silent, so that building the control does not report a click to the listener added
        // above.
        setToggleState (list->getParameter (parameterId) >= 0.5f, juce::dontSendNotification);
        if (param_ != nullptr)
            setTooltip (param_->tooltip_);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool ZnStateButton::handleAssignmentPress (const juce::MouseEvent& e)
{
    if (paramList_ == nullptr || param_ == nullptr)
        return false;
    if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->hostVisible_)
    {
        popUpAutomationWindow();
        return true;
    }
    return false;
}

bool ZnStateButton::isResetPress (const juce::MouseEvent& e) const
{
    return paramList_ != nullptr && param_ != nullptr && e.mods.isCtrlDown() && param_->resettable_;
}

void ZnStateButton::mouseDown (const juce::MouseEvent& e)
{
    // Returning before the base handler keeps the button from going down, so releasing the mouse
    // does not toggle it.
    if (handleAssignmentPress (e))
        return;
    if (isResetPress (e))
    {
        // Synchronous, so listeners hear of the change before this call returns. With a default of
        // 1 and the button off, it turns on here.
        setToggleState (param_->default_ >= 0.5f, juce::sendNotificationSync);
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void ZnStateButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int w = getWidth(), h = getHeight();
    const int frames = (image.isValid() && h > 0) ? image.getHeight() / h : 0;
    if (frames == 3)
    {
        // On takes precedence over hover, so a lit button looks the same under the pointer.
        const int frame = getToggleState() ? 2 : highlighted ? 1 : 0;
        g.drawImage (image, 0, 0, w, h, 0, frame * h, image.getWidth(), h);
    }
    else
    {
        g.setOpacity (dimWhenDisabled && ! isEnabled() ? 0.5f : highlighted ? 0.75f : 1.0f);
        // The second frame starts at half the strip height, whatever the button height is.
        if (image.isValid())
            drawFrame (g, getToggleState() ? image.getHeight() / 2 : 0, w, h);
    }
    drawCaption (g, getButtonText(), w, h, captionJustification);
}

void ZnStateButton::buttonStateChanged()
{
    // The indicator is optional and not owned; it has to stay alive as long as this button can
    // change state. Hover and press changes also arrive here, so it may be repainted with an
    // unchanged value.
    if (indicator == nullptr)
        return;
    indicator->on = getToggleState();
    indicator->repaint();
}

void ZnStateButton::update()
{
    if (paramList_ == nullptr)
        return;
    setToggleState (paramList_->getParameter (paramId_) >= 0.5f, juce::dontSendNotification);
    sendChangeMessage();
}

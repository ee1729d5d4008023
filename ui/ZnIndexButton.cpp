/*
 * Steps an index through a parameter's states on each click and draws the matching strip frame
 * with its caption. mouseUp handles modifier clicks first and passes the rest to JUCE's button,
 * which calls clicked and then the listeners, so these read the new index. In the other direction,
 * update copies the parameter's value into the index and sends a change message.
 */
#include "ui/ZnIndexButton.h"

#include "foundation/ZnParameterListV1.h"

ZnIndexButton::ZnIndexButton (juce::Button::Listener* listenerIn, const char* data, int size, ZnParameterList* list,
                              int parameterId, const juce::String* names, bool)
    : juce::Button ({}), ZnImageControl (data, size),
      ZnAutomationControl (list, parameterId, dynamic_cast<juce::ChangeListener*> (listenerIn)),
      stateNames (names), listener (listenerIn)
{
    if (listener != nullptr)
        addListener (listener);
    if (list != nullptr)
    {
        currentIndex = (int) list->getParameter (parameterId);
        if (param_ != nullptr)
            setTooltip (param_->tooltip_);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int ZnIndexButton::stateCount() const
{
    // Both ends count: 0 to 3 gives 4 states. A reversed range gives 0.
    if (param_ != nullptr)
        return juce::jmax (0, (int) param_->max_ - (int) param_->min_ + 1);
    // Without a parameter, a strip 120 high on a button 30 high has 4 frames.
    return (image.isValid() && getHeight() > 0) ? image.getHeight() / getHeight() : 0;
}

void ZnIndexButton::mouseUp (const juce::MouseEvent& e)
{
    if (paramList_ != nullptr && param_ != nullptr)
    {
        if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->hostVisible_)
        {
            popUpAutomationWindow();
            return;
        }
        if (e.mods.isCtrlDown() && param_->resettable_)
        {
            currentIndex = (int) param_->default_;
            repaint();
            // The base class release is skipped on this path, so the listener is called directly
            // to learn of the reset.
            if (listener != nullptr)
                listener->buttonClicked (this);
            return;
        }
    }
    juce::Button::mouseUp (e);
}

void ZnIndexButton::clicked()
{
    const int count = stateCount();
    // With 4 states, index 3 wraps to 0. A count of 0 leaves the index alone and avoids a division
    // by zero.
    if (count > 0)
        currentIndex = (currentIndex + 1) % count;
    repaint();
}

void ZnIndexButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int w = getWidth(), h = getHeight();
    g.setOpacity (highlighted ? 0.75f : 1.0f);
    if (highlighted && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    drawFrame (g, currentIndex * h, w, h);
    const int count = stateCount();
    // The range check keeps an index outside the states from reading past the names; the caption
    // is then empty.
    const bool named = stateNames != nullptr && currentIndex >= 0 && currentIndex < count;
    drawCaption (g, named ? stateNames[currentIndex] : juce::String(), w, h, juce::Justification::centred);
}

void ZnIndexButton::update()
{
    if (paramList_ == nullptr)
        return;
    currentIndex = (int) paramList_->getParameter (paramId_);
    repaint();
    sendChangeMessage();
}

/*
 * Ties a slider to one parameter in both directions. The constructor and update() copy the
 * parameter into the slider silently, while user changes leave through the slider's listener.
 * Presses first pass through applyPressConventions, and subclasses draw from proportion().
 */
#include "ui/ZnSliderAndKnob.h"

#include "foundation/ZnParameterListV1.h"

// A listener that is also a ChangeListener is handed to the automation base as well; for others
// the cast gives null.
ZnSliderAndKnob::ZnSliderAndKnob (juce::Slider::Listener* listener, double interval, const char* imageData,
                                  int imageSize, ZnParameterList* list, int id, juce::String t1, juce::String t2)
    : ZnImageControl (imageData, imageSize),
      ZnAutomationControl (list, id, dynamic_cast<juce::ChangeListener*> (listener)),
      text1 (t1), text2 (t2)
{
    if (listener != nullptr)
        addListener (listener);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setMouseDragSensitivity (100);
    if (list != nullptr && param_ != nullptr)
    {
        // An empty parameter range would make juce::Slider assert and divide
        // by zero; such a parameter keeps the slider's own range.
        if (param_->max_ > param_->min_)
            setRange (param_->min_, param_->max_, interval);
        // Set after the range, because the slider clamps a value to its current limits.
        setValue (list->getParameter (id), juce::dontSendNotification);
        setTooltip (param_->tooltip_);
    }
}

double ZnSliderAndKnob::proportion() const
{
    const double lo = getMinimum(), hi = getMaximum();
    // With limits 20 and 60, a value of 30 gives 10 / 40 = 0.25.
    return hi > lo ? (getValue() - lo) / (hi - lo) : 0.0;
}

bool ZnSliderAndKnob::applyPressConventions (const juce::MouseEvent& e)
{
    if (param_ == nullptr || paramList_ == nullptr)
        return false;
    // Tested before Ctrl, so a press that opens the window never resets the value too.
    if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->hostVisible_)
    {
        popUpAutomationWindow();
        return true;
    }
    if (e.mods.isCtrlDown() && param_->resettable_)
        setValue (param_->default_, juce::sendNotificationAsync);
    return false;
}

void ZnSliderAndKnob::mouseDown (const juce::MouseEvent& e)
{
    applyPressConventions (e);
    // Only a control given both texts announces its presses this way.
    if (text1.isNotEmpty() && text2.isNotEmpty())
        sendChangeMessage();
    juce::Slider::mouseDown (e);
}

void ZnSliderAndKnob::update()
{
    if (paramList_ == nullptr)
        return;
    setValue (paramList_->getParameter (paramId_), juce::dontSendNotification);
    // A silent setValue does not call this hook, so it is called by hand for subclasses that react
    // to it.
    valueChanged();
    sendChangeMessage();
}

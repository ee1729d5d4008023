/*
 * Runs a vertical fader with its own mouse handling and painting in place of juce::Slider's.
 * resized works out the travel, thumbTop maps the value to a pixel row, and mouseDown compares the
 * press with that row to decide on a grab. mouseDrag then turns the distance moved back into a
 * value, counted from the value stored at the grab. mouseUp ends the grab.
 */
#include "ui/FXSlider.h"

#include "foundation/ZnParameterListV1.h"

#include <cmath>

FXSlider::FXSlider (juce::Slider::Listener* listener, double step, const char* imageData, int imageSize,
                    ZnParameterList* list, int index)
    : ZnSlider (listener, step, imageData, imageSize, list, index, true, false), listener_ (listener)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

int FXSlider::thumbTop() const
{
    const float lo = (float) getMinimum();
    const float hi = juce::jmax ((float) getMaximum(), lo);
    const float above = juce::jmax ((float) getValue(), lo) - lo;
    // An empty range or no travel leaves the thumb at the top of its travel.
    if (hi <= lo || travel_ <= 0)
        return juce::jmax (travel_, 0);
    // With range 0 to 10 and travel 100, value 2.5 puts the thumb at 75; the minimum sits at 100
    // and the maximum at 0.
    const float y = (float) (travel_ - (double) above / (double) (hi - lo) * travel_);
    return (int) juce::jmax (y, 0.0f);
}

void FXSlider::resized()
{
    // An image taller than the component makes this negative, which thumbTop and mouseDrag treat
    // as no travel.
    travel_ = image.isValid() ? getHeight() - image.getHeight() : 0;
}

void FXSlider::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    if (isMouseOver())
        g.setOpacity (0.75f);
    g.drawImageAt (image, 0, thumbTop());
}

void FXSlider::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    repaint();
}

void FXSlider::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void FXSlider::mouseDown (const juce::MouseEvent& e)
{
    if (param_ != nullptr && paramList_ != nullptr && paramId_ >= 0)
    {
        if (e.mods.isCtrlDown() && param_->resettable_)
        {
            setValue (param_->default_, juce::sendNotificationSync);
            // grabbed_ is still false here, so moving the mouse after a reset changes nothing.
            return;
        }
        if ((e.mods.isAltDown() || e.mods.isRightButtonDown()) && param_->hostVisible_)
        {
            popUpAutomationWindow();
            return;
        }
    }
    const int top = thumbTop();
    const int y = juce::roundToInt (e.getMouseDownPosition().y);
    const int thumbHeight = image.isValid() ? image.getHeight() : 0;
    // Half-open test: a 20-row thumb at 75 takes presses on rows 75 to 94.
    grabbed_ = top <= y && y < top + thumbHeight;
    if (! grabbed_)
        return;
    if (listener_ != nullptr)
        listener_->sliderDragStarted (this);
    dragStartValue_ = getValue();
}

void FXSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! grabbed_ || travel_ <= 0)
        return;
    // Measured from the press in whole pixels, not from the last step, so rounding does not build
    // up during a drag.
    const double d = std::nearbyint ((double) e.position.y - (double) e.getMouseDownPosition().y);
    const float lo = (float) getMinimum();
    const float hi = juce::jmax ((float) getMaximum(), lo);
    // The minus is there because y grows downwards: 20 pixels up on a travel of 100 adds 2 to a 0
    // to 10 range.
    const float delta = (float) ((double) (hi - lo) * (-d / travel_));
    const float value = juce::jlimit (lo, hi, (float) (dragStartValue_ + delta));
    // Silent, because the listener is called directly below and would otherwise hear the step
    // twice if registered.
    setValue (value, juce::dontSendNotification);
    if (listener_ != nullptr)
        listener_->sliderValueChanged (this);
    repaint();
}

void FXSlider::mouseUp (const juce::MouseEvent&)
{
    grabbed_ = false;
    // Sent even when the press missed the thumb, so a listener must accept an end with no matching
    // start.
    if (listener_ != nullptr)
        listener_->sliderDragEnded (this);
}

/*
 * Turns presses, vertical drags and typed text into slider values and reports them to the
 * listener. mouseDown stores the value at the press, and mouseDrag works out each new value from
 * that start, not from the previous event, so snapping to the interval never adds up. mouseUp
 * either ends the drag or, after a plain click, opens the label editor. The label's callbacks then
 * apply the number and clear the editing state. In the other direction, update copies the
 * parameter into the slider without telling the listener.
 */
#include "ui/ZnTextSlider.h"

#include "foundation/ZnParameterListV1.h"

#include <cmath>
#include <cstdio>

// %g drops trailing zeros, so 0.01 gives "0.01" and 2 places, while 1.0 gives "1", which has no
// point, and 0 places.
int ZnTextSlider::decimalsFor (double interval)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%g", interval);
    const char* point = std::strchr (text, '.');
    return point != nullptr ? (int) std::strlen (point + 1) : 0;
}

// Scans an optional sign, then digits with at most one point, and stops at the first other
// character: "-3.5 dB" gives -3.5 and "1.2.3" gives 1.2. A lone sign or point has no digit and
// gives 0.
double ZnTextSlider::leadingNumber (const juce::String& text)
{
    const auto t = text.trimStart();
    int end = 0;
    if (end < t.length() && (t[end] == '-' || t[end] == '+'))
        ++end;
    bool digits = false, point = false;
    for (; end < t.length(); ++end)
    {
        const auto c = t[end];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && ! point)
            point = true;
        else
            break;
    }
    return digits ? t.substring (0, end).getDoubleValue() : 0.0;
}

ZnTextSlider::ZnTextSlider (juce::Slider::Listener* listenerIn, double interval, const char* imageData, int imageSize,
                            ZnParameterList* list, int id, const juce::String& name, bool log)
    : ZnAutomationControl (list, id, dynamic_cast<juce::ChangeListener*> (listenerIn)),
      listener (listenerIn), logScale (log)
{
    setName (name);
    if (imageData != nullptr && imageSize > 0)
        background = juce::ImageCache::getFromMemory (imageData, imageSize);
    if (listener != nullptr)
        addListener (listener);
    if (list != nullptr && param_ != nullptr)
    {
        if (param_->max_ > param_->min_)
            setRange (param_->min_, param_->max_, interval);
        // Log mode needs a positive range; anything else drags linearly.
        if (logScale && param_->min_ > 0.0f && param_->max_ > param_->min_)
        {
            logMin = std::log10 (param_->min_);
            logMax = std::log10 (param_->max_);
        }
        else
            logScale = false;
        // The listener is already attached, so a notifying call would report this initial load as
        // if the user had changed the value.
        setValue (list->getParameter (id), juce::dontSendNotification);
        setTooltip (param_->tooltip_);
    }
    else
        setValue (0.0, juce::dontSendNotification);

    auto* label = valueEditor.createInstance (this);
    label->addListener (this);
    label->setAlpha (1.0f);
    label->setEditable (true, false, false);
    label->setAlwaysOnTop (true);
    label->setBorderSize (juce::BorderSize<int> (0));
    addChildComponent (label);
    label->setJustificationType (juce::Justification::centred);

    // Six printed digits hide the float rounding: 0.1 as a float is about 0.1000000015, yet it
    // prints as "0.1" and gives 1 place.
    decimals = decimalsFor ((double) (float) interval);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 1, 1);
    setMouseDragSensitivity (100);
}

ZnTextSlider::~ZnTextSlider()
{
    if (auto* label = valueEditor.get())
        label->removeListener (this);
    valueEditor.reset();
}

void ZnTextSlider::setUnit (const juce::String& unit)
{
    setTextValueSuffix (unit);
    valueEditor->unit = unit;
}

juce::String ZnTextSlider::valueText() const
{
    if (decimals > 0)
        return juce::String (getValue(), decimals);
    // The cast cuts towards zero and does not round: 2.9 shows as "2".
    return juce::String ((long long) getValue());
}

void ZnTextSlider::update()
{
    if (paramList_ == nullptr)
        return;
    setValue (paramList_->getParameter (paramId_), juce::dontSendNotification);
    sendChangeMessage();
}

void ZnTextSlider::resized()
{
    valueEditor->setBounds (getLocalBounds());
}

void ZnTextSlider::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void ZnTextSlider::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void ZnTextSlider::mouseDown (const juce::MouseEvent& e)
{
    valueOnDown = getValue();
    changeSinceDown = 0.0;
    movedVertically = false;
    // The floor keeps the logarithm finite: a value of 0 gives -9 instead of minus infinity.
    if (logScale)
        logValueOnDown = std::log10 (juce::jmax (valueOnDown, 1.0e-9));
    if (param_ == nullptr || paramList_ == nullptr)
        return;
    if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->hostVisible_)
    {
        popUpAutomationWindow();
        // From here on mouseDrag and mouseUp ignore this press, so it neither moves the value nor
        // opens the editor.
        mouseDownHandled = true;
    }
    else if (e.mods.isCtrlDown() && param_->resettable_)
    {
        // Start and end enclose the synchronous change, so the listener sees a reset as one
        // complete short drag.
        if (listener != nullptr)
            listener->sliderDragStarted (this);
        setValue (param_->default_, juce::sendNotificationSync);
        if (listener != nullptr)
            listener->sliderDragEnded (this);
        mouseDownHandled = true;
    }
    else
        mouseDownHandled = false;
}

void ZnTextSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A drag event still at the press position does not start a drag, so the press can still count
    // as a click.
    if (! active || mouseDownHandled || editing || (! dragging && e.position == e.getMouseDownPosition().toFloat()))
        return;
    // Sideways movement starts the drag too, although it changes no value; the release then ends a
    // drag and does not open the editor.
    if (! dragging)
    {
        dragging = true;
        if (listener != nullptr)
            listener->sliderDragStarted (this);
    }
    const double dy = e.position.y - (double) juce::roundToInt (e.getMouseDownPosition().y);
    // Back at the press's height after a vertical move: the change is 0 again.
    if (dy == 0.0 && ! movedVertically)
        return;
    movedVertically = true;
    const double delta = dy / 100.0;
    double value;
    if (logScale)
    {
        // With a range of 10 to 1000, logMin is 1 and span 2. A press at 100 sits at 0.5; 25
        // pixels up gives 0.75, so 10 to the power 2.5, about 316. At 100 pixels up, unlimited is
        // 1.5: the value stops at 1000, while changeSinceDown is 10000 - 100 = 9900.
        const double span = (double) logMax - (double) logMin;
        const double unlimited = (logValueOnDown - logMin) / span - delta;
        changeSinceDown = std::pow (10.0, unlimited * span + logMin) - valueOnDown;
        value = std::pow (10.0, juce::jlimit (0.0, 1.0, unlimited) * span + logMin);
    }
    else
    {
        // With a range of 0 to 10 and a press at 5, 30 pixels up makes delta -0.3, the change 3
        // and the value 8. At 70 pixels up the change is 7, but the value stops at 10.
        changeSinceDown = -delta * (getMaximum() - getMinimum());
        const double p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (valueOnDown) - delta);
        value = proportionOfLengthToValue (p);
    }
    // The silent set and the direct call below tell the listener once per handled drag event, even
    // when limiting or snapping leaves the value as it was, since changeSinceDown may still have
    // moved.
    setValue (value, juce::dontSendNotification);
    needsUpdate_.store (false);
    if (listener != nullptr)
        listener->sliderValueChanged (this);
}

void ZnTextSlider::mouseUp (const juce::MouseEvent&)
{
    if (editing || mouseDownHandled || ! active)
        return;
    if (dragging)
    {
        if (listener != nullptr)
            listener->sliderDragEnded (this);
        dragging = false;
        return;
    }
    if (! isEnabled())
        return;
    // Set before the repaint, because paint leaves out the value text while editing and would
    // otherwise draw it behind the label.
    editing = true;
    repaint();
    auto* label = valueEditor.get();
    label->setText (valueText(), juce::dontSendNotification);
    label->setVisible (true);
    label->grabKeyboardFocus();
    label->showEditor();
}

void ZnTextSlider::labelTextChanged (juce::Label* label)
{
    // Both fields must be set before the listener is called, so that it can read the typed change.
    // Typing 15 over 4 in a range of 0 to 10 gives a change of 11 and a value of 10.
    valueOnDown = getValue();
    const double typed = leadingNumber (label->getText());
    changeSinceDown = typed - valueOnDown;
    if (listener != nullptr)
        listener->sliderDragStarted (this);
    setValue (typed, juce::sendNotificationSync);
    if (listener != nullptr)
        listener->sliderDragEnded (this);
    label->setVisible (false);
    dragging = false;
    repaint();
}

// Also runs when the edit is cancelled and no text change arrives, so editing is cleared here and
// not in labelTextChanged.
void ZnTextSlider::editorHidden (juce::Label* label, juce::TextEditor&)
{
    editing = false;
    label->setVisible (false);
    repaint();
}

void ZnTextSlider::paint (juce::Graphics& g)
{
    const int h = getHeight();
    if (background.isValid() && h > 0)
    {
        const int frames = background.getHeight() / h;
        // At height 20, a 40-pixel image shows its top half at rest and its lower half under the
        // mouse or while editing. A 20-pixel image has one frame and appears only in the second
        // case.
        if (editing || isMouseOver())
        {
            if (frames <= 1)
                g.drawImageAt (background, 0, 0);
            else
                g.drawImage (background, 0, 0, background.getWidth(), h, 0, h, background.getWidth(), h);
        }
        else if (background.getHeight() == 2 * h)
            g.drawImage (background, 0, 0, background.getWidth(), h, 0, 0, background.getWidth(), h);
    }
    if (editing)
        return;
    g.setFont (textFont());
    g.setColour (textColour());
    juce::String text = "--";
    if (active || showValueWhenInactive)
    {
        text = valueText();
        if (getTextValueSuffix().isNotEmpty())
            text << " " << getTextValueSuffix();
    }
    g.drawText (text, 0, 0, getWidth(), h, juce::Justification::centred, true);
}

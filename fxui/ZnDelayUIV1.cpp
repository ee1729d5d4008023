/*
 * Shows the delay's state and edits its parameters. Edits go out through the interface's
 * setParameterFromGUI, while changes from elsewhere come back through update(),
 * changeListenerCallback() and hostTempoChanged(). The selected point in the points panel decides
 * which instance the strip of controls edits: updateControls() rebinds those controls to base id
 * plus instance index whenever the selection or the parameters change. Separately,
 * applyMeteringRule() starts and stops the timer, whose ticks move levels from the delay's history
 * queues to the fans and meters. Values loaded into controls are set without notification, so
 * showing a value does not write it back.
 */
#include "fxui/ZnDelayUIV1.h"

#include "dsp/ZnDelayCore.h"
#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "fxui/EQUICore.h"
#include "fxui/FXFaderBounds.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/FXPointImages.h"
#include "ui/ZnLookAndFeelV1.h"

using namespace BinaryDataCommon;

namespace
{
// Goes through JUCE's image cache, so meters built from the same embedded data can share one
// decoded image instead of decoding it again.
juce::Image image (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

// The base is given the id range 123 to 182, that is ten parameter groups of six instances each,
// so a change to one of them ends in update(). The delay reference is declared before the points
// panel and so is bound by the time the panel's constructor receives it.
ZnDelayUIV1::ZnDelayUIV1 (ZnPluginExtAPI* apiIn, XRDParameterList* list, juce::Image background,
                          juce::OpenGLContext& context, const juce::Rectangle<int>& pageBounds)
    : DelayPanel (context, std::move (background), pageBounds),
      MultiParametersAutomationControl (list, activatedBase, 182, nullptr),
      api (apiIn), parameterList (list), delay (list->fxModuleSlot()->delay),
      delayToggle (this, temp_binary_data_420, temp_binary_data_420Size, list, toggleId, false),
      bypassToggle (this, temp_binary_data_31, temp_binary_data_31Size, list, FX_Bypassed, false),
      inMeter (image (temp_binary_data_52, temp_binary_data_52Size), -60.0f),
      sendMeter (image (temp_binary_data_52, temp_binary_data_52Size), -60.0f),
      sendReverbMeter (image (temp_binary_data_54, temp_binary_data_54Size), -60.0f),
      pointLabel (nullptr, 0, "PointName"),
      timeText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, timeBase, "Delay Time Slider", false),
      instanceToggle (this, temp_binary_data_30, temp_binary_data_30Size, list, enabledBase, false),
      panIcon (temp_binary_data_23, temp_binary_data_23Size, "PanImage"),
      panText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, panBase, "PAN Slider", false),
      volumeIcon (temp_binary_data_28, temp_binary_data_28Size, "VolumeLabel"),
      volumeText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, volumeBase, "VolumeGainSlider", false),
      feedbackIcon (temp_binary_data_18, temp_binary_data_18Size, "FeedbackImage"),
      feedbackText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, feedbackBase, "Feedback Slider", false),
      lowCutButton (this, temp_binary_data_22, temp_binary_data_22Size, list, lowCutOnBase, false),
      lowCutText (this, 5.0, temp_binary_data_38, temp_binary_data_38Size, list, lowCutBase, "Lowcut Freq Slider", false),
      highCutButton (this, temp_binary_data_19, temp_binary_data_19Size, list, highCutOnBase, false),
      highCutText (this, 50.0, temp_binary_data_38, temp_binary_data_38Size, list, highCutBase, "Highcut Freq Slider", false),
      removeButton (this, temp_binary_data_29, temp_binary_data_29Size, true),
      sendText (this, 0.1, temp_binary_data_40, temp_binary_data_40Size, list, sendId, "sendAllVSlider", false),
      sendSlider (this, 0.1, temp_binary_data_51, temp_binary_data_51Size, list, sendId),
      sendReverbText (this, 0.1, temp_binary_data_40, temp_binary_data_40Size, list, sendReverbId, "sendReverbVSlider", false),
      sendReverbSlider (this, 0.1, temp_binary_data_51, temp_binary_data_51Size, list, sendReverbId),
      sendLockButton (this, temp_binary_data_21, temp_binary_data_21Size, nullptr, -1, false),
      pointsPanel (apiIn, list, delay),
      gridComboBox (this, temp_binary_data_41, temp_binary_data_41Size, list, gridId),
      bpmText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, bpmId, "Delay BPM Slider", false),
      bpmSyncButton (this, temp_binary_data_98, temp_binary_data_98Size, list, FX_Delay_BPMSync, false),
      glContext_ (context)
{
    // Promises JUCE that the view fills its whole bounds, so nothing behind it has to be painted.
    setOpaque (true);
    delay.history.watching = true;
    pointsPanel.addChangeListener (this);

    // A box and the fader beside it share one key and so show the same tooltip. juce::translate
    // returns the key itself when no translation is loaded, and the key is then the text shown.
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] = {
        { &bypassToggle, "Bypass" },       { &delayToggle, "OnOff" },           { &inMeter, "InMeter" },
        { &sendMeter, "SendMeter" },       { &sendReverbMeter, "SendReverbMeter" }, { &sendSlider, "DelaySendAll" },
        { &sendText, "DelaySendAll" },     { &sendReverbSlider, "DelaySendReverb" }, { &sendReverbText, "DelaySendReverb" },
        { &gridComboBox, "DelayGrid" },    { &instanceToggle, "DelayOnOff" },   { &panText, "DelayPan" },
        { &feedbackText, "DelayFB" },      { &lowCutButton, "DelayLCFSwitch" }, { &lowCutText, "DelayLCFFreq" },
        { &highCutButton, "DelayHCFSwitch" }, { &highCutText, "DelayHCFFreq" }, { &timeText, "DelayTime" },
        { &bpmText, "BPM" },               { &bpmSyncButton, "BPMSync" },       { &sendLockButton, "DelaySendLock" },
        { &volumeText, "DelayVolGain" },
    };
    for (const auto& [control, key] : tips)
        control->setTooltip (juce::translate (key));
    removeButton.setTooltip (juce::translate ("DelayRemove"));

    // JUCE reserves item id 0 for "nothing selected", so ids run one ahead of the zero-based grid
    // parameter: a parameter value of 3 selects id 4, which is item index 3, the number
    // comboBoxChanged() writes back.
    for (size_t i = 0; i < ZnDelayCore::slapNames.size(); ++i)
        gridComboBox.addItem (juce::String ("1/") + ZnDelayCore::slapNames[i], (int) i + 1);
    gridComboBox.setSelectedId ((int) parameterList->getParameter (gridId) + 1, juce::dontSendNotification);
    pointLabel.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    // While synced to the host the tempo box is inactive but still has to display the host's
    // tempo.
    bpmText.showValueWhenInactive = true;

    // The ranges must stand before updateControls() loads the instance's values below, because a
    // JUCE slider limits a value to the range it has at that moment.
    panText.setRange (-100.0, 100.0, 1.0);
    lowCutText.setRange (20.0, 800.0, 5.0);
    highCutText.setRange (1200.0, 20000.0, 50.0);
    feedbackText.setRange (0.0, 95.0, 1.0);
    volumeText.setRange (-60.0, 6.0, 0.1);
    timeText.setRange (1.0, 8.0, 1.0);

    // The lock button has no parameter (id -1), so its state is copied straight into the delay,
    // here and again on each click.
    delay.sendLock = sendLockButton.getToggleState();
    updateControls();

    for (juce::Component* c : { (juce::Component*) &bypassToggle, (juce::Component*) &delayToggle,
                                (juce::Component*) &inMeter, (juce::Component*) &sendMeter,
                                (juce::Component*) &sendReverbMeter, (juce::Component*) &sendSlider,
                                (juce::Component*) &sendText, (juce::Component*) &sendReverbSlider,
                                (juce::Component*) &sendReverbText, (juce::Component*) &pointsPanel,
                                (juce::Component*) &gridComboBox, (juce::Component*) &bpmText,
                                (juce::Component*) &bpmSyncButton })
        addAndMakeVisible (c);
    // Same display as showTempo() gives while synced. Setting the value without notification keeps
    // the host's tempo from reaching sliderValueChanged() and overwriting the user's own tempo
    // parameter.
    if (bpmSyncButton.getToggleState())
    {
        bpmText.setValue (parameterList->hostBpm_.load(), juce::dontSendNotification);
        bpmText.active = false;
    }
    for (juce::Component* c : { (juce::Component*) &pointLabel, (juce::Component*) &instanceToggle,
                                (juce::Component*) &panIcon, (juce::Component*) &panText,
                                (juce::Component*) &feedbackIcon, (juce::Component*) &feedbackText,
                                (juce::Component*) &lowCutButton, (juce::Component*) &lowCutText,
                                (juce::Component*) &highCutButton, (juce::Component*) &highCutText,
                                (juce::Component*) &removeButton, (juce::Component*) &timeText,
                                (juce::Component*) &sendLockButton, (juce::Component*) &volumeIcon,
                                (juce::Component*) &volumeText })
        addAndMakeVisible (c);
    // Keeps both faders in front of ordinary siblings, including the preset bar that is added
    // after them.
    for (auto* fader : { &sendSlider, &sendReverbSlider })
        fader->setAlwaysOnTop (true);
    presetBar = std::make_unique<PresetComponent> (list, Echo);
    addAndMakeVisible (*presetBar);
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
}

// The flag is lowered and the timer stopped before the queues are reset, so the reset comes after
// both the feed and the reading have been told to end.
ZnDelayUIV1::~ZnDelayUIV1()
{
    delay.history.watching = false;
    stopTimer();
    delay.history.resetQueues();
    pointsPanel.removeChangeListener (this);
    // JUCE expects a component to let go of its look-and-feel before it is destroyed.
    setLookAndFeel (nullptr);
}

// All positions are fixed pixels of the page and do not depend on the view's own size. The preset
// bar is used without a null check, so the view must not be given a size before the constructor
// has created it.
void ZnDelayUIV1::resized()
{
    presetBar->setBounds (presetBarBound_);
    delayToggle.setBounds (84, 159, 26, 26);
    bypassToggle.setBounds (84, 109, 26, 26);
    inMeter.setBounds (inMeterBound_);
    sendMeter.setBounds (sendMeterBound_);
    sendReverbMeter.setBounds (sendReverbMeterBound_);
    pointLabel.setBounds (295, 250, 30, 26);
    timeText.setBounds (357, 250, 60, 26);
    instanceToggle.setBounds (326, 250, 26, 26);
    panIcon.setBounds (513, 251, 26, 26);
    panText.setBounds (542, 250, 60, 26);
    volumeIcon.setBounds (425, 250, 26, 26);
    volumeText.setBounds (452, 250, 60, 26);
    feedbackIcon.setBounds (608, 251, 26, 26);
    feedbackText.setBounds (637, 250, 60, 26);
    lowCutButton.setBounds (703, 250, 26, 26);
    lowCutText.setBounds (732, 250, 60, 26);
    highCutButton.setBounds (798, 250, 26, 26);
    highCutText.setBounds (827, 250, 60, 26);
    removeButton.setBounds (893, 250, 26, 26);
    sendText.setBounds (1119, 258, 35, 26);
    sendSlider.setBounds (FXFaderBounds::delaySend());
    sendReverbText.setBounds (1165, 258, 35, 26);
    sendReverbSlider.setBounds (FXFaderBounds::delayReverbSend());
    sendLockButton.setBounds (1220, 263, 18, 18);
    pointsPanel.setBounds (400, 24, 420, 219);
    gridComboBox.setBounds (920, 213, 60, 26);
    bpmText.setBounds (271, 213, 60, 26);
    bpmSyncButton.setBounds (241, 213, 26, 26);
}

void ZnDelayUIV1::visibilityChanged()
{
    applyMeteringRule();
}

// Runs on visibility changes, on clicks of the two toggles and on their change broadcasts. Despite
// its name, FX_Bypassed above 0.5 means the rack is running. Calling this again while already
// watching only restarts the timer, whereas each call with a condition unmet clears the display
// again.
void ZnDelayUIV1::applyMeteringRule()
{
    if (isVisible() && parameterList->getParameter (toggleId) > 0.5f && parameterList->getParameter (FX_Bypassed) > 0.5f)
    {
        startTimer (timerMs);
        delay.history.watching = true;
        return;
    }
    delay.history.watching = false;
    stopTimer();
    clearHistory();
}

void ZnDelayUIV1::clearHistory()
{
    clearFans();
    for (auto* m : { &inMeter, &sendMeter, &sendReverbMeter })
    {
        m->level1 = m->level2 = -60.0f;
        m->repaint();
    }
    delay.history.resetQueues();
}

void ZnDelayUIV1::timerCallback()
{
    auto& h = delay.history;
    // This one test stands for all six queues, so the delay has to fill them in step. With nothing
    // waiting, the tick leaves the fans and the meters as they were.
    if (h.inputL.getSize() < 1)
        return;
    const float inL = h.inputL.getValue(), inR = h.inputR.getValue();
    std::pair<float, float> left, right;
    h.returnL.getValue (left);
    h.returnR.getValue (right);
    const float revL = h.sendL.getValue(), revR = h.sendR.getValue();

    setIdle (false);
    // Both fans take the left pair's gain term.
    const float g = (float) ((double) left.second * -0.95) + 10.0f;
    // With a left pair of (-20, -10) the gain term is 9.5 + 10 = 19.5, so the left fan receives
    // -0.5. The second value of the right pair is read from the queue but not used.
    push (g + left.first, g + right.first);

    inMeter.level1 = inL;
    inMeter.level2 = inR;
    sendMeter.level1 = left.first;
    sendMeter.level2 = right.first;
    sendReverbMeter.level1 = revL;
    sendReverbMeter.level2 = revR;
    for (auto* m : { &inMeter, &sendMeter, &sendReverbMeter })
        m->repaint();
}

// GL objects can only be made while their context is active, so the shader program is built here,
// after the base has done its own setup, and built again for each new context.
void ZnDelayUIV1::newOpenGLContextCreated()
{
    DelayPanel::newOpenGLContextCreated();
    buildProgram (glContext_);
}

// Finds the control by address and returns the id its parameter has for instance 0, or -1 for a
// control outside the strip. Every control that updateControls() passes in is in the table, so it
// never adds an index to -1.
int ZnDelayUIV1::perInstanceBase (const ZnAutomationControl& c) const noexcept
{
    const std::pair<const ZnAutomationControl*, int> bases[] = {
        { &instanceToggle, enabledBase }, { &timeText, timeBase },        { &panText, panBase },
        { &volumeText, volumeBase },      { &feedbackText, feedbackBase }, { &lowCutButton, lowCutOnBase },
        { &lowCutText, lowCutBase },      { &highCutButton, highCutOnBase }, { &highCutText, highCutBase },
    };
    for (const auto& [control, base] : bases)
        if (control == &c)
            return base;
    return -1;
}

// Called after a selection change, an outside parameter change and a removal. It reads the
// selection afresh each time, so callers need to pass nothing.
void ZnDelayUIV1::updateControls()
{
    const int s = pointsPanel.getSelected();
    std::initializer_list<ZnTextSlider*> boxes { &panText, &feedbackText, &lowCutText, &highCutText, &timeText, &volumeText };
    std::initializer_list<FXStateButton*> switches { &instanceToggle, &lowCutButton, &highCutButton };
    // With no selection, binding to id -1 is what stops edits: the slider, gesture and button
    // handlers all ignore an id below zero.
    if (s < 0)
    {
        pointLabel.setEnabled (false);
        for (auto* b : switches)
        {
            b->setEnabled (false);
            EQUICore::rebind (*b, -1);
        }
        for (auto* box : boxes)
        {
            box->active = false;
            EQUICore::rebind (*box, -1);
            box->repaint();
        }
        return;
    }
    pointLabel.setEnabled (true);
    // The letter follows the pan's side and the number is the index plus one, so index 2 panned to
    // 30 reads "R3". A centred pan of exactly 0 counts as "L".
    const float pan = pointsPanel.record (s).pan;
    pointLabel.setText ((pan > 0.0f ? "R" : "L") + juce::String (s + 1), juce::dontSendNotification);
    pointLabel.setColour (juce::Label::textColourId, FXPointImages::pointColors_[s]);
    for (auto* b : switches)
    {
        b->setEnabled (true);
        // Rebinding has to come first, because the next line reads the value through the new
        // paramId_. For index 2 the low-cut switch is bound to 165 + 2 = 167.
        EQUICore::rebind (*b, perInstanceBase (*b) + s);
        b->setToggleState (parameterList->getParameter (b->paramId_) > 0.5f, juce::dontSendNotification);
    }
    for (auto* box : boxes)
    {
        box->active = true;
        EQUICore::rebind (*box, perInstanceBase (*box) + s);
        box->setValue (parameterList->getParameter (box->paramId_), juce::dontSendNotification);
        box->repaint();
    }
}

// Keeps the selection while its instance is still activated, otherwise moves it to the highest
// activated one. The strip is refreshed even when the selection stays, since its values may have
// changed, and then all points are updated.
void ZnDelayUIV1::update()
{
    const int s = pointsPanel.getSelected();
    if (s < 0 || ! pointsPanel.isActivated (s))
        pointsPanel.select (pointsPanel.highestActivated());
    updateControls();
    for (int i = 0; i < PointsPanel::numInstances; ++i)
        pointsPanel.updatePoint (i);
}

void ZnDelayUIV1::sliderValueChanged (juce::Slider* slider)
{
    auto* control = dynamic_cast<ZnAutomationControl*> (slider);
    if (control == nullptr)
        return;
    // The range test also drops unbound boxes, whose id is -1. It admits both sends and every
    // instance parameter up to 182.
    const int id = control->paramId_;
    if (api != nullptr && (id == bpmId || (id >= sendId && id <= 182)))
        api->setParameterFromGUI (id, (float) slider->getValue(), control);
    // The selected point is refreshed only for pan and time, and only after the write above, so
    // that the panel can pick up the new value.
    const int s = pointsPanel.getSelected();
    if ((slider == &panText || slider == &timeText) && s >= 0)
        pointsPanel.updatePoint (s);
}

// Begin and end calls bracket a drag so that the host can treat it as one gesture. Unbound
// controls, with id -1, open none.
void ZnDelayUIV1::sliderDragStarted (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList->beginParameterChangeGesture (control->paramId_);
}

void ZnDelayUIV1::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList->endParameterChangeGesture (control->paramId_);
}

void ZnDelayUIV1::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &gridComboBox && api != nullptr)
        api->setParameterFromGUI (gridId, (float) gridComboBox.getSelectedItemIndex(), &gridComboBox);
}

// Expects the sync button to hold its new state already, because it chooses between host tempo and
// tempo parameter by that state and not by the sync parameter.
void ZnDelayUIV1::showTempo()
{
    const bool sync = bpmSyncButton.getToggleState();
    bpmText.setValue (sync ? parameterList->hostBpm_.load() : (double) parameterList->getParameter (bpmId),
                      juce::dontSendNotification);
    bpmText.repaint();
}

void ZnDelayUIV1::hostTempoChanged()
{
    showTempo();
}

void ZnDelayUIV1::buttonClicked (juce::Button* b)
{
    // Switch parameters are written as 1 for on and -1 for off, which the readers here tell apart
    // by comparing with 0.5.
    const auto write = [this] (FXStateButton& button)
    {
        if (api != nullptr && button.paramId_ >= 0)
            api->setParameterFromGUI (button.paramId_, button.getToggleState() ? 1.0f : -1.0f, &button);
    };
    if (b == &delayToggle || b == &bypassToggle)
    {
        // The write comes first because applyMeteringRule() looks at the parameters, not at the
        // buttons.
        write (b == &delayToggle ? delayToggle : bypassToggle);
        applyMeteringRule();
        return;
    }
    if (b == &sendLockButton)
    {
        delay.sendLock = sendLockButton.getToggleState();
        return;
    }
    if (b == &bpmSyncButton)
    {
        write (bpmSyncButton);
        showTempo();
        bpmText.active = ! bpmSyncButton.getToggleState();
        return;
    }
    // The buttons handled from here on act on one instance, so without a selection the click is
    // dropped.
    const int s = pointsPanel.getSelected();
    if (s < 0)
        return;
    if (b == &instanceToggle || b == &lowCutButton || b == &highCutButton)
        write (*static_cast<FXStateButton*> (b));
    else if (b == &removeButton)
    {
        // Removing an instance means switching its activated parameter off: index 2 writes -1 to
        // id 125. No control is bound to that parameter, hence the null source. The point and the
        // strip are then refreshed by hand.
        if (api != nullptr)
            api->setParameterFromGUI (activatedBase + s, -1.0f, nullptr);
        pointsPanel.updatePoint (s);
        updateControls();
    }
}

// Handles controls that were moved by something other than a click here, and the points panel's
// selection. No branch writes a parameter, so an outside change is not echoed back.
void ZnDelayUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &delayToggle || source == &bypassToggle)
        applyMeteringRule();
    else if (source == &gridComboBox)
    {
        // An open menu would still show the old grid choice, so JUCE is told to close its popup
        // menus; the box is repainted only if one was open.
        if (juce::PopupMenu::dismissAllActiveMenus())
            gridComboBox.repaint();
    }
    else if (source == &pointsPanel)
        updateControls();
    else if (source == &bpmSyncButton)
        showTempo();
}

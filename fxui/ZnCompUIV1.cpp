/*
 * Connects the compressor's controls, meters and scrolling histories to its parameters and
 * metering queues. A user's change arrives in sliderValueChanged or buttonClicked, which store the
 * parameter and then call a follow-up method; changeListenerCallback calls the same follow-ups
 * without storing. applyMeteringRule decides whether the timer runs. Each tick takes values from
 * the compressor's queues and scrolls them into the WaveUIGL base, whose render pass draws them,
 * while the bar meters are refreshed less often.
 */
#include "fxui/ZnCompUIV1.h"

#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "fxui/FXFaderBounds.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"

using namespace BinaryDataCommon;

namespace
{
// The image cache returns the same decoded image for the same data, so inMeter and outMeter share
// one.
juce::Image meterImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

// The list's module slot must already hold a module, because the compressor is taken from it
// before the body runs. The glContext_ set here is separate from the private one in WaveUIGL,
// which is null until a program build begins; this one is what newOpenGLContextCreated passes on.
ZnCompUIV1::ZnCompUIV1 (ZnPluginExtAPI* apiIn, XRDParameterList* list, juce::Image background,
                        juce::OpenGLContext& context, const juce::Rectangle<int>& pageBounds)
    : WaveUIGL (context, std::move (background), pageBounds),
      api (apiIn), parameterList (list), compressor (list->fxModuleSlot()->compressor),
      curveEditor (apiIn, list, compressor),
      attackKnob (this, 0.1, Knob01_png, Knob01_pngSize, list, FX_Comp_AttackTime, {}, {}),
      releaseKnob (this, 1.0, Knob01_png, Knob01_pngSize, list, FX_Comp_ReleaseTime, {}, {}),
      autoReleaseButton (this, temp_binary_data_16, temp_binary_data_16Size, list, FX_Comp_AutoRelease, false),
      autoGainButton (this, temp_binary_data_16, temp_binary_data_16Size, list, FX_Comp_AutoGain, false),
      compToggle (this, temp_binary_data_420, temp_binary_data_420Size, list, FX_Comp_Toggle, false),
      softKneeButton (this, temp_binary_data_20, temp_binary_data_20Size, list, FX_Comp_SoftKnee, false),
      bypassToggle (this, temp_binary_data_31, temp_binary_data_31Size, list, FX_Bypassed, false),
      peakRmsButton (this, temp_binary_data_25, temp_binary_data_25Size, list, FX_Comp_RMSDetection, nullptr, {}, false),
      thresholdText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Comp_Thres, "sliderThres", false),
      ratioText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Comp_Ratio, "sliderRatio", false),
      attackText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Comp_AttackTime, "sliderAtt", false),
      releaseText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, FX_Comp_ReleaseTime, "sliderRel", false),
      inMeter (meterImage (temp_binary_data_52, temp_binary_data_52Size), -60.0f),
      outMeter (meterImage (temp_binary_data_52, temp_binary_data_52Size), -60.0f),
      gainMeter (meterImage (temp_binary_data_53, temp_binary_data_53Size), 0.0f),
      makeupGainSlider (this, 0.1, temp_binary_data_51, temp_binary_data_51Size, list, FX_Comp_MakeupGain),
      makeupGainText (this, 0.1, temp_binary_data_40, temp_binary_data_40Size, list, FX_Comp_MakeupGain, "Gain Makeup", false),
      glContext_ (context)
{
    setOpaque (true);
    curveEditor.setAlwaysOnTop (true);
    // The editor's messages arrive in actionListenerCallback; the destructor removes the listener
    // again.
    curveEditor.addActionListener (this);
    gainMeter.bottomUp = false;

    // The strings are translation keys. juce::translate returns the key itself when no translation
    // is found, so the tooltip then shows the key.
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] = {
        { &bypassToggle, "Bypass" },       { &compToggle, "OnOff" },         { &attackKnob, "Attack" },
        { &releaseKnob, "Release" },       { &autoReleaseButton, "AutoRel" }, { &softKneeButton, "SoftKnee" },
        { &thresholdText, "Threshold" },   { &ratioText, "Ratio" },          { &attackText, "Attack" },
        { &releaseText, "Release" },       { &peakRmsButton, "PeakRms" },    { &autoGainButton, "AutoGain" },
        { &inMeter, "InMeter" },           { &gainMeter, "GainMeter" },      { &outMeter, "OutMeter" },
        { &makeupGainSlider, "ManuGain" }, { &makeupGainText, "ManuGain" },
    };
    for (const auto& [control, key] : tips)
        control->setTooltip (juce::translate (key));

    thresholdText.setUnit ("dB");
    ratioText.setUnit (":1");
    attackText.setUnit ("ms");
    releaseText.setUnit ("ms");

    // followAutoGain and onAutoRelStatusChanged apply these same rules later, but they run only on
    // a click or a change message, so the initial state has to be set here from the parameters.
    makeupGainText.active = parameterList->getParameter (FX_Comp_AutoGain) <= 0.5f;
    const bool manualRelease = parameterList->getParameter (FX_Comp_AutoRelease) <= 0.5f;
    releaseText.active = manualRelease;
    releaseKnob.setEnabled (manualRelease);

    // The casts give the braced list a single element type, which the loop needs because the
    // controls are of different classes.
    for (juce::Component* c : { (juce::Component*) &curveEditor, (juce::Component*) &compToggle,
                                (juce::Component*) &bypassToggle, (juce::Component*) &attackKnob,
                                (juce::Component*) &releaseKnob, (juce::Component*) &autoGainButton,
                                (juce::Component*) &autoReleaseButton, (juce::Component*) &softKneeButton,
                                (juce::Component*) &peakRmsButton, (juce::Component*) &thresholdText,
                                (juce::Component*) &ratioText, (juce::Component*) &attackText,
                                (juce::Component*) &releaseText, (juce::Component*) &inMeter, (juce::Component*) &outMeter,
                                (juce::Component*) &gainMeter, (juce::Component*) &makeupGainSlider,
                                (juce::Component*) &makeupGainText })
        addAndMakeVisible (c);
    makeupGainSlider.setAlwaysOnTop (true);
    // Created here so that the pointer is set before resized uses it.
    presetBar = std::make_unique<PresetComponent> (list, Compressor);
    addAndMakeVisible (*presetBar);
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
}

ZnCompUIV1::~ZnCompUIV1()
{
    // The flag and queues belong to the compressor, not to this view, so they are reset
    // explicitly. The flag goes down before the queues are emptied.
    compressor.history.watching = false;
    compressor.history.resetQueues();
    stopTimer();
    curveEditor.removeActionListener (this);
    setLookAndFeel (nullptr);
}

// Positions are fixed pixels within the page.
void ZnCompUIV1::resized()
{
    presetBar->setBounds (presetBarBound_);
    bypassToggle.setBounds (84, 109, 26, 26);
    compToggle.setBounds (84, 159, 26, 26);
    // This rectangle covers waveArea_ completely, and both end at x = 978, so the curve editor
    // lies over the histories. Moving either one means checking the other.
    curveEditor.setBounds (120, 39, 858, 204);
    attackKnob.setBounds (1031, 59, 54, 58);
    releaseKnob.setBounds (1031, 147, 54, 58);
    autoReleaseButton.setBounds (1045, 210, 26, 26);
    softKneeButton.setBounds (490, 252, 26, 26);
    thresholdText.setBounds (518, 250, 60, 26);
    ratioText.setBounds (581, 250, 60, 26);
    attackText.setBounds (644, 250, 60, 26);
    releaseText.setBounds (707, 250, 60, 26);
    peakRmsButton.setBounds (770, 250, 60, 26);
    autoGainButton.setBounds (1124, 258, 26, 26);
    inMeter.setBounds (inMeterBound_);
    gainMeter.setBounds (gainMeterBound_);
    outMeter.setBounds (outMeterBound_);
    makeupGainSlider.setBounds (FXFaderBounds::compressorMakeup());
    makeupGainText.setBounds (1208, 258, 35, 28);
}

void ZnCompUIV1::visibilityChanged()
{
    applyMeteringRule();
}

// Metering runs while the view is visible and both FX_Comp_Toggle and FX_Bypassed are above 0.5.
// In any other case it stops and the display is cleared. Calling it again while metering just
// restarts the timer.
void ZnCompUIV1::applyMeteringRule()
{
    if (isVisible() && parameterList->getParameter (FX_Comp_Toggle) > 0.5f && parameterList->getParameter (FX_Bypassed) > 0.5f)
    {
        startTimer (timerMs);
        compressor.history.watching = true;
        return;
    }
    compressor.history.watching = false;
    stopTimer();
    clearHistory();
}

void ZnCompUIV1::clearHistory()
{
    // Also sets the cleared flag, so the histories stay hidden until the next timer tick lowers
    // it.
    clearHistories();
    // Level meters rest at -60 dB, the gain meter at 0 dB, meaning no reduction.
    inMeter.level1 = inMeter.level2 = outMeter.level1 = outMeter.level2 = -60.0f;
    gainMeter.level1 = gainMeter.level2 = 0.0f;
    for (auto* m : { &inMeter, &outMeter, &gainMeter })
        m->repaint();
    // Drops queued values, so a later start does not begin by showing old levels.
    compressor.history.resetQueues();
}

// Takes at most one value per queue and tick. A value scrolled in at the right edge reaches the
// leftmost of the 331 points after 330 further ticks.
void ZnCompUIV1::timerCallback()
{
    auto& h = compressor.history;
    ++meterTicks_;
    // The size of the gain reduction queue stands for all the queues. When it is empty the
    // previous values are kept and scrolled in again, so the histories keep moving at the timer's
    // pace.
    if (h.gainReduction.getSize() > 0)
    {
        gainReduction = h.gainReduction.getValue();
        inLeft = h.inputL.getValue();
        outLeft = h.outputL.getValue();
        // The right-hand queues are read only when there are two channels.
        if (h.channelCount.load() == 2)
        {
            inRight = h.inputR.getValue();
            outRight = h.outputR.getValue();
        }
    }
    // Lets frames draw again after a clear; on later ticks it changes nothing.
    setCleared (false);
    // The histories show the left channel alone; the right one appears only in the meters.
    scrollHistories (gainReduction, inLeft, outLeft);
    // Repainting three components costs more than scrolling, so the meters wait for
    // ticksPerMeterRefresh ticks and then show the latest values, not a peak or average of the
    // ticks between.
    if (meterTicks_ >= ticksPerMeterRefresh)
    {
        meterTicks_ = 0;
        inMeter.level1 = inLeft;
        inMeter.level2 = inRight;
        outMeter.level1 = outLeft;
        outMeter.level2 = outRight;
        gainMeter.level1 = gainMeter.level2 = gainReduction;
        for (auto* m : { &inMeter, &outMeter, &gainMeter })
            m->repaint();
    }
}

void ZnCompUIV1::newOpenGLContextCreated()
{
    WaveUIGL::newOpenGLContextCreated();
    // A program belongs to the context it was linked in, so it has to be built again for each new
    // one. buildProgram releases the earlier one itself.
    buildProgram (glContext_);
}

// A threshold change also takes the ratio path, so the maximum output is updated and the curve
// rebuilt and repainted once, at the end.
void ZnCompUIV1::followThreshold()
{
    curveEditor.onThresChanged();
    followRatio();
}

void ZnCompUIV1::followRatio()
{
    curveEditor.onMaxOutputChanged();
    curveEditor.rebuildCurve();
    curveEditor.repaint();
}

// The knee changes the curve alone, so onMaxOutputChanged is not called.
void ZnCompUIV1::followSoftKnee()
{
    curveEditor.rebuildCurve();
    curveEditor.repaint();
}

// The makeup text is active exactly when automatic gain is off. The state is read from the button,
// not the parameter, so the button must already show the new value.
void ZnCompUIV1::followAutoGain()
{
    makeupGainText.active = ! autoGainButton.getToggleState();
    makeupGainText.repaint();
}

void ZnCompUIV1::onAutoRelStatusChanged()
{
    // Release time can be edited by hand only while automatic release is off; the text field and
    // the knob must agree on that.
    const bool manual = ! autoReleaseButton.getToggleState();
    releaseText.active = manual;
    releaseKnob.setEnabled (manual);
    releaseText.repaint();
}

void ZnCompUIV1::sliderValueChanged (juce::Slider* slider)
{
    // The cast gives null for a slider that is not an automation control, and a negative paramId_
    // marks one without a parameter; neither is stored.
    auto* control = dynamic_cast<ZnAutomationControl*> (slider);
    if (control == nullptr || control->paramId_ < 0)
        return;
    if (api != nullptr)
        api->setParameterFromGUI (control->paramId_, (float) slider->getValue(), control);
    // The curve is updated after the store. Attack, release and makeup gain need no follow-up.
    if (slider == &thresholdText)
        followThreshold();
    else if (slider == &ratioText)
        followRatio();
}

// Uses the same test as sliderDragEnded, so a gesture that is begun for a parameter is also ended
// for it.
void ZnCompUIV1::sliderDragStarted (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList->beginParameterChangeGesture (control->paramId_);
}

void ZnCompUIV1::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList->endParameterChangeGesture (control->paramId_);
}

void ZnCompUIV1::buttonClicked (juce::Button* b)
{
    auto* control = dynamic_cast<ZnAutomationControl*> (b);
    if (control == nullptr || control->paramId_ < 0)
        return;
    // The parameter must be stored before the follow-ups, because applyMeteringRule reads the
    // toggles from the parameter list and not from the buttons.
    if (api != nullptr)
        api->setParameterFromGUI (control->paramId_, b->getToggleState() ? 1.0f : 0.0f, control);
    if (b == &compToggle || b == &bypassToggle)
        applyMeteringRule();
    else if (b == &softKneeButton)
        followSoftKnee();
    else if (b == &autoGainButton)
        followAutoGain();
    else if (b == &autoReleaseButton)
        onAutoRelStatusChanged();
}

// The source control is already up to date here, so only the dependent parts follow. Nothing is
// sent through the api, which keeps the change from being reported back as a user edit.
void ZnCompUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &compToggle || source == &bypassToggle)
        applyMeteringRule();
    else if (source == &softKneeButton)
        followSoftKnee();
    else if (source == &autoGainButton)
        followAutoGain();
    else if (source == &autoReleaseButton)
        onAutoRelStatusChanged();
    else if (source == &thresholdText)
        followThreshold();
    else if (source == &ratioText)
        followRatio();
}

// The message is a number as text: "0" refreshes the threshold field, "1" the ratio field, and
// other numbers do nothing. getIntValue gives 0 for text without a leading number, so such a
// message counts as the threshold.
void ZnCompUIV1::actionListenerCallback (const juce::String& message)
{
    const int which = message.getIntValue();
    if (which == 0)
        thresholdText.setValue (parameterList->getParameter (FX_Comp_Thres), juce::dontSendNotification);
    else if (which == 1)
        ratioText.setValue (parameterList->getParameter (FX_Comp_Ratio), juce::dontSendNotification);
}

/*
 * Lays out the reverb controls and carries their changes to the parameters, the spectrum and the
 * meters. Size, pre-delay, bass and treble each have a text box and a knob that mirror each other
 * while moving and set the parameter when the drag ends; send and volume set theirs on each
 * change. Changes of type, size and tone lead to refreshSpectrum, which shows the response the
 * reverb last published, while pre-delay leads to followPreDelay. Visibility and the two on/off
 * buttons lead to applyMeteringRule, which runs or stops the timer, the reverb's watching flag and
 * the meter feeds together.
 */
#include "fxui/ZnReverbUIV1.h"

#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "fxui/FXFaderBounds.h"
#include "foundation/ZnTrace.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"

using namespace BinaryDataCommon;

namespace
{
juce::Image imageOf (const char* data, int size)
{
    // Both meters ask for the same data, so through JUCE's image cache they can share one decoded
    // image.
    return juce::ImageCache::getFromMemory (data, size);
}

struct TypeButton
{
    const char* data;
    int size;
    const char* tooltip;
    juce::Rectangle<int> bounds;
};

// The row number is the value a click writes to FX_Reverb_IRType, so the order must match
// typeLabel: row 2, "ReverbHall", sets type 2, which is labelled "Hall".
const std::array<TypeButton, ZnReverbUIV1::numTypes>& typeButtons()
{
    static const std::array<TypeButton, ZnReverbUIV1::numTypes> buttons { {
        { temp_binary_data_35, temp_binary_data_35Size, "ReverbRoom", { 184, 72, 60, 60 } },
        { temp_binary_data_36, temp_binary_data_36Size, "ReverbSHall", { 264, 72, 60, 60 } },
        { temp_binary_data_33, temp_binary_data_33Size, "ReverbHall", { 184, 152, 60, 60 } },
        { temp_binary_data_34, temp_binary_data_34Size, "ReverbLHall", { 264, 152, 60, 60 } },
    } };
    return buttons;
}
} // namespace

juce::String ZnReverbUIV1::typeLabel (int type)
{
    // Type 4 has a label here but no row in the button table. Types outside 0 to 4 give an empty
    // string.
    static const char* const labels[] = { "Room", "Small Hall", "Hall", "Large Hall", "3rd Party" };
    return type >= 0 && type <= 4 ? labels[type] : "";
}

// list is used at once and must not be null, while api may be null: the handlers test it before
// each use. The knob and text box of a pair are bound to the same parameter. sendLockButton is
// bound to none (null list, id -1), because its state lives in reverb.sendLock.
ZnReverbUIV1::ZnReverbUIV1 (ZnPluginExtAPI* apiIn, XRDParameterList* list, const juce::Image& background)
    : ZnAutomationControl (list, FX_Reverb_IRType, nullptr),
      api (apiIn), parameterList (list), reverb (list->fxModuleSlot()->reverb),
      inMeter (imageOf (temp_binary_data_52, temp_binary_data_52Size), -60.0f),
      outMeter (imageOf (temp_binary_data_52, temp_binary_data_52Size), -60.0f),
      bypassToggle (this, temp_binary_data_31, temp_binary_data_31Size, list, FX_Bypassed, false),
      sizeKnob (this, 1.0, temp_binary_data_429, temp_binary_data_429Size, list, FX_Reverb_Size, {}, {}),
      preDelayKnob (this, 1.0, temp_binary_data_429, temp_binary_data_429Size, list, FX_Reverb_PreDelay, {}, {}),
      trebleKnob (this, 0.1, Knob01_png, Knob01_pngSize, list, FX_Reverb_TrebleGain, {}, {}),
      bassKnob (this, 0.1, Knob01_png, Knob01_pngSize, list, FX_Reverb_BassGain, {}, {}),
      reverbToggle (this, temp_binary_data_420, temp_binary_data_420Size, list, FX_Reverb_Toggle, false),
      irNameLabel (nullptr, 0, {}),
      preDelayIcon (temp_binary_data_24, temp_binary_data_24Size, {}),
      sizeText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, FX_Reverb_Size, "SizeSlider", false),
      preDelayText (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, FX_Reverb_PreDelay, "PreDelaySlider", false),
      bassText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Reverb_BassGain, "BassSlider", false),
      trebleText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Reverb_TrebleGain, "TrebleSlider", false),
      sendSlider (this, 0.1, temp_binary_data_51, temp_binary_data_51Size, list, FX_Reverb_Send),
      sendText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Reverb_Send, "SendSlider", false),
      volumeIcon (temp_binary_data_28, temp_binary_data_28Size, "VolumeLabel"),
      volumeText (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, FX_Reverb_VolumeGain, "VolGainSlider", false),
      bassSwitch (this, temp_binary_data_17, temp_binary_data_17Size, list, FX_Reverb_BassGainEnabled, false),
      trebleSwitch (this, temp_binary_data_27, temp_binary_data_27Size, list, FX_Reverb_TrebleGainEnabled, false),
      sendLockButton (this, temp_binary_data_21, temp_binary_data_21Size, nullptr, -1, false)
{
    setOpaque (true);
    for (int k = 0; k < numTypes; ++k)
    {
        const auto& t = typeButtons()[(size_t) k];
        irTypeButtons[(size_t) k] = std::make_unique<FXRadioButton> (this, t.data, t.size);
        irTypeButtons[(size_t) k]->setTooltip (juce::translate (t.tooltip));
    }
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] = {
        { &bypassToggle, "Bypass" },           { &reverbToggle, "OnOff" },
        { &sizeText, "ReverbRoomSize" },       { &sizeKnob, "ReverbRoomSize" },
        { &volumeText, "ReverbVolGain" },      { &preDelayText, "ReverbPreDelay" },
        { &preDelayKnob, "ReverbPreDelay" },   { &bassSwitch, "ReverbBassGainSwitch" },
        { &bassText, "ReverbBassGain" },       { &bassKnob, "ReverbBassGain" },
        { &trebleSwitch, "ReverbTrebleGainSwitch" }, { &trebleText, "ReverbTrebleGain" },
        { &trebleKnob, "ReverbTrebleGain" },   { &sendLockButton, "ReverbSendLock" },
        { &inMeter, "InMeter" },               { &outMeter, "OutMeter" },
        { &sendSlider, "ReverbSendLevel" },    { &sendText, "ReverbSendLevel" },
    };
    for (const auto& [control, key] : tips)
        control->setTooltip (juce::translate (key));

    irNameLabel.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    irNameLabel.setJustificationType (juce::Justification::centred);
    irNameLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF00B0EC));
    preDelayText.setUnit ("ms");
    for (auto* box : { &bassText, &trebleText, &volumeText })
        box->setUnit ("dB");
    // No parameter drives this button, so its state is fetched from the reverb here. Without a
    // notification the click handler does not run and write it back.
    sendLockButton.setToggleState (reverb.sendLock.load(), juce::dontSendNotification);

    for (juce::Component* c : { (juce::Component*) &inMeter, (juce::Component*) &outMeter,
                                (juce::Component*) &bypassToggle, (juce::Component*) &sizeKnob,
                                (juce::Component*) &preDelayKnob, (juce::Component*) &trebleKnob,
                                (juce::Component*) &bassKnob, (juce::Component*) &reverbToggle })
        addAndMakeVisible (c);
    for (auto& b : irTypeButtons)
        addAndMakeVisible (*b);
    for (juce::Component* c : { (juce::Component*) &irNameLabel, (juce::Component*) &preDelayIcon,
                                (juce::Component*) &sizeText, (juce::Component*) &preDelayText,
                                (juce::Component*) &bassText, (juce::Component*) &trebleText,
                                (juce::Component*) &sendSlider, (juce::Component*) &sendText,
                                (juce::Component*) &volumeIcon, (juce::Component*) &volumeText,
                                (juce::Component*) &bassSwitch, (juce::Component*) &trebleSwitch,
                                (juce::Component*) &sendLockButton, (juce::Component*) &irSpectrum })
        addAndMakeVisible (c);
    // Keeps the fader in front of its siblings, including those added after it, such as the preset
    // bar.
    sendSlider.setAlwaysOnTop (true);
    presetBar = std::make_unique<PresetComponent> (list, Reverb);
    addAndMakeVisible (*presetBar);
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    setImage (background, juce::RectanglePlacement::centred);
}

ZnReverbUIV1::~ZnReverbUIV1()
{
    // The same order as when metering stops: flag, timer, queues. Emptying the queues last removes
    // what arrived before the flag fell, so a later view does not start with old levels.
    reverb.watching = false;
    stopTimer();
    for (auto* q : { &reverb.inputL, &reverb.inputR, &reverb.outputL, &reverb.outputR })
        q->reset();
    // Drops the pointer set in the constructor before the members and base classes are destroyed.
    setLookAndFeel (nullptr);
}

void ZnReverbUIV1::resized()
{
    presetBar->setBounds (presetBarBound_);
    bypassToggle.setBounds (84, 109, 26, 26);
    reverbToggle.setBounds (84, 159, 26, 26);
    for (int k = 0; k < numTypes; ++k)
        irTypeButtons[(size_t) k]->setBounds (typeButtons()[(size_t) k].bounds);
    irSpectrum.setBounds (368, 42, 479, 180);
    irNameLabel.setBounds (350, 250, 80, 26);
    sizeText.setBounds (426, 250, 60, 26);
    volumeIcon.setBounds (493, 250, 26, 26);
    volumeText.setBounds (521, 250, 60, 26);
    preDelayIcon.setBounds (587, 250, 26, 26);
    preDelayText.setBounds (616, 250, 60, 26);
    bassSwitch.setBounds (682, 250, 26, 26);
    bassText.setBounds (711, 250, 60, 26);
    trebleSwitch.setBounds (777, 250, 26, 26);
    trebleText.setBounds (806, 250, 60, 26);
    sizeKnob.setBounds (929, 80, 54, 58);
    preDelayKnob.setBounds (929, 168, 54, 58);
    bassKnob.setBounds (1015, 80, 54, 58);
    trebleKnob.setBounds (1015, 168, 54, 58);
    sendLockButton.setBounds (1151, 263, 18, 18);
    inMeter.setBounds (inMeterBound_);
    sendSlider.setBounds (FXFaderBounds::reverbSend());
    outMeter.setBounds (outMeterBound_);
    sendText.setBounds (1175, 258, 60, 26);
    // The constructor leaves the type label, the type buttons and the spectrum unset; this call
    // fills them, after irSpectrum has been given its size above.
    onRevTypeChanged();
}

void ZnReverbUIV1::visibilityChanged()
{
    applyMeteringRule();
}

// Can be called at any time and as often as needed, since it works out the state afresh from
// visibility and the two parameters. Despite its name, FX_Bypassed must be above 0.5 for the
// meters to run: 1 lets them run, 0 stops them.
void ZnReverbUIV1::applyMeteringRule()
{
    if (isVisible() && parameterList->getParameter (FX_Reverb_Toggle) > 0.5f && parameterList->getParameter (FX_Bypassed) > 0.5f)
    {
        startTimer (timerMs);
        reverb.watching = true;
        return;
    }
    reverb.watching = false;
    stopTimer();
    // The timer that repaints the meters has stopped, so they are set to the floor and repainted
    // here; otherwise they would freeze at the last level.
    for (auto* m : { &inMeter, &outMeter })
    {
        m->level1 = m->level2 = -60.0f;
        m->repaint();
    }
    // Old values left in the queues would be the first ones shown when metering starts again.
    for (auto* q : { &reverb.inputL, &reverb.inputR, &reverb.outputL, &reverb.outputR })
        q->reset();
}

void ZnReverbUIV1::timerCallback()
{
    // The size of inputL stands for all four queues. When it is empty the tick ends, and the
    // meters keep their levels without a repaint.
    if (reverb.inputL.getSize() < 1)
        return;
    inMeter.level1 = reverb.inputL.getValue();
    inMeter.level2 = reverb.inputR.getValue();
    outMeter.level1 = reverb.outputL.getValue();
    outMeter.level2 = reverb.outputR.getValue();
    inMeter.repaint();
    outMeter.repaint();
}

// The base class is bound to FX_Reverb_IRType, so an update means reading the type again and
// showing it.
void ZnReverbUIV1::update()
{
    onRevTypeChanged();
}

void ZnReverbUIV1::onRevTypeChanged()
{
    const int t = (int) parameterList->getParameter (FX_Reverb_IRType);
    // For type 2 the label reads "Hall" and only the third button is on. A type past the last
    // button matches no k and turns them all off. The silent setToggleState keeps buttonClicked
    // from writing the parameter again.
    if (t >= 0 && t <= ZnReverbV1::userType)
    {
        irNameLabel.setText (typeLabel (t), juce::dontSendNotification);
        for (int k = 0; k < numTypes; ++k)
            irTypeButtons[(size_t) k]->setToggleState (k == t, juce::dontSendNotification);
    }
    // Also reached with a type outside the range, which refreshSpectrum drops unless the published
    // copy carries that same type.
    refreshSpectrum (t);
}

// The type stays the same here, so the label and type buttons are left alone and only the spectrum
// is refreshed.
void ZnReverbUIV1::onRoomSizeOrFreqRespChanged()
{
    refreshSpectrum ((int) parameterList->getParameter (FX_Reverb_IRType));
}

void ZnReverbUIV1::refreshSpectrum (int type)
{
    // The copy the reverb published when it last prepared a response. One of
    // another type (type 4 before a preset brought a response, or a change
    // whose preparation has not been published yet) keeps the spectrum shown.
    const auto published = reverb.getPublishedIR();
    // If type 2 has just been chosen while the published copy is still of type 0, the method
    // returns and the curve on screen stays. The last test ensures that updateIRData gets at least
    // one sample.
    if (published == nullptr || published->type != type || published->buffer.getNumSamples() == 0)
        return;
    // updatePaths has to follow each change of what irSpectrum holds: the response here, the
    // pre-delay zone in followPreDelay.
    irSpectrum.updateIRData (published->buffer, published->sampleRate);
    irSpectrum.updatePaths();
}

void ZnReverbUIV1::followPreDelay()
{
    const int zone = IRSpectrumUI::zoneOf (parameterList->getParameter (FX_Reverb_PreDelay));
    // The spectrum depends on the zone and not on the exact pre-delay, so a move within one zone
    // rebuilds nothing.
    if (zone == irSpectrum.preDelayZone)
        return;
    irSpectrum.preDelayZone = zone;
    irSpectrum.updatePaths();
}

// Works in both directions: sizeText gives sizeKnob and sizeKnob gives sizeText. The send and
// volume sliders give null, which the drag and value handlers also use as the test for an unpaired
// control.
juce::Slider* ZnReverbUIV1::partnerOf (juce::Slider* s) noexcept
{
    const std::pair<juce::Slider*, juce::Slider*> pairs[] = {
        { &sizeText, &sizeKnob }, { &preDelayText, &preDelayKnob }, { &bassText, &bassKnob }, { &trebleText, &trebleKnob }
    };
    for (const auto& [text, knob] : pairs)
    {
        if (s == text)
            return knob;
        if (s == knob)
            return text;
    }
    return nullptr;
}

void ZnReverbUIV1::sliderValueChanged (juce::Slider* slider)
{
    if (auto* partner = partnerOf (slider))
    {
        TORVELL_TRACE_LOG ("reverb:" + slider->getName() + " moved");
        // Set silently, because a notification would bring the partner's change back into this
        // method. The parameter is not touched yet; sliderDragEnded sets it once, so a long drag
        // does not set it at every step.
        partner->setValue (slider->getValue(), juce::dontSendNotification);
        return;
    }
    // These three have no partner in partnerOf, so each change goes straight to the parameter
    // instead of waiting for the end of the drag.
    if (slider == &sendSlider || slider == &sendText || slider == &volumeText)
        if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && api != nullptr)
            api->setParameterFromGUI (control->paramId_, (float) slider->getValue(), control);
}

void ZnReverbUIV1::sliderDragStarted (juce::Slider* slider)
{
    // sliderDragEnded tests the same condition, so each gesture begun here is matched by an end. A
    // negative id means that no parameter is bound.
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList->beginParameterChangeGesture (control->paramId_);
}

void ZnReverbUIV1::sliderDragEnded (juce::Slider* slider)
{
    auto* control = dynamic_cast<ZnAutomationControl*> (slider);
    if (control == nullptr || control->paramId_ < 0)
        return;
    // Must come before the calls below, since followPreDelay reads the pre-delay back from the
    // parameter list and would otherwise compare the zone of the old value.
    if (partnerOf (slider) != nullptr && api != nullptr)
        api->setParameterFromGUI (control->paramId_, (float) slider->getValue(), control);
    // Pre-delay affects only the zone. The other paired controls (size, bass, treble) refresh the
    // response, and send and volume do neither.
    if (slider == &preDelayText || slider == &preDelayKnob)
        followPreDelay();
    else if (partnerOf (slider) != nullptr)
        onRoomSizeOrFreqRespChanged();
    // Ended last, so that the value set above still falls within the gesture.
    parameterList->endParameterChangeGesture (control->paramId_);
}

void ZnReverbUIV1::buttonClicked (juce::Button* b)
{
    if (b == &bassSwitch || b == &trebleSwitch)
    {
        auto& s = b == &bassSwitch ? bassSwitch : trebleSwitch;
        if (api != nullptr)
            api->setParameterFromGUI (s.paramId_, s.getToggleState() ? 1.0f : 0.0f, nullptr);
        onRoomSizeOrFreqRespChanged();
        return;
    }
    if (b == &reverbToggle || b == &bypassToggle)
    {
        auto& s = b == &reverbToggle ? reverbToggle : bypassToggle;
        // The parameter is set before applyMeteringRule, which reads both switches back from the
        // parameter list; the other way round, the meters would follow the previous state.
        if (api != nullptr)
            api->setParameterFromGUI (s.paramId_, s.getToggleState() ? 1.0f : 0.0f, &s);
        applyMeteringRule();
        return;
    }
    if (b == &sendLockButton)
    {
        // The lock is a flag of the reverb and not a parameter, so it is stored directly, without
        // api.
        reverb.sendLock = sendLockButton.getToggleState();
        return;
    }
    for (int k = 0; k < numTypes; ++k)
        if (b == irTypeButtons[(size_t) k].get())
        {
            // The button's index is the type. onRevTypeChanged then reads it back, turns the other
            // type buttons off and sets the label, so the buttons need no radio group of their
            // own.
            parameterList->setParameter (FX_Reverb_IRType, (float) k);
            onRevTypeChanged();
            return;
        }
}

// Brings changes broadcast by the controls to the same refresh methods that the slider and button
// handlers use, without setting a parameter. Send and volume are absent because neither the
// spectrum nor the metering rule depends on them; a change of type arrives through update instead.
void ZnReverbUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &preDelayText || source == &preDelayKnob)
        followPreDelay();
    else if (source == &reverbToggle || source == &bypassToggle)
        applyMeteringRule();
    else if (source == &sizeText || source == &sizeKnob || source == &bassText || source == &bassKnob
             || source == &trebleText || source == &trebleKnob || source == &bassSwitch || source == &trebleSwitch)
        onRoomSizeOrFreqRespChanged();
}

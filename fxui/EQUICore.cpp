/*
 * Edits one band at a time through a single set of controls that are rebound to the parameters of
 * whichever band the curve panel has selected. A user's change goes to the equaliser through the
 * plug-in interface or, for solo and type, directly under the rack's exclusive lock; the curves
 * are then redrawn. Changes of selection arrive as change messages from the panel and end in
 * updateControls, while update brings everything back in line with the equaliser. Values are put
 * into the controls without notification, so showing a band does not write its parameters.
 */
#include "fxui/EQUICore.h"

#include "dsp/EQParamsRange.h"
#include "fxui/EQBandParams.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/ZnParam.h"
#include "foundation/ZnTrace.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/FXPointImages.h"
#include "ui/ZnLookAndFeelV1.h"

namespace
{
using namespace EQBandParams;

using namespace BinaryDataCommon;

// The order is the band type number, 0 to 4, because the chooser's index is used directly as the
// type. typeNames must keep the same order.
std::vector<ZnImageIndexButton::Item> typeImages()
{
    return { { temp_binary_data_9, temp_binary_data_9Size }, { temp_binary_data_10, temp_binary_data_10Size },
             { temp_binary_data_11, temp_binary_data_11Size }, { temp_binary_data_8, temp_binary_data_8Size },
             { temp_binary_data_7, temp_binary_data_7Size } };
}

const char* const typeNames[] = { "LCF", "LSF", "PF", "HSF", "HCF" };
} // namespace

// Moves a control from one parameter's list of controls to another's, so that it follows only the
// parameter it shows. An id of -1 leaves it detached, and the slider callbacks then ignore it. In
// the main equaliser, going from band 0 to band 3 takes the frequency slider from 61 + 8 + 0 = 69
// to 72.
void EQUICore::rebind (ZnAutomationControl& c, int id)
{
    if (c.paramId_ == id)
        return;
    if (c.param_ != nullptr && c.param_->controls_ != nullptr)
        c.param_->controls_->removeControl (&c);
    c.param_ = nullptr;
    c.paramId_ = id;
    if (id >= 0 && c.paramList_ != nullptr)
    {
        c.param_ = c.paramList_->getParam (id);
        if (c.param_ != nullptr && c.param_->controls_ != nullptr)
            c.param_->controls_->addControl (&c);
    }
}

// The base class covers the whole block of band parameters: the last kind starts at offset 48, and
// its eighth band is at 55. The sliders and the on/off button start out bound to band 0 until
// updateControls rebinds them.
EQUICore::EQUICore (ZnPluginExtAPI* apiIn, XRDParameterList* list, ZnEQV1& eqIn, int id)
    : MultiParametersAutomationControl (list, bandParamBases[id], bandParamBases[id] + 55, nullptr),
      api (apiIn), parameterList (*list), eq (eqIn), eqId (id), bandParamBase (bandParamBases[id]),
      bandLabel (nullptr, 0, {}),
      bandOnOffButton (this, temp_binary_data_30, temp_binary_data_30Size, list, bandParamBase + kEnabled, false),
      soloButton (this, temp_binary_data_26, temp_binary_data_26Size, nullptr, -1, false),
      filterTypeButton (this, nullptr, 0),
      freqSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, bandParamBase + kFreq, "Frequency Slider", true),
      gainSlider (this, 0.1, temp_binary_data_38, temp_binary_data_38Size, list, bandParamBase + kGain, "Gain Slider", false),
      qSlider (this, 0.01, temp_binary_data_38, temp_binary_data_38Size, list, bandParamBase + kQ, "Q Slider", false),
      orderComboBox (this, temp_binary_data_41, temp_binary_data_41Size, nullptr, -1),
      removeButton (this, temp_binary_data_29, temp_binary_data_29Size, true),
      controlPanel (apiIn, *list, eqIn, id),
      filterTypeChooser (this, nullptr, -1, typeImages())
{
    controlPanel.addChangeListener (this);
    controlPanel.setSender (this);

    filterTypeChooser.setVisible (false);
    filterTypeChooser.setAlwaysOnTop (true);
    // The chooser itself lets clicks through; only its item buttons take them.
    filterTypeChooser.setInterceptsMouseClicks (false, true);
    for (int i = 0; i < filterTypeChooser.itemButtons.size(); ++i)
        filterTypeChooser.itemButtons[i]->setTooltip (juce::translate (typeNames[i]));

    bandLabel.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    bandOnOffButton.setTooltip (juce::translate ("EQOnOff"));
    soloButton.setTooltip (juce::translate ("EQSolo"));
    filterTypeButton.setTooltip (juce::translate ("EQFT"));
    freqSlider.setTooltip (juce::translate ("EQFreq"));
    gainSlider.setTooltip (juce::translate ("EQGain"));
    qSlider.setTooltip (juce::translate ("EQQ"));

    gainSlider.setRange (-18.0, 18.0, 0.0);
    qSlider.setRange (0.1, 40.0, 0.0);
    freqSlider.setUnit ("Hz");
    gainSlider.setUnit ("dB");
    // A skew below 1 gives the low values most of the travel: Q = 1 lies at (0.9 / 39.9)^0.1,
    // about 68 % of the way along.
    qSlider.setSkewFactor (0.1, false);

    orderComboBox.setVisible (false);
    orderComboBox.setTooltip (juce::translate ("EQGain"));
    // Item ids start at 1 because a combo box uses 0 for no selection. The id doubles as the
    // filter order.
    for (size_t i = 0; i < EQParamsRange::lhpfilterGains_.size(); ++i)
        orderComboBox.addItem (juce::String (EQParamsRange::lhpfilterGains_[i]), (int) i + 1);

    removeButton.setTooltip (juce::translate ("EQRemove"));
}

EQUICore::~EQUICore()
{
    controlPanel.removeChangeListener (this);
}

void EQUICore::updateControls()
{
    const int b = controlPanel.selectedBand;
    if (b < 0)
    {
        for (juce::Component* c : { (juce::Component*) &bandLabel, (juce::Component*) &bandOnOffButton,
                                    (juce::Component*) &soloButton, (juce::Component*) &filterTypeButton,
                                    (juce::Component*) &removeButton })
            c->setEnabled (false);
        rebind (bandOnOffButton, -1);
        rebind (soloButton, -1);
        for (auto* s : { &freqSlider, &gainSlider, &qSlider })
        {
            // Without a band there is nothing to write to, so the sliders are both inactive and
            // detached.
            s->active = false;
            rebind (*s, -1);
            s->repaint();
        }
        TORVELL_TRACE_LOG ("EQUI, controls are disabled");
        return;
    }
    TORVELL_TRACE_LOG ("EQUI, controls are enabled");
    // One snapshot serves the values set below, so that they belong to the same moment.
    const auto s = eq.getSnapshot();
    const auto& band = s.bands[(size_t) b];

    bandLabel.setEnabled (true);
    bandOnOffButton.setEnabled (true);
    rebind (bandOnOffButton, bandParamBase + kEnabled + b);
    soloButton.setEnabled (true);
    filterTypeButton.setEnabled (true);
    freqSlider.active = true;
    rebind (freqSlider, bandParamBase + kFreq + b);
    // The gain is locked while its band is soloed; the solo button's handler applies the same
    // rule.
    gainSlider.active = b != s.soloIndex;
    removeButton.setEnabled (true);

    bandLabel.setText ("Q" + juce::String (b + 1), juce::dontSendNotification);
    // The colour table is indexed one past the band number: band 0 is labelled Q1 and takes entry
    // 1.
    bandLabel.setColour (juce::Label::textColourId, FXPointImages::pointColors_[b + 1]);
    bandOnOffButton.setToggleState (band.enabled, juce::dontSendNotification);
    soloButton.setToggleState (s.soloIndex == b, juce::dontSendNotification);
    filterTypeButton.image = band.type >= 0 && band.type <= 4 ? filterTypeChooser.itemImages[(size_t) band.type] : juce::Image();
    filterTypeButton.repaint();
    freqSlider.setValue (band.frequency, juce::dontSendNotification);
    freqSlider.repaint();
    updateFilterGainSlider (b);
    updateFilterQSlider (b);
}

void EQUICore::updateFilterGainSlider (int b)
{
    const auto band = eq.getSnapshot().bands[(size_t) b];
    // A cut band has no gain, so the order box takes the slider's place.
    if (EQGraph::isCut (band.type))
    {
        gainSlider.setVisible (false);
        orderComboBox.setVisible (true);
        orderComboBox.setSelectedId (band.order, juce::dontSendNotification);
        return;
    }
    rebind (gainSlider, bandParamBase + kGain + b);
    gainSlider.setVisible (true);
    orderComboBox.setVisible (false);
    gainSlider.setValue (band.gain, juce::dontSendNotification);
    gainSlider.repaint();
}

void EQUICore::updateFilterQSlider (int b)
{
    const auto band = eq.getSnapshot().bands[(size_t) b];
    rebind (qSlider, bandParamBase + kQ + b);
    qSlider.setValue (band.q, juce::dontSendNotification);
    // A first-order cut has no resonance to set, so Q is inactive there. Call this again whenever
    // type or order changes.
    qSlider.active = ! (EQGraph::isCut (band.type) && band.order == 1);
    qSlider.repaint();
}

// Brings the band up to date before the sum that includes it. Call it after the new value has been
// written, as the curves are computed from the equaliser's settings.
void EQUICore::refreshCurves (int band)
{
    controlPanel.updatePoint (band);
    controlPanel.updateFinalMagnitudeResponseCurve();
    controlPanel.repaint();
}

void EQUICore::sliderValueChanged (juce::Slider* slider)
{
    // The slider is also an automation control, which supplies the parameter id; this lets one
    // callback serve any slider that listens here.
    auto* control = dynamic_cast<ZnAutomationControl*> (slider);
    if (control == nullptr || control->paramId_ < 0 || api == nullptr)
        return;
    api->setParameterFromGUI (control->paramId_, (float) slider->getValue(), control);
    refreshCurves (controlPanel.selectedBand);
}

void EQUICore::sliderDragStarted (juce::Slider* slider)
{
    // Start and end must name the same parameter for the host to see one complete gesture, so a
    // slider has to keep its binding during a drag.
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList.beginParameterChangeGesture (control->paramId_);
}

void EQUICore::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<ZnAutomationControl*> (slider); control != nullptr && control->paramId_ >= 0)
        parameterList.endParameterChangeGesture (control->paramId_);
}

void EQUICore::comboBoxChanged (juce::ComboBox* box)
{
    const int b = controlPanel.selectedBand;
    if (b < 0 || box != &orderComboBox || api == nullptr)
        return;
    const int order = orderComboBox.getSelectedId();
    if (order <= 0)
        return;
    api->setParameterFromGUI (bandParamBase + kOrder + b, (float) order, &orderComboBox);
    refreshCurves (b);
    // Moving to or from order 1 switches the Q slider off or on.
    updateFilterQSlider (b);
}

void EQUICore::buttonClicked (juce::Button* button)
{
    const int b = controlPanel.selectedBand;
    if (b < 0 || api == nullptr)
        return;
    if (button == &filterTypeButton)
    {
        const int type = eq.getSnapshot().bands[(size_t) b].type;
        // Only marks the current type and opens the chooser; the choice comes back later through
        // changeListenerCallback.
        filterTypeChooser.currentIndex = type;
        for (int i = 0; i < filterTypeChooser.itemButtons.size(); ++i)
            filterTypeChooser.itemButtons[i]->setToggleState (i == type, juce::dontSendNotification);
        filterTypeChooser.setVisible (true);
    }
    else if (button == &bandOnOffButton)
    {
        // A band's switches use 1 for on and -1 for off, as the removal below does too.
        api->setParameterFromGUI (bandParamBase + kEnabled + b, bandOnOffButton.getToggleState() ? 1.0f : -1.0f,
                                  &bandOnOffButton);
        controlPanel.updateFinalMagnitudeResponseCurve();
        controlPanel.repaint();
    }
    else if (button == &soloButton)
    {
        const bool on = soloButton.getToggleState();
        // The solo filter is designed at the equaliser's rate: rack work,
        // never beside a host thread's preparation or restore.
        parameterList.runEffectsWorkExclusive ([&] { eq.setSoloInstanceIndex (on ? b : -1); });
        // The column is drawn only once the equaliser reports this band as soloed.
        if (on && eq.getSoloIndex() == b)
        {
            controlPanel.settings = eq.getSnapshot();
            controlPanel.updateSoloArea (b);
        }
        gainSlider.active = ! on;
        gainSlider.repaint();
        // Taken again in both cases, so that switching solo off also reaches the panel's copy
        // before it repaints.
        controlPanel.settings = eq.getSnapshot();
        controlPanel.repaint();
    }
    else if (button == &removeButton)
    {
        if (! eq.getSnapshot().bands[(size_t) b].activated)
            return;
        // Removing a band only clears its activated parameter. refreshCurves then moves the
        // selection off the band, and updateControls has to follow so that it shows the new
        // selection or disables the controls.
        api->setParameterFromGUI (bandParamBase + kActivated + b, -1.0f, nullptr);
        refreshCurves (b);
        updateControls();
    }
}

// Chooses the gain and order that go with a new type. A peak at +4 dB turned into a low cut gets
// gain 0 and order 2; turned back into a peak, it keeps gain 0. A change from one cut to the other
// keeps gain and order, and picking a shelf sets +6 dB whatever the band was before.
void EQUICore::applyType (int b, int type)
{
    const auto old = eq.getSnapshot().bands[(size_t) b];
    float gain = old.gain;
    int order = old.order;
    const bool toCut = EQGraph::isCut (type) && ! EQGraph::isCut (old.type);
    if (toCut)
    {
        gain = 0.0f;
        order = 2;
    }
    else if (EQGraph::isShelf (type))
        gain = 6.0f;

    // The equaliser rebuilds the band once with every value; the parameters
    // then follow, each already stored.
    // Rack work: never beside a host thread's preparation or restore.
    parameterList.runEffectsWorkExclusive ([&] { eq.setBandType (b, type, gain, order); });
    if (toCut)
    {
        api->setParameterFromGUI (bandParamBase + kGain + b, gain, &filterTypeChooser);
        api->setParameterFromGUI (bandParamBase + kOrder + b, (float) order, &filterTypeChooser);
    }
    else if (EQGraph::isShelf (type))
        api->setParameterFromGUI (bandParamBase + kGain + b, gain, &filterTypeChooser);
    api->setParameterFromGUI (bandParamBase + kType + b, (float) type, &filterTypeChooser);
}

void EQUICore::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &controlPanel)
    {
        updateControls();
        return;
    }
    if (source != &filterTypeChooser)
        return;
    const int b = controlPanel.selectedBand;
    const int type = filterTypeChooser.currentIndex;
    // The type indexes the chooser's images below, so it must lie within 0 to 4.
    if (b < 0 || api == nullptr || type < 0 || type > 4)
        return;
    applyType (b, type);
    filterTypeButton.image = filterTypeChooser.itemImages[(size_t) type];
    filterTypeButton.repaint();
    // The panel's copy is renewed before its solo index is read. The solo column depends on the
    // type, so it is worked out again if this band is soloed.
    controlPanel.settings = eq.getSnapshot();
    if (b == controlPanel.settings.soloIndex)
        controlPanel.updateSoloArea (b);
    refreshCurves (b);
    updateFilterGainSlider (b);
    updateFilterQSlider (b);
}

void EQUICore::update()
{
    const auto s = eq.getSnapshot();
    const int b = controlPanel.selectedBand;
    // A missing or deactivated selection is replaced first, because updateControls reads it. With
    // bands 0, 2 and 5 activated and 3 selected, the selection moves to 5; with none activated it
    // becomes -1.
    if (b < 0 || ! s.bands[(size_t) b].activated)
    {
        controlPanel.settings = s;
        controlPanel.selectBand (controlPanel.highestActivatedBand());
    }
    updateControls();
    // The bands are updated one by one and the sum once at the end; refreshCurves would redo the
    // sum for each band.
    for (int i = 0; i < ZnEQV1::numInstances; ++i)
        controlPanel.updatePoint (i);
    controlPanel.updateFinalMagnitudeResponseCurve();
    controlPanel.repaint();
}

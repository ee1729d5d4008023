/*
 * Runs a channel equaliser's window content: it places the controls, decides when spectra are
 * collected, and passes them to the drawing core. applyWatching is the one gate that starts and
 * stops the timer; visibility, window moves, layout and the toggle all lead to it. While it runs,
 * timerCallback fetches frames from the equaliser and publishes them for the render thread. Clicks
 * and change messages that do not concern this class's own buttons go on to EQUICore.
 */
#include "fxui/ZnChannelEQUIV1.h"

#include "engine/ZnPluginExtAPI.h"
#include "foundation/XRDParametersEnum.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV1.h"

using namespace BinaryDataCommon;

// Values other than 1 for the channel count as channel 0. toggleId must stay declared before
// onOffButton, which is built with it.
ZnChannelEQUIV1::ZnChannelEQUIV1 (ZnPluginExtAPI* apiIn, XRDParameterList* list, ZnEQV1& eqIn, int channelIn,
                                  const juce::String& name, bool glAllowed)
    : OpenGLComponent (juce::ImageCache::getFromMemory (temp_binary_data_257, temp_binary_data_257Size)),
      EQUICore (apiIn, list, eqIn, channelIn == 1 ? 2 : 1),
      EQGLCore (spectrumArea_, { 0, 0, 1087, 297 }, 2048),
      channel (channelIn == 1 ? 1 : 0),
      toggleId (channelIn == 1 ? FX_ChannelEQ_2_Toggle : FX_ChannelEQ_1_Toggle),
      openGLAllowed (glAllowed),
      nameLabel (nullptr, 0, {}),
      closeButton (this, temp_binary_data_117, temp_binary_data_117Size, true),
      onOffButton (this, temp_binary_data_420, temp_binary_data_420Size, list, toggleId, false)
{
    eq.setPointNumber (pointCount);
    // These switches live in the equaliser passed in by reference, so they affect what it computes
    // for this window.
    eq.metersEnabled = false;
    eq.spectrumEnabled = openGLAllowed;
    setOpaque (true);

    // Added without being shown, unlike the controls in the loop below.
    addChildComponent (filterTypeChooser);
    for (juce::Component* c : { (juce::Component*) &frequencyLines, (juce::Component*) &controlPanel,
                                (juce::Component*) &bandLabel, (juce::Component*) &bandOnOffButton,
                                (juce::Component*) &soloButton, (juce::Component*) &filterTypeButton,
                                (juce::Component*) &freqSlider, (juce::Component*) &gainSlider, (juce::Component*) &qSlider,
                                (juce::Component*) &orderComboBox, (juce::Component*) &removeButton })
        addAndMakeVisible (c);

    nameLabel.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f).boldened());
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setText (name, juce::dontSendNotification);
    addAndMakeVisible (nameLabel);
    closeButton.hoverImage = juce::ImageCache::getFromMemory (temp_binary_data_37, temp_binary_data_37Size);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (onOffButton);

    // setSize comes last because it calls resized, which positions the children and applies the
    // watching rule. If the background image is not valid, the size falls back to 1087 x 297.
    clearToFloor();
    setSize (backgroundImage_.isValid() ? backgroundImage_.getWidth() : 1087,
             backgroundImage_.isValid() ? backgroundImage_.getHeight() : 297);
}

ZnChannelEQUIV1::~ZnChannelEQUIV1()
{
    // The render thread must be gone before the members it draws.
    context_.detach();
    stopTimer();
    eq.watching = false;
    eq.clearSmoothing();
}

// Rectangles exclude their right and bottom edges: an area of 1920 x 1080 at the origin holds (0,
// 0) but not (1920, 0). An empty list gives false.
bool ZnChannelEQUIV1::isOnADisplay (juce::Point<int> p, const juce::Array<juce::Rectangle<int>>& areas)
{
    for (const auto& a : areas)
        if (a.contains (p))
            return true;
    return false;
}

void ZnChannelEQUIV1::windowMoved (bool onDisplay)
{
    onDisplay_ = onDisplay;
    // Passing false keeps the last spectrum when the window leaves the displays.
    applyWatching (false);
}

// May be called repeatedly: while the conditions hold it simply restarts the timer. clearFrames
// matters only when the result is idle.
void ZnChannelEQUIV1::applyWatching (bool clearFrames)
{
    if (isVisible() && onDisplay_ && parameterList.getParameter (toggleId) > 0.5f)
    {
        startTimerHz ((int) eq.updateRate);
        eq.watching = true;
        return;
    }
    eq.watching = false;
    stopTimer();
    if (clearFrames)
        clearToFloor();
}

void ZnChannelEQUIV1::visibilityChanged()
{
    applyWatching (true);
}

void ZnChannelEQUIV1::resized()
{
    frequencyLines.setBounds (spectrumArea_);
    // The size is the spectrum area plus the margin on both sides: 1002 + 2 * 9 = 1020 and 187 + 2
    // * 9 = 205. These literals must follow any change to the area or margin.
    controlPanel.setBounds (spectrumArea_.getX() - curveEditorMargin, spectrumArea_.getY() - curveEditorMargin, 1020, 205);
    filterTypeChooser.setTopLeftPosition (350, 214);
    bandLabel.setBounds (363, 256, 30, 26);
    bandOnOffButton.setBounds (394, 256, 26, 26);
    soloButton.setBounds (423, 256, 26, 26);
    filterTypeButton.setBounds (452, 256, 50, 26);
    freqSlider.setBounds (506, 256, 60, 26);
    // gainSlider and orderComboBox share one slot, so they must not be shown together.
    gainSlider.setBounds (568, 256, 60, 26);
    orderComboBox.setBounds (568, 256, 60, 26);
    qSlider.setBounds (631, 256, 60, 26);
    removeButton.setBounds (696, 256, 26, 26);
    onOffButton.setBounds (31, 258, 26, 26);
    nameLabel.setBounds (74, 258, 100, 26);
    closeButton.setBounds (1039, 15, 26, 26);
    applyWatching (false);
    updateControls();
}

void ZnChannelEQUIV1::mouseDown (const juce::MouseEvent& e)
{
    // Without a parent the top-level component is this one, and there is no window to drag.
    // Otherwise the event is converted to window coordinates, because the window is what moves.
    if (auto* window = getTopLevelComponent(); window != this)
        dragger_.startDraggingComponent (window, e.getEventRelativeTo (window));
    // A click on the background outside the open chooser closes it.
    if (filterTypeChooser.isVisible() && ! filterTypeChooser.getBounds().contains (e.getPosition()))
        filterTypeChooser.setVisible (false);
}

void ZnChannelEQUIV1::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* window = getTopLevelComponent(); window != this)
        dragger_.dragComponent (window, e.getEventRelativeTo (window), nullptr);
}

void ZnChannelEQUIV1::timerCallback()
{
    // With the spectrum disabled getHistoryData is not called; when it returns false, the frames
    // published before stay in place.
    if (eq.spectrumEnabled.load() && eq.getHistoryData (inputFrame, outputFrame))
    {
        publishFrames();
        spectrumIdle = false;
    }
}

void ZnChannelEQUIV1::buttonClicked (juce::Button* b)
{
    if (b == &onOffButton)
    {
        // Off is sent as -1, which fails the > 0.5 test in applyWatching. The store must come
        // first, since that test reads the parameter and not the button.
        if (api != nullptr)
            api->setParameterFromGUI (toggleId, onOffButton.getToggleState() ? 1.0f : -1.0f, &onOffButton);
        applyWatching (true);
    }
    else if (b == &closeButton)
    {
        // Calling an empty std::function would throw, so an unbound onClose is skipped.
        if (onClose)
            onClose();
    }
    else
        EQUICore::buttonClicked (b);
}

void ZnChannelEQUIV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The toggle's parameter changed elsewhere: the toggle shows it already.
    if (source == &onOffButton)
        applyWatching (true);
    else
        EQUICore::changeListenerCallback (source);
}

void ZnChannelEQUIV1::contextCreated()
{
    OpenGLComponent::contextCreated();
    initGL (context_);
}

void ZnChannelEQUIV1::openGLContextClosing()
{
    // The reverse of contextCreated: this class's GL objects go before the base closes.
    releaseGL();
    OpenGLComponent::openGLContextClosing();
}

void ZnChannelEQUIV1::renderOpenGL()
{
    // The base pass runs first, so what renderGL draws lands on top of it.
    OpenGLComponent::renderOpenGL();
    renderGL (context_, (float) getPixelScale());
}

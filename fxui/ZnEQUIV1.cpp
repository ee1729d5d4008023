/*
 * Puts the equaliser's band editor, spectrum display and output meter on one page. EQPanel
 * supplies the controls and their handling, EQGLCore the spectrum drawing and GLSubComponent the
 * background and context hooks; this class lays them out and joins them. onEQStatusChanged()
 * decides whether the timer runs, and each tick hands new spectrum frames to the renderer and
 * levels to the meter.
 */
#include "fxui/ZnEQUIV1.h"

#include "foundation/XRDParametersEnum.h"
#include "fxui/FXFaderBounds.h"
#include "parameters/LocalParameters.h"

ZnEQUIV1::ZnEQUIV1 (ZnPluginExtAPI* apiIn, XRDParameterList* list, ZnEQV1& eqIn, juce::OpenGLContext& context,
                    juce::Image background)
    : EQPanel (apiIn, list, eqIn),
      EQGLCore (spectrumArea_, { 0, 0, background.getWidth(), background.getHeight() }, 2048),
      GLSubComponent (context, background),
      glContext_ (context)
{
    eq.setPointNumber (pointCount);
    setOpaque (true);

    // The filter type chooser starts hidden, unlike the children below, which are shown at once.
    addChildComponent (filterTypeChooser);
    for (juce::Component* c : { (juce::Component*) &frequencyLines, (juce::Component*) &controlPanel,
                                (juce::Component*) &eqToggle, (juce::Component*) &bypassToggle,
                                (juce::Component*) &bandLabel, (juce::Component*) &bandOnOffButton,
                                (juce::Component*) &soloButton, (juce::Component*) &filterTypeButton,
                                (juce::Component*) &freqSlider, (juce::Component*) &gainSlider, (juce::Component*) &qSlider,
                                (juce::Component*) &orderComboBox, (juce::Component*) &removeButton,
                                (juce::Component*) &makeupGainSlider, (juce::Component*) &makeupGainText,
                                (juce::Component*) &outputMeter })
        addAndMakeVisible (c);
    presetBar = std::make_unique<PresetComponent> (list, EQ);
    addAndMakeVisible (*presetBar);
    clearToFloor();
}

ZnEQUIV1::~ZnEQUIV1()
{
    stopTimer();
}

void ZnEQUIV1::buttonClicked (juce::Button* b)
{
    EQPanel::buttonClicked (b);
    if (b == &eqToggle || b == &bypassToggle)
        onEQStatusChanged();
}

void ZnEQUIV1::visibilityChanged()
{
    onEQStatusChanged();
}

// Watching needs the view visible and both parameters above 0.5; FX_Bypassed above 0.5 means
// running, despite its name. Otherwise the feed and timer stop before the display, smoothing and
// meter queues are cleared, so old levels do not reappear on the next start.
void ZnEQUIV1::onEQStatusChanged()
{
    if (isVisible() && parameterList.getParameter (FX_EQ_Toggle) > 0.5f && parameterList.getParameter (FX_Bypassed) > 0.5f)
    {
        startTimerHz ((int) eq.updateRate);
        eq.watching = true;
        return;
    }
    eq.watching = false;
    stopTimer();
    clearToFloor();
    eq.clearSmoothing();
    eq.leftMeter.reset();
    eq.rightMeter.reset();
    outputMeter.level1 = outputMeter.level2 = -60.0f;
    outputMeter.repaint();
}

void ZnEQUIV1::timerCallback()
{
    // The spectrum can be switched off on its own while the meter below keeps running. Frames are
    // published only when getHistoryData() reports that it filled them.
    if (eq.spectrumEnabled.load() && eq.getHistoryData (inputFrame, outputFrame))
    {
        publishFrames();
        spectrumIdle = false;
    }
    // The left queue's size stands for both channels, so the two must be filled together.
    if (eq.leftMeter.getSize() > 0)
    {
        outputMeter.level1 = eq.leftMeter.getValue();
        outputMeter.level2 = eq.rightMeter.getValue();
        outputMeter.repaint();
    }
}

void ZnEQUIV1::resized()
{
    eqToggle.setBounds (84, 159, 26, 26);
    bypassToggle.setBounds (84, 109, 26, 26);
    bandLabel.setBounds (442, 250, 30, 26);
    bandOnOffButton.setBounds (473, 250, 26, 26);
    soloButton.setBounds (502, 250, 26, 26);
    filterTypeButton.setBounds (531, 250, 50, 26);
    freqSlider.setBounds (585, 250, 60, 26);
    gainSlider.setBounds (647, 250, 60, 26);
    // Shares the gain box's exact rectangle, so only one of the two can be seen there at a time.
    orderComboBox.setBounds (647, 250, 60, 26);
    qSlider.setBounds (710, 250, 60, 26);
    removeButton.setBounds (775, 250, 26, 26);
    makeupGainText.setBounds (1211, 258, 35, 26);
    makeupGainSlider.setBounds (FXFaderBounds::equaliserMakeup());
    outputMeter.setBounds (outMeterBound_);
    presetBar->setBounds (presetBarBound_);
    frequencyLines.setBounds (spectrumArea_.getX(), spectrumArea_.getY(), 1002, 188);
    controlPanel.setBounds (spectrumArea_.getX() - curveEditorMargin, spectrumArea_.getY() - curveEditorMargin, 1020, 205);
    // Anchors the chooser by its bottom edge at y 244, just above the control strip at 250: a
    // height of 100 puts its top at 144.
    filterTypeChooser.setTopLeftPosition (429, 244 - filterTypeChooser.getHeight());
    updateControls();
}

// A press on the view outside the open chooser closes it. Both the position and the chooser's
// bounds are in this view's coordinates.
void ZnEQUIV1::mouseDown (const juce::MouseEvent& e)
{
    if (filterTypeChooser.isVisible() && ! filterTypeChooser.getBounds().contains (e.getPosition()))
        filterTypeChooser.setVisible (false);
}

void ZnEQUIV1::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    initGL (glContext_);
}

// GL resources have to be released here, while the context still exists.
void ZnEQUIV1::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    releaseGL();
}

void ZnEQUIV1::renderOverBackground (float pixelScale)
{
    renderGL (glContext_, pixelScale);
}

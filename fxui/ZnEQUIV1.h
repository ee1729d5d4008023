#pragma once

#include "fxui/EQGLCore.h"
#include "fxui/EQPanel.h"
#include "ui/GLSubComponent.h"
#include "ui/PresetComponent.h"

#include <memory>

/** The main equaliser's view on the effects page: the curve editor and
    band strip over the live spectra (spectrum area (129, 48, 1002, 187)),
    the toggles, the makeup gain and the output meter.

    It watches the equaliser (a 50 Hz timer and the equaliser's watching
    flag) exactly while it is visible, the equaliser is on (59) and the rack
    is on (46); otherwise the spectrum is idle at the floor and the meter at
    -60 dB. The meter feeds are emptied only through their reader's reset.

    Message thread, but the GL hooks, which the effects page calls on its
    render thread. The page detaches its context before the view goes. */
class ZnEQUIV1 : public EQPanel, public juce::Timer, public EQGLCore, public GLSubComponent
{
public:
    static inline const juce::Rectangle<int> spectrumArea_ { 129, 48, 1002, 187 };
    static constexpr int curveEditorMargin = 9;

    /** eq: the rack's main equaliser; context: the page's; background: the
        view's composed background (its size is the view's). */
    ZnEQUIV1 (ZnPluginExtAPI* api, XRDParameterList* list, ZnEQV1& eq, juce::OpenGLContext& context, juce::Image background);
    ~ZnEQUIV1() override;

    void buttonClicked (juce::Button*) override;
    /** Re-applies the watching rule. */
    void onEQStatusChanged() override;
    /** Takes the newest spectra and one meter value per channel. */
    void timerCallback() override;
    void resized() override;
    void visibilityChanged() override;
    /** Closes the type chooser on a click outside it. */
    void mouseDown (const juce::MouseEvent&) override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOverBackground (float pixelScale) override;

    /** Whether the view watches the equaliser now. */
    bool isWatching() const noexcept { return isTimerRunning(); }

    /** The equaliser's preset bar, at presetBarBound_. */
    std::unique_ptr<PresetComponent> presetBar;

private:
    juce::OpenGLContext& glContext_;

    JUCE_DECLARE_NON_COPYABLE (ZnEQUIV1)
};

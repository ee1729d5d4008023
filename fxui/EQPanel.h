#pragma once

#include "fxui/EQUICore.h"
#include "ui/FXMeter.h"
#include "ui/FXSlider.h"

/** The main equaliser's controls around its core: the equaliser's on/off
    (parameter 59) and the rack's bypass (46) toggles, the makeup gain as a
    fader and a value box (both 60, both moving through the core's slider
    callback), and the output meter. The preset bar's place (10, 258, 241,
    27) is left free for the preset bar.

    onEQStatusChanged runs after a click on either toggle and when either
    toggle's parameter changed from elsewhere (its change message after the
    poll). Message thread only. */
class EQPanel : public EQUICore
{
public:
    EQPanel (ZnPluginExtAPI* api, XRDParameterList* list, ZnEQV1& eq);
    /** Stops the equaliser's feed and empties the history's reader side. */
    ~EQPanel() override;

    virtual void onEQStatusChanged() = 0;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static inline const juce::Rectangle<int> outMeterBound_ { 1211, 43, 35, 201 };
    static inline const juce::Rectangle<int> presetBarBound_ { 10, 258, 241, 27 };

    FXStateButton eqToggle;
    FXStateButton bypassToggle;
    ZnTextSlider makeupGainText;
    FXSlider makeupGainSlider;
    FXMeter outputMeter;

    JUCE_DECLARE_NON_COPYABLE (EQPanel)
};

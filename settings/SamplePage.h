#pragma once

#include "settings/ZnSettingsPage.h"
#include "ui/FXClickTextButton.h"
#include "ui/FXStateButton.h"
#include "ui/ZnADSRCurve.h"
#include "ui/ZnRadioButton.h"
#include "ui/ZnRadioButtonManager.h"

#include <array>
#include <memory>

class ZnInstrument;

/** The Sample page: the cycle mode radios (parameter 322: separate, round
    robin, random), the cycle plus switch (323), a reset of the round-robin
    positions of the process-wide sample pool (every instance), and the
    global sample envelope (326..330). Every option is a parameter; the page
    writes nothing to the settings store. The radios follow a value set from
    the host at the controller's next poll.

    Message thread only. api, list and instrument are not owned and outlive
    the page. */
class SamplePage : public ZnSettingsPage, public juce::Button::Listener
{
public:
    SamplePage (juce::Component* dragTarget, ZnPluginExtAPI* api, XRDParameterList* list, ZnInstrument* instrument);
    ~SamplePage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    ZnInstrument* instrument;
    FXStateButton cyclePlusBox;
    FXClickTextButton resetButton;
    ZnRadioButtonManager cycleModes;
    /** Separate cycle, round robin, random (values 0, 1, 2). */
    std::array<std::unique_ptr<ZnRadioButton>, 3> cycleRadios;
    ZnADSRCurve envelope;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePage)
};

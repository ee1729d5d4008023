#pragma once

#include "settings/ZnSettingsPage.h"
#include "ui/FXComboBox.h"
#include "ui/ZnSimpleComboBox.h"
#include "ui/ZnSimpleStateButton.h"
#include "ui/ZnSliderH.h"
#include "ui/ZnTextSlider.h"

/** The Riffbox page: export humanisation, export string-force notes and
    auto scroll (settings, mirrored into the parameter list and, for the two
    export flags, the riff player), the note display (setting; raises GUI
    update flag 23 so that the riff page repaints), the metronome sound (33)
    and the metronome velocity, swing and velocity humanisation slider pairs
    (34, 23, 24), whose drags are one host gesture each.

    Message thread only. api, list and controller are not owned and outlive
    the page. */
class RiffboxPage : public ZnSettingsPage, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr const char* exportHumaniseTooltip =
        "Riff Export Humanization\n*Determines if exported midi will include Riff Swing, Velocity Humanization and "
        "Velocity Proportion.";
    static constexpr const char* exportStringForceTooltip = "Export the midi notes for string force";
    static constexpr const char* autoScrollTooltip = "Auto scroll during playback";
    static constexpr const char* noteDisplayTooltip = "Note Display\n*Select information to be shown on top of notes.";

    RiffboxPage (juce::Component* dragTarget, ZnPluginExtAPI* api, XRDParameterList* list, ZnPluginController* controller);
    ~RiffboxPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    ZnSimpleStateButton exportHumaniseBox;
    ZnSimpleStateButton autoScrollBox;
    ZnSimpleStateButton exportStringForceBox;
    ZnSimpleComboBox noteDisplayBox;
    FXComboBox metronomeBox;
    ZnSliderH metronomeVelocitySlider;
    ZnTextSlider metronomeVelocityValue;
    ZnSliderH swingSlider;
    ZnTextSlider swingValue;
    ZnSliderH velocityHumaniseSlider;
    ZnTextSlider velocityHumaniseValue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffboxPage)
};

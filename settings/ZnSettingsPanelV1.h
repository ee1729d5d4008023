#pragma once

#include "settings/AboutPage.h"
#include "settings/DisplayPage.h"
#include "settings/MidiPage.h"
#include "settings/RiffboxPage.h"
#include "settings/SamplePage.h"
#include "settings/SystemPage.h"
#include "ui/FXClickButton.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnStateButton.h"

#include <array>

class ZnInstrument;
class ZnUpdateCheck;

/** The settings window: a frameless 620 x 605 white panel that the editor
    puts on the desktop as a window of its own (named "Settings"). A row of
    six tabs shows one of the System, MIDI, Sample, Riffbox, Display and
    About pages; the System page at every opening (the window is built anew
    each time, so every page shows the current state).

    The close button (and the desktop's close request) hides the window and
    sends a change message; the editor then deletes it. The window never
    deletes itself. Dragging its background or any page's empty area moves
    it. It is always on top while the parameter list's dialogs-on-top flag
    is set.

    Message thread only. api, list, instrument, controller and updateCheck
    are not owned and outlive the window; the window keeps none of them
    itself but hands them to its pages. */
class ZnSettingsPanelV1 : public WhiteComponent, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    static constexpr int width = 620;
    static constexpr int height = 605;
    static constexpr int numPages = 6;
    /** The tabs: 27 x 27 at y 22, from x 129 in steps of 47. */
    static constexpr int tabX = 129, tabY = 22, tabStep = 47, tabSize = 27, tabRadioGroup = 10;
    static inline const juce::Rectangle<int> closeBounds { 580, 23, 26, 26 };

    ZnSettingsPanelV1 (ZnPluginExtAPI* api, XRDParameterList* list, ZnInstrument* instrument,
                       ZnPluginController* controller, ZnUpdateCheck* updateCheck);
    ~ZnSettingsPanelV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void userTriedToCloseWindow() override;

    /** What the close button does: hides the window and tells the listeners
        (asynchronously). */
    void closeRequested();

    /** The pages in tab order. */
    juce::Component* page (int index) const noexcept;
    /** The page shown now. */
    juce::Component* currentPage() const noexcept { return current; }

    SystemPage systemPage;
    MidiPage midiPage;
    SamplePage samplePage;
    RiffboxPage riffboxPage;
    DisplayPage displayPage;
    AboutPage aboutPage;
    std::array<std::unique_ptr<ZnStateButton>, numPages> tabs;
    FXClickButton closeButton;

private:
    juce::Image icon;
    /** The pages in tab order. */
    std::array<juce::Component*, numPages> pages;
    juce::Component* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnSettingsPanelV1)
};

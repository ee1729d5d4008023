#pragma once

#include "ui/PresetComponentBase.h"
#include "ui/PresetSaveDialog.h"

#include <memory>

class ZnPresetLoadingWindow;

/** The preset bar of one preset kind (0 global, 1 compressor, 2 delay,
    3 equaliser, 4 reverb): previous and next step through the kind's
    library (wrapping round, across folders) and load the file; a file that
    fails to load is not made current, so the next click tries it again.
    Save opens a new save dialog (replacing the previous one); a click on
    the name opens the kind's browser window after a fresh scan.

    A view hosts one with
        addAndMakeVisible (bar = std::make_unique<PresetComponent> (list, kind));
    and places it with setTopLeftPosition; the bar sizes itself.

    Message thread only. The bar owns its browser window (built at its first
    opening, so a bar alone puts no window on the desktop) and its save
    dialog; the parameter list and its libraries outlive it. */
class PresetComponent : public PresetComponentBase, public juce::ChangeListener
{
public:
    PresetComponent (XRDParameterList* list, PresetType kind, ZnInstrument* instrument = nullptr);
    ~PresetComponent() override;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** What a click on one of the bar's buttons does. */
    void buttonClickedWithManager (juce::Button*);

    /** Shows the name of the library's current preset (after a state
        restore, a load from the browser, a save). */
    void refreshName();

    /** Opens a new save dialog in a window of its own. */
    void openSaveDialog();
    /** Rescans the library and shows the browser window, building it the
        first time. */
    void openBrowser();

    std::unique_ptr<ZnPresetLoadingWindow> browserWindow_;
    std::unique_ptr<PresetSaveDialog> saveDialog_;

private:
    void step (bool forwards);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};

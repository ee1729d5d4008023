#pragma once

#include "editor/ZnRiffPanelV3.h"

#include <memory>

class ZnRiffDicePanelV3;
class ZnRiffFileOperations;

/** The riff page as the editor shows it: the page with its File menu,
    shortcuts and MIDI drops on the note map served by the riff file
    operations (browser, save window, MIDI import and export) and its dice
    button opening the dice window.

    Message thread only. The editor owns the page; the page owns the file
    operations (and through them the browser and save windows) and the dice
    window, so none of them outlives it. The editor component, the riffbox,
    the parameter list, api and controller outlive the page. */
class ZnRiffEditorPage : public ZnRiffPanelV3
{
public:
    ZnRiffEditorPage (ZnRiffbox& riffbox, ZnPluginExtAPI& api, XRDParameterList& list,
                      ZnPluginController* controller, juce::Component& editor);
    ~ZnRiffEditorPage() override;

    void fileOperation (int id) override;
    void showDiceWindow() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The dice key or scale changed elsewhere: an open dice window shows it. */
    void diceKeyChanged();

    ZnRiffFileOperations& getFileOperations() noexcept { return *fileOperations; }
    /** The open dice window, null while none is shown. */
    ZnRiffDicePanelV3* getDiceWindow() noexcept { return dice.get(); }

private:
    std::unique_ptr<ZnRiffFileOperations> fileOperations;
    std::unique_ptr<ZnRiffDicePanelV3> dice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffEditorPage)
};

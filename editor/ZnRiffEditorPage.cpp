/*
 * Extends the base riff page with file operations and a separate dice window. Both report a
 * changed riff through riffChanged, so the page reloads the same way for either. The dice window
 * is built on first request and reused until it is closed.
 */
#include "editor/ZnRiffEditorPage.h"

#include "editor/ZnRiffDicePanelV3.h"
#include "editor/ZnRiffFileOperations.h"
#include "parameters/LocalParameters.h"

ZnRiffEditorPage::ZnRiffEditorPage (ZnRiffbox& box, ZnPluginExtAPI& api, XRDParameterList& list,
                                    ZnPluginController* controller, juce::Component& editor)
    : ZnRiffPanelV3 (box, &api, &list, controller)
{
    fileOperations = std::make_unique<ZnRiffFileOperations> (list, box, editor, [this] { riffChanged(); });
    // A MIDI file dropped on the map is imported like the File menu's.
    map().onMidiDropped = [this] (const juce::File& file, int measure) { fileOperations->importMidiFile (file, measure); };
}

// Defined here because the header only forward-declares the two owned classes, and unique_ptr
// needs the complete types to delete them.
ZnRiffEditorPage::~ZnRiffEditorPage() = default;

void ZnRiffEditorPage::fileOperation (int id)
{
    fileOperations->perform (id);
}

void ZnRiffEditorPage::showDiceWindow()
{
    if (dice == nullptr)
    {
        dice = std::make_unique<ZnRiffDicePanelV3> (riffbox, api, *parameterList, this);
        dice->setName ("Riff Dice");
        dice->onRolled = [this] { riffChanged(); };
        dice->addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    }
    // Set on each call, so an already open window also follows a changed setting.
    dice->setAlwaysOnTop (parameterList->dialogsOnTop_);
    dice->setTopLeftPosition (getScreenPosition()
                              + juce::Point<int> (ZnRiffDicePanelV3::offsetX, ZnRiffDicePanelV3::offsetY));
    dice->setVisible (true);
    dice->toFront (false);
}

void ZnRiffEditorPage::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (dice != nullptr && source == dice.get())
    {
        // The dice window closed: it is destroyed once its own message has
        // been delivered, never inside it.
        dice->setVisible (false);
        juce::MessageManager::callAsync ([page = juce::Component::SafePointer<ZnRiffEditorPage> (this)]
        {
            // The page may be gone by now, or showDiceWindow may have shown the window again in
            // the meantime; a visible window is kept.
            if (page != nullptr && page->dice != nullptr && ! page->dice->isVisible())
                page->dice.reset();
        });
        return;
    }
    ZnRiffPanelV3::changeListenerCallback (source);
}

void ZnRiffEditorPage::diceKeyChanged()
{
    if (dice != nullptr)
        dice->refresh();
}

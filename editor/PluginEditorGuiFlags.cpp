// The editor's share of the controller's GUI update: one action per flag.
#include "editor/PluginEditor.h"

#include "editor/ZnFXPage.h"
#include "fxui/ZnDelayUIV1.h"

#include "editor/ZnSampleEditorWindowV1.h"
#include "engine/ZnInstrument.h"
#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ZnPluginController.h"
#include "ui/PresetComponent.h"
#include "ui/ZnLookAndFeelV2.h"

// Only the sounding-notes case uses the second argument; the other flags read their state from the
// members when they run. A flag number without a case falls to default and changes nothing, so a
// new controller flag has no effect here until it gets its own line.
void Qel2AudioProcessorEditor::guiFlagRaised (int flag, const std::vector<ZnCtrlExt>& soundingNotes)
{
    switch (flag)
    {
        case ZnPluginController::tempoChanged:           tempoChanged(); break;
        case ZnPluginController::keyboardSkinChanged:    keyboardSkinChanged(); break;
        case ZnPluginController::riffPositionChanged:    riffPositionChanged(); break;
        case ZnPluginController::riffChanged:            riffChanged(); break;
        case ZnPluginController::diceKeyChanged:         diceKeyChanged(); break;
        case ZnPluginController::riffPlayChanged:        riffPlayChanged(); break;
        case ZnPluginController::beatChanged:            beatChanged(); break;
        case ZnPluginController::tabLoaded:              tabLoaded(); break;
        case ZnPluginController::dialogsOnTopChanged:    dialogsOnTopChanged(); break;
        case ZnPluginController::tooltipsChanged:        tooltipsChanged(); break;
        case ZnPluginController::fretboardNotesChanged:  fretboardNotesChanged (soundingNotes); break;
        case ZnPluginController::articulationChanged:    articulationChanged(); break;
        case ZnPluginController::playingPositionChanged: playingPositionChanged(); break;
        case ZnPluginController::forcedStringChanged:    forcedStringChanged(); break;
        case ZnPluginController::positionSelectChanged:  positionSelectChanged(); break;
        case ZnPluginController::stateLoaded:            stateLoaded(); break;
        case ZnPluginController::riffNoteDisplayChanged: riffNoteDisplayChanged(); break;
        default: break;
    }
}

void Qel2AudioProcessorEditor::keyboardSkinChanged()
{
    // Pages are built on first need, so the skin can change while there is no main page to receive
    // it; the value then simply stays in the parameter list.
    if (mainPanel_ != nullptr)
        mainPanelSetKeyboardSkin (paramList_->keyboardSkin_);
}

void Qel2AudioProcessorEditor::tooltipsChanged()
{
    // The member itself is the on/off state: destroying the window is what stops tooltips, and the
    // early return keeps the code below from building a new one.
    if (paramList_->tooltipsDisabled_)
    {
        tooltipWindow_.reset();
        return;
    }
    // The flag may be raised again while tooltips are still enabled; the existing window is kept,
    // so there is one at most.
    if (tooltipWindow_ != nullptr)
        return;
    // With the editor as parent, the tooltip window is a child component inside the editor and not
    // a window on the desktop. The look-and-feel is only referenced, not owned.
    tooltipWindow_ = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    tooltipWindow_->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    tooltipWindow_->setOpaque (false);
}

void Qel2AudioProcessorEditor::fretboardNotesChanged (const std::vector<ZnCtrlExt>& soundingNotes)
{
    fretBoardShowSounding (soundingNotes);
    if (sampleEditorWindow_ != nullptr)
        selectPlayingSampleRow();
}

void Qel2AudioProcessorEditor::articulationChanged()
{
    // The keyboard check depends on the main page being built, but the repaint below does not, so
    // the fretboard is redrawn in either case.
    if (mainPanel_ != nullptr)
        mainPanelCheckKeyboardState();
    repaintFretBoard();
}

void Qel2AudioProcessorEditor::playingPositionChanged()
{
    // The capo is refreshed before the repaint is requested, so the new drawing already has the
    // right capo.
    fretBoardCapoChanged();
    repaintFretBoard();
}

void Qel2AudioProcessorEditor::stateLoaded()
{
    if (mainPanel_ != nullptr)
        mainPanelUpdateChannelEQButtons();
    stateLoadedByLaterParts();
}

void Qel2AudioProcessorEditor::selectPlayingSampleRow()
{
    // A window that has been closed can still be held here until its closing is handled, so a null
    // test alone is not enough. The sample index is read at this moment, not carried by the flag.
    if (sampleEditorWindow_ != nullptr && ! sampleEditorWindow_->isClosed())
        sampleEditorWindow_->editor.selectSampleRow (processor_.instrument.lastMainSample.load());
}

void Qel2AudioProcessorEditor::stateLoadedByLaterParts()
{
    if (sampleEditorWindow_ != nullptr)
    {
        // The window must be closed first, because the next call moves it out of the member and
        // leaves that null. That call also drops the listener, resets the button and queues the
        // window for later destruction.
        sampleEditorWindow_->closeWithoutQuestion();
        sampleEditorWindowClosed();
    }
    if (presetBar_ != nullptr)
        presetBar_->refreshName();
}

void Qel2AudioProcessorEditor::forcedStringChanged()
{
    placeForcedStringMarker (paramList_->forcedString.load());
}

void Qel2AudioProcessorEditor::positionSelectChanged()
{
    if (mainPanel_ != nullptr)
        mainPanelCheckKeyboardState();
}

void Qel2AudioProcessorEditor::tempoChanged()
{
    if (fxPanel_ != nullptr)
        fxPanel_->page().getDelayView().hostTempoChanged();
}

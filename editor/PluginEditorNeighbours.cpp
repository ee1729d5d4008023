// Everything the editor asks of the main page and of the fretboard view, in
// one place.
#include "editor/PluginEditor.h"

#include "editor/XRDFretBoard.h"
#include "editor/XRDMainPanel.h"
#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"

XRDMainPanel* Qel2AudioProcessorEditor::makeMainPanel()
{
    // Returns a bare pointer from new, so the caller has to take ownership of the page.
    return new XRDMainPanel (&processor_, paramList_, this, &processor_.instrument);
}

void Qel2AudioProcessorEditor::buildFretBoard()
{
    // The clipped image is a view of background_'s pixels, not a copy, so later drawing into that
    // area of background_ would show in it too.
    fretBoard_ = std::make_unique<XRDFretBoard> (background_.getClippedImage (fretBoardBound_), *paramList_,
                                                 &processor_.controller);
    addAndMakeVisible (*fretBoard_);
}

void Qel2AudioProcessorEditor::setFretBoardCapo (int capo)
{
    // There is no null test here or in the other fretboard calls below: buildFretBoard must have
    // run first.
    fretBoard_->setCapo (capo);
}

void Qel2AudioProcessorEditor::mainPanelCheckKeyboardState()
{
    // The callers test mainPanel_ before they use this or the next two forwards, as the page may
    // not be built yet.
    mainPanel_->checkKeyboardState();
}

void Qel2AudioProcessorEditor::mainPanelSetKeyboardSkin (int skin)
{
    mainPanel_->setKeyboardSkin (skin);
}

void Qel2AudioProcessorEditor::mainPanelUpdateChannelEQButtons()
{
    mainPanel_->updateChannelEQButtons();
}

void Qel2AudioProcessorEditor::fretBoardShowSounding (const std::vector<ZnCtrlExt>& soundingNotes)
{
    fretBoard_->updateSoundingNotes (soundingNotes);
}

void Qel2AudioProcessorEditor::fretBoardCapoChanged()
{
    fretBoard_->refreshCapo();
}

void Qel2AudioProcessorEditor::repaintFretBoard()
{
    fretBoard_->repaint();
}

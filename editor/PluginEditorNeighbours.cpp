// Everything the editor asks of the main page and of the fretboard view, in
// one place.
#include "editor/PluginEditor.h"
#include "editor/PluginEditorNeighbours.h"

#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"

XRDMainPanel* Qel2AudioProcessorEditor::makeMainPanel()
{
    return new XRDMainPanel();
}

void Qel2AudioProcessorEditor::buildFretBoard()
{
    fretBoard_ = std::make_unique<XRDFretBoard>();
    addAndMakeVisible (*fretBoard_);
}

void Qel2AudioProcessorEditor::mainPanelCheckKeyboardState()
{
    mainPanel_->checkKeyboardState();
}

void Qel2AudioProcessorEditor::mainPanelSetKeyboardSkin (int)
{
}

void Qel2AudioProcessorEditor::fretBoardShowSounding (const std::vector<ZnCtrlExt>&)
{
    repaintFretBoard();
}

void Qel2AudioProcessorEditor::fretBoardCapoChanged()
{
}

void Qel2AudioProcessorEditor::repaintFretBoard()
{
    if (fretBoard_ != nullptr)
        fretBoard_->repaint();
}

/*
 * Builds the riff page and passes GUI update flags and tuning changes on to it. While the page is
 * not built, the handlers do nothing.
 */
#include "editor/PluginEditor.h"

#include "editor/ZnRiffEditorPage.h"
#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "riffbox/XRDRiffbox.h"

// The editor's side of the riff page: building it and the GUI update flags
// it serves.

void Qel2AudioProcessorEditor::makeRiffPanel()
{
    // The player must exist before the page is built, because the next line dereferences it; the
    // assertion checks this in debug builds only.
    jassert (paramList_->riffPlayer_ != nullptr);
    riffPanel_ = std::make_unique<ZnRiffEditorPage> (*paramList_->riffPlayer_, processor_, *paramList_, &processor_.controller, *this);
    riffPanel_->setSize (editorWidth, pageHeight);
    // Added hidden, so that building the page does not show it.
    addChildComponent (*riffPanel_);
}

void Qel2AudioProcessorEditor::riffPositionChanged()
{
    if (riffPanel_ != nullptr)
        riffPanel_->riffPositionChanged();
}

void Qel2AudioProcessorEditor::riffChanged()
{
    if (riffPanel_ != nullptr)
        riffPanel_->riffChanged();
}

void Qel2AudioProcessorEditor::diceKeyChanged()
{
    if (riffPanel_ != nullptr)
        riffPanel_->diceKeyChanged();
}

void Qel2AudioProcessorEditor::riffNoteDisplayChanged()
{
    if (riffPanel_ != nullptr)
        riffPanel_->map().repaint();
}

void Qel2AudioProcessorEditor::tuningChanged()
{
    if (riffPanel_ == nullptr)
        return;
    riffPanel_->checkMapStatus();
    riffPanel_->riffViewer->repaint();
}

void Qel2AudioProcessorEditor::riffWindowsOnTopChanged (bool onTop)
{
    // Two tests are needed: the page may not be built, and a built page may have no bend editor at
    // the moment.
    if (riffPanel_ != nullptr)
        if (auto* bend = riffPanel_->getBendEditor())
            bend->setAlwaysOnTop (onTop);
}

/*
 * Builds the tab page once, hidden, and forwards the beat and tab-load flags to it; flags that
 * come before the page exists are dropped.
 */
#include "editor/PluginEditor.h"

#include "editor/ZnTabPanelV1.h"
#include "parameters/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "resources/BinaryDataCommon.h"

// The editor's side of the tab page: building it and the GUI update flags
// it serves.

void Qel2AudioProcessorEditor::initTabPanel()
{
    // Makes repeated calls harmless: an existing page is kept and not replaced.
    if (tabPanel_ != nullptr)
        return;
    // The page takes the player by reference, so the player must be set before this point.
    jassert (paramList_->tabPlayer_ != nullptr);
    const auto background = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_616,
                                                              BinaryDataCommon::temp_binary_data_616Size);
    tabPanel_ = std::make_unique<ZnTabPanelV1> (background, *paramList_->tabPlayer_, processor_, *paramList_,
                                                processor_.controller, *this);
    addChildComponent (*tabPanel_);
}

void Qel2AudioProcessorEditor::beatChanged()
{
    if (tabPanel_ != nullptr)
        tabPanel_->beatChanged();
}

void Qel2AudioProcessorEditor::tabLoaded()
{
    if (tabPanel_ != nullptr)
        tabPanel_->tabLoaded();
}

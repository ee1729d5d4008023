#include "editor/ZnTabPanelV1.h"

#include "editor/PluginEditor.h"
#include "editor/ZnRiffEditorPage.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnDialogService.h"
#include "foundation/ZnProperty.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnPluginController.h"
#include "tab/ZnTabPlayer.h"

// The tab page's file actions: Load, Reload and Convert to riff.

namespace
{
juce::String appName() { return LocalAppInfo::getInstance().getAppName(); }

/** The folder the chooser opens on: the stored "TabPath", else the tab folder. */
juce::File startFolder()
{
    const auto stored = ZnProperty::readKey ("info", appName(), ZnTabPanelV1::tabPathKey).toString();
    if (stored == ZnProperty::keyNotFound || stored == ZnProperty::fileNotFound || stored.isEmpty())
        return juce::File (LocalAppInfo::getInstance().getTabPath());
    return juce::File (stored);
}
} // namespace

void ZnTabPanelV1::showLoadFailed()
{
    ZnDialogService::MessageBox box;
    box.title = ZnTabViewer::loadFailedTitle;
    box.message = ZnTabViewer::loadFailedText;
    ZnDialogService::get().showMessageBox (box, {});
}

void ZnTabPanelV1::loadTab()
{
    ZnDialogService::FileRequest request;
    request.title = loadTitle;
    request.initialLocation = startFolder();
    request.patterns = loadPatterns;
    juce::Component::SafePointer<ZnTabPanelV1> self (this);
    ZnDialogService::get().chooseFile (request, [self] (const juce::File& chosen) {
        if (self != nullptr && chosen != juce::File())
            self->loadChosenTab (chosen);
    });
}

bool ZnTabPanelV1::loadChosenTab (const juce::File& file)
{
    // The host (or the play key) can start the tab while the chooser is
    // open: a tab is never replaced under a playing player.
    if (tabPlaying())
    {
        ZnDialogService::MessageBox box;
        box.title = loadTitle;
        box.message = playingText;
        ZnDialogService::get().showMessageBox (box, {});
        return false;
    }
    const auto path = file.getFullPathName();
    if (! player.load (path))
    {
        showLoadFailed();
        return false;
    }
    tabLoaded();
    parameterList.setTabPath (path);
    ZnProperty::setKey ("info", appName(), tabPathKey, file.getParentDirectory().getFullPathName());
    // The player installs the song at its next block: the page shows it
    // again once the poll has seen that.
    controller.raiseGuiFlag (ZnPluginController::tabLoaded);
    return true;
}

bool ZnTabPanelV1::reloadTab()
{
    const auto path = parameterList.tabPath();
    if (path.isEmpty() || tabPlaying())
        return false;
    const auto mark = player.getReloadMark();
    const auto generation = player.getSongGeneration();
    if (! player.load (path))
    {
        showLoadFailed();
        return false;
    }

    // The remembered track, when the reloaded song still has it playable. The
    // loader has set the range of "T-Track Index" to the new song; while the
    // new song is not yet installed (the player takes it at its next block)
    // the player itself refuses a track that is not playable.
    const auto* trackParam = parameterList.getParam (T_Track_Index);
    const int tracks = trackParam != nullptr ? (int) trackParam->max_ + 1 : 0;
    bool keepTrack = mark.track >= 0 && mark.track < tracks;
    if (keepTrack && player.getSongGeneration() != generation)
        if (const auto song = player.shareSong(); song != nullptr && mark.track < (int) song->tracks.size())
            keepTrack = ZnTabPlayer::isPlayable (song->tracks[(size_t) mark.track]);
    if (keepTrack)
        api.setParameterFromAudio (T_Track_Index, (float) mark.track);
    player.restorePosition (mark);

    tabLoaded();
    controller.raiseGuiFlag (ZnPluginController::tabLoaded);
    return true;
}

void ZnTabPanelV1::convertToRiff()
{
    player.convertMeasuresToRiff();
    // The conversion replaced the riff's notes: a riff page that exists lets
    // go of its note pointers and its bend editor before anything draws it
    // (the slide paints it at once).
    auto* page = dynamic_cast<ZnRiffEditorPage*> (editor.buildPage (Qel2AudioProcessorEditor::Page::riff));
    if (page != nullptr)
        page->riffChanged();
    editor.showPage (Qel2AudioProcessorEditor::Page::riff);
    if (editor.riffPanel_ != nullptr)
        editor.riffPanel_->riffChanged();
}

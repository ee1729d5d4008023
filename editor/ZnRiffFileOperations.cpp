/*
 * Carries out the file commands of the riff page on the one edited riff held by the parameter
 * list. Dialogs return at once, so the rest of a command runs in a callback that first checks a
 * weak token of alive before touching this object. newRiff and importMidiFile hold the replacement
 * lock while they change the riff, because a host thread may read or swap it. Commands that
 * replace or save the riff finish with riffReplaced, which lets the page drop its pointers into
 * old notes.
 */
#include "editor/ZnRiffFileOperations.h"

#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnDialogService.h"
#include "parameters/LocalParameters.h"
#include "riffbox/ZnRiffFile.h"
#include "riffbox/ZnRiffReplacement.h"
#include "riffbox/ZnRiffbox.h"
#include "ui/PresetDialogBoxes.h"
#include "ui/ZnRiffLoadWindowV1.h"
#include "ui/ZnRiffSaveWindowV1.h"

ZnRiffFileOperations::ZnRiffFileOperations (XRDParameterList& parameterList, ZnRiffbox& box, juce::Component& editorComponent,
                                            std::function<void()> onRiffReplaced)
    : list (parameterList), riffbox (box), editor (editorComponent), riffReplaced (std::move (onRiffReplaced))
{
    // Without a preset list there is no browser, and showBrowser then does nothing.
    if (list.riffPresets_ != nullptr)
    {
        loadWindow = std::make_unique<ZnRiffLoadWindowV1> (&list, *list.riffPresets_);
        loadWindow->addChangeListener (this);
    }
}

ZnRiffFileOperations::~ZnRiffFileOperations()
{
    *alive = false;
    if (saveWindow != nullptr)
    {
        // Callbacks are cut before the window is destroyed, so it cannot call into this object
        // while it is being torn down.
        saveWindow->onHidden = nullptr;
        saveWindow->removeChangeListener (this);
    }
    saveWindow.reset();
    if (loadWindow != nullptr)
        loadWindow->removeChangeListener (this);
    loadWindow.reset();
}

ZnRiff& ZnRiffFileOperations::riff() const
{
    // A live reference, not a copy; browserBaseline has to copy it to remember an earlier state.
    return list.editedRiff_;
}

void ZnRiffFileOperations::perform (int operation)
{
    switch (operation)
    {
        case fileNew:        askIfUnsaved ([this] { newRiff(); }); break;
        case fileLoad:       askIfUnsaved ([this] { showBrowser(); }); break;
        case fileSave:       save(); break;
        case fileSaveAs:     saveAs(); break;
        case fileImportMidi:
        {
            ZnDialogService::FileRequest request;
            request.title = "Import Midi";
            request.patterns = "*.mid;*.midi";
            ZnDialogService::get().chooseFile (request, [this, token = std::weak_ptr<bool> (alive)] (const juce::File& chosen)
            {
                // The token expires with this object, and an empty File means nothing was chosen.
                // The unsaved question is left to importMidiFile, so it is asked once.
                if (! token.expired() && chosen != juce::File())
                    importMidiFile (chosen, 0);
            });
            break;
        }
        case fileExportMidi: exportMidi(); break;
        default:             break;
    }
}

void ZnRiffFileOperations::askIfUnsaved (std::function<void()> then)
{
    if (riff().saved)
        return then();
    ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteQuestion ({}, unsavedQuestion),
                                           [token = std::weak_ptr<bool> (alive), then = std::move (then)] (int answer)
    {
        // Only answer 1 goes on; any other drops the operation. The token check also protects the
        // this pointer that callers capture in then.
        if (! token.expired() && answer == 1)
            then();
    });
}

void ZnRiffFileOperations::report (const juce::String& text)
{
    ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteAlert ({}, text), {});
}

void ZnRiffFileOperations::retime()
{
    // Writes the switch's own value back: the setting stays the same, and the call is made for the
    // re-timing that comes with it.
    list.setParameter (R_Sync_Toggle, list.getParameter (R_Sync_Toggle));
}

void ZnRiffFileOperations::newRiff()
{
    // Like every edit, refused while the riff plays: the page only reloads.
    if (! riffbox.isPlaying())
    {
        // A host's save or restore on its own thread reads or swaps the riff.
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        auto& r = riff();
        r.clear();
        r.measures = 1;
        r.name = untitledName;
        riffbox.riffInital (true);
        retime();
    }
    if (riffReplaced)
        riffReplaced();
}

void ZnRiffFileOperations::showBrowser()
{
    if (loadWindow == nullptr)
        return;
    // Taken after the unsaved question was answered, so loadChosen does not ask again about the
    // same edits.
    browserBaseline = riff();
    loadWindow->refreshAndShow (list.dialogsOnTop_);
}

void ZnRiffFileOperations::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (loadWindow != nullptr && source == loadWindow.get())
    {
        // A message without a pending choice loads nothing.
        if (const auto choice = loadWindow->body->takeChoice())
            loadChosen (*choice);
    }
    else if (saveWindow != nullptr && source == saveWindow.get())
    {
        riffSaved (1);
    }
}

void ZnRiffFileOperations::loadChosen (const PresetInfo& info)
{
    // An unsaved riff that still equals the baseline was already given up by the user; only edits
    // made since then bring the question back.
    if (riff().saved || riff() == browserBaseline)
        return readChosen (info);
    ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteQuestion ({}, unsavedQuestion),
                                           [this, token = std::weak_ptr<bool> (alive), info] (int answer)
    {
        if (! token.expired() && answer == 1)
            readChosen (info);
    });
}

void ZnRiffFileOperations::readChosen (const PresetInfo& info)
{
    ZnRiff given;
    {
        // A host's restore may be swapping the riff on its own thread.
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        given = riff();
    }
    // "Blues/Slow/Riff" gives the folder "Blues/Slow". These fields are set on a copy, so the
    // edited riff does not carry the new name if loadRiff fails.
    given.path = info.path.upToLastOccurrenceOf ("/", false, false);
    given.name = info.name;
    given.saved = true;
    if (! list.loadRiff (given))
        return report (loadFailedText + info.path);

    if (list.riffPresets_ != nullptr)
        list.riffPresets_->usePreset (info.path, true);
    // Moves the baseline to the riff just loaded, so choosing another one from the open browser
    // asks only after new edits.
    browserBaseline = riff();
    if (riffReplaced)
        riffReplaced();
}

void ZnRiffFileOperations::save()
{
    auto& r = riff();
    // No folder means the riff has no file to overwrite yet.
    if (r.path.isEmpty())
        return saveAs();
    if (! list.saveRiff (r))
        return report (saveFailedText + r.path + "/" + r.name.removeCharacters ("*") + ZnRiffFile::fileExtension);
    if (riffReplaced)
        riffReplaced();
}

void ZnRiffFileOperations::saveAs()
{
    if (saveWindow != nullptr)
    {
        // With onHidden cleared, replacing an open window does not enable the editor in between;
        // it stays disabled until the new window is hidden.
        saveWindow->onHidden = nullptr;
        saveWindow->removeChangeListener (this);
        saveWindow.reset();
    }

    const bool sync = list.getParameter (R_Sync_Toggle) > 0.5f;
    // The tempo shown follows the host when sync is on, else the riff, and loses its fraction:
    // 120.7 becomes 120.
    const int bpm = sync ? (int) list.hostBpm_.load() : (int) riff().tempo;
    saveWindow = std::make_unique<ZnRiffSaveWindowV1> (&list, riff(), riffbox.getTimeSignature(), riffbox.getQuantize(), bpm);
    saveWindow->setName ("riffSaveWindow");
    saveWindow->setOpaque (false);
    saveWindow->addChangeListener (this);
    saveWindow->addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    saveWindow->setAlwaysOnTop (true);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        saveWindow->setCentrePosition (display->userArea.getCentre());
    saveWindow->setVisible (true);
    saveWindow->toFront (true);

    // Only this instance's editor waits for the window; other instances
    // and the host go on.
    editor.setEnabled (false);
    saveWindow->onHidden = [this] { editor.setEnabled (true); };
}

void ZnRiffFileOperations::riffSaved (int result)
{
    if (result < 1)
        return;
    retime();
    if (riffReplaced)
        riffReplaced();
}

void ZnRiffFileOperations::importMidiFile (const juce::File& file, int measure)
{
    if (riffbox.isPlaying())
        return;
    askIfUnsaved ([this, file, measure]
    {
        // Checked again because playback may have started while the question was open. The lock is
        // taken only after the answer, so a host thread never waits for the user.
        if (riffbox.isPlaying())
            return;
        const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
        if (! riffbox.convertMidiToRiff (file.getFullPathName(), measure, false, list.positionState().load()))
            return report (importFailedText + file.getFullPathName());
        riffbox.riffInital (true);
        // The imported notes are in no riff file yet.
        riff().setSaveState (false);
        retime();
        if (riffReplaced)
            riffReplaced();
    });
}

void ZnRiffFileOperations::exportMidi()
{
    // The MIDI file is generated before the chooser opens; the choice only decides where it is
    // copied.
    const auto path = riffbox.generateFile();
    if (path.isEmpty())
        return report (nothingToExportText);

    ZnDialogService::FileRequest request;
    request.save = true;
    request.title = "Export Midi";
    request.initialLocation = juce::File (path);
    request.patterns = "*.mid;*.midi";
    ZnDialogService::get().chooseFile (request, [this, token = std::weak_ptr<bool> (alive), path] (const juce::File& chosen)
    {
        if (! token.expired() && chosen != juce::File())
            copyExport (juce::File (path), chosen);
    });
}

void ZnRiffFileOperations::copyExport (const juce::File& generated, const juce::File& target)
{
    // Choosing the generated file itself needs no copy, as it is already in place.
    if (target.getFullPathName().equalsIgnoreCase (generated.getFullPathName()))
        return;
    // The target is replaced only by a complete copy: a failed copy leaves
    // any file that was there as it was.
    juce::TemporaryFile temporary (target);
    // The chain stops at the first failure, so the target is touched only after the source was
    // found and fully copied.
    if (! generated.existsAsFile() || ! generated.copyFileTo (temporary.getFile())
        || ! temporary.overwriteTargetFileWithTemporary())
        report (exportFailedText + target.getFullPathName());
}

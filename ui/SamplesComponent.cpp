/*
 * Steps through, loads and saves tuning files for an instrument's samples by way of asynchronous
 * questions and file choosers. Stepping and loading first pass the unsaved-edits question; the
 * resulting path goes through loadPreset, which applies it to the shared sample pool, and then
 * useLoaded, which records it and tells listeners. The waiting_ flag is set before a question or
 * chooser opens and cleared first in its answer, and button presses in between are ignored.
 */
#include "ui/SamplesComponent.h"

#include "engine/ZnInstrument.h"
#include "engine/ZnSamplePool.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnDialogService.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnSettingValues.h"
#include "presets/ZnPresetManager.h"
#include "ui/PresetSaveDialog.h"
#include "ui/PresetDialogBoxes.h"

SamplesComponent::SamplesComponent (XRDParameterList* list, ZnInstrument* inst)
    : PresetComponentBase (list, Tune, inst, true), instrument (inst)
{
    // The handlers use both pointers without further checks, so buttonClicked repeats this test
    // before it calls them.
    if (manager_ == nullptr || paramList_ == nullptr)
    {
        setEnabled (false);
        setDisplayedName ("Default");
        return;
    }
    sampleList = ZnSamplePool::getInstance().getTuneEnabledSamples (databaseList());
    manager_->usePreset (paramList_->tuningPath(), true);
    updateDisplayedPresetName();
}

std::vector<std::string> SamplesComponent::databaseList() const
{
    // The instrument's database comes first. The list is empty when there is no instrument and the
    // common database is off.
    std::vector<std::string> names;
    if (instrument != nullptr)
        names.push_back (instrument->getDbName());
    if (ZnSettingValues::hasCmInst())
        names.push_back (LocalAppInfo::getInstance().getCommonDBName());
    return names;
}

juce::String SamplesComponent::extension() const
{
    // The database name doubles as the file extension and carries no dot; callers add "*." or "."
    // themselves.
    return instrument != nullptr ? juce::String (instrument->getDbName()) : juce::String();
}

void SamplesComponent::updateDisplayedPresetName()
{
    const juce::String prefix = paramList_ != nullptr && ! paramList_->sampleEditsSaved_ ? "*" : "";
    const auto path = paramList_ != nullptr ? paramList_->tuningPath() : juce::String();
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
    {
        // Only the last extension goes: "/tunings/Warm.v2.abc" shows as "Warm.v2", or "*Warm.v2"
        // with unsaved edits.
        const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
        setDisplayedName (prefix + (fileName.contains (".") ? fileName.upToLastOccurrenceOf (".", false, false) : fileName));
    }
    else
    {
        setDisplayedName (prefix + "Default");
    }
}

bool SamplesComponent::loadPreset (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;
    auto& pool = ZnSamplePool::getInstance();
    if (! pool.loadTuning (path))
        return false;
    // The new list is held in a local first, so an empty result leaves sampleList as it was.
    auto listed = pool.getTuneEnabledSamples (databaseList());
    if (listed.empty())
        return false;
    sampleList = std::move (listed);
    return true;
}

void SamplesComponent::buttonClicked (juce::Button* b)
{
    if (manager_ == nullptr || paramList_ == nullptr || waiting_)
        return;
    if (b == prevButton_.get())
        afterUnsavedQuestion ([] (SamplesComponent& bar) { bar.step (false); });
    else if (b == nextButton_.get())
        afterUnsavedQuestion ([] (SamplesComponent& bar) { bar.step (true); });
    else if (b == saveButton_.get())
        chooseSave();
    else if (b == nameButton_.get())
        afterUnsavedQuestion ([] (SamplesComponent& bar) { bar.chooseLoad(); });
}

void SamplesComponent::afterUnsavedQuestion (std::function<void (SamplesComponent&)> then)
{
    // With nothing to lose, the action runs at once, without a dialog. It takes the bar as an
    // argument, so the delayed path can hand it the bar only after checking that it still exists.
    if (paramList_->sampleEditsSaved_)
        return then (*this);
    waiting_ = true;
    ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteQuestion ({}, juce::translate ("EditUnsavedWarning")),
                                           [self = juce::Component::SafePointer<SamplesComponent> (this), then] (int answer)
    {
        if (self == nullptr)
            return;
        // Cleared before the action runs, because chooseLoad sets the flag again for its own
        // chooser; clearing it afterwards would let buttons through while that chooser is open.
        self->waiting_ = false;
        if (answer == 1)
            then (*self);
    });
}

void SamplesComponent::useLoaded (const juce::String& path)
{
    // The flag and the path must be set before the name is refreshed, since
    // updateDisplayedPresetName reads both.
    paramList_->sampleEditsSaved_ = true;
    paramList_->setTuningPath (path);
    updateDisplayedPresetName();
    sendChangeMessage();
}

void SamplesComponent::step (bool forwards)
{
    const auto [index, path] = forwards ? manager_->getNextPreset() : manager_->getPrevPreset();
    if (! loadPreset (path))
        return;
    // Reached only once the file has been applied, so a file that fails to load is not reported to
    // the manager as the one in use.
    manager_->usePreset (index, true);
    useLoaded (path);
}

ZnDialogService::FileRequest SamplesComponent::fileRequest (const juce::String& title) const
{
    ZnDialogService::FileRequest request;
    request.title = title;
    if (juce::File::isAbsolutePath (manager_->root.path))
        request.initialLocation = juce::File (manager_->root.path);
    request.patterns = "*." + extension();
    return request;
}

void SamplesComponent::chooseLoad()
{
    const auto request = fileRequest ("Load Preset");
    waiting_ = true;
    ZnDialogService::get().chooseFile (request, [self = juce::Component::SafePointer<SamplesComponent> (this)] (const juce::File& chosen)
    {
        if (self == nullptr)
            return;
        self->waiting_ = false;
        // A cancelled chooser answers with an empty File, which leaves the current tuning alone.
        if (chosen != juce::File() && self->loadPreset (chosen.getFullPathName()))
            self->useLoaded (chosen.getFullPathName());
    });
}

void SamplesComponent::chooseSave()
{
    auto request = fileRequest ("Save to");
    request.save = true;
    request.askBeforeReplacing = false;   // asked below, once
    waiting_ = true;
    ZnDialogService::get().chooseFile (request, [self = juce::Component::SafePointer<SamplesComponent> (this)] (const juce::File& chosen)
    {
        if (self == nullptr)
            return;
        self->waiting_ = false;
        if (chosen == juce::File())
            return;
        auto path = chosen.getFullPathName();
        const auto ending = "." + self->extension();
        // The ending is added before the existence test, so the question concerns the file that
        // will really be written. With extension "abc", "Warm" becomes "Warm.abc" and "Warm.ABC"
        // stays as it is.
        if (! path.endsWithIgnoreCase (ending))
            path += ending;
        if (! juce::File (path).exists())
            return self->saveTo (path);
        self->waiting_ = true;
        ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteQuestion ("Warning", juce::translate ("ExistingFileWarning")),
                                               [self, path] (int answer)
        {
            if (self == nullptr)
                return;
            self->waiting_ = false;
            if (answer == 1)
                self->saveTo (path);
        });
    });
}

void SamplesComponent::saveTo (const juce::String& path)
{
    // A folder also counts as existing, so one can get here after a yes to the replace question;
    // it is refused as a failed save.
    if (juce::File (path).isDirectory() || ! ZnSamplePool::getInstance().saveTuning (sampleList, path, tuningAuthor))
    {
        ZnDialogService::get().showMessageBox (PresetDialogBoxes::whiteAlert ("Warning", PresetSaveDialog::failedText), {});
        return;
    }
    // Unlike useLoaded, saving sends no change message, as the sample list stays the same.
    paramList_->sampleEditsSaved_ = true;
    paramList_->setTuningPath (path);
    updateDisplayedPresetName();
    manager_->usePreset (path, true);
}

#pragma once

#include "foundation/ZnDialogService.h"
#include "ui/PresetComponentBase.h"

#include <functional>
#include <string>
#include <vector>

class ZnSample;

/** The sample editor's tuning bar (kind 6, white look): previous and next
    step through the tuning files of the instrument's database, save and
    load go through file choosers, and the name shows the current tuning
    file ("Default" without one) with "*" while the Tune and Gain edits are
    not saved. It owns the list of the samples it saves, which the sample
    editor shows.

    Stepping and loading ask before discarding unsaved edits. A load counts
    only when the file applies and leaves a non-empty list; only then do
    the saved flag, the tuning path and the name change, and a change
    message tells the sample editor. A failed save shows an alert and keeps
    the "*". Without a tuning library (no supported database) the bar is
    disabled.

    Message thread only. The parameter list and the instrument outlive the
    bar; asynchronous answers arriving after it is gone are ignored. */
class SamplesComponent : public PresetComponentBase, public juce::ChangeBroadcaster
{
public:
    static constexpr const char* tuningAuthor = "Olvar Sound";

    SamplesComponent (XRDParameterList* list, ZnInstrument* instrument);
    ~SamplesComponent() override = default;

    void buttonClicked (juce::Button*) override;

    /** Applies the tuning file at path and lists the samples again; true
        when it applied and the list is not empty. Nothing else changes. */
    bool loadPreset (const juce::String& path);

    /** Shows "*" (unsaved edits) and the tuning file's name, or "Default". */
    void updateDisplayedPresetName();

    /** The databases whose samples are listed: the instrument's, and the
        common one while "HasCmInst" is on. */
    std::vector<std::string> databaseList() const;

    /** True while a question or a chooser waits for its answer. */
    bool isWaitingForAnswer() const noexcept { return waiting_; }

    ZnInstrument* const instrument;
    std::vector<ZnSample*> sampleList;

private:
    void afterUnsavedQuestion (std::function<void (SamplesComponent&)> then);
    void step (bool forwards);
    void chooseSave();
    void chooseLoad();
    void saveTo (const juce::String& path);
    /** The loaded file becomes the current tuning. */
    void useLoaded (const juce::String& path);
    juce::String extension() const;
    /** A chooser request in the tuning folder for the database's files. */
    ZnDialogService::FileRequest fileRequest (const juce::String& title) const;

    bool waiting_ = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplesComponent)
};

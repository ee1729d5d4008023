#pragma once

#include "presets/PresetInfo.h"
#include "riffbox/ZnRiff.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class XRDParameterList;
class ZnRiffbox;
class ZnRiffLoadWindowV1;
class ZnRiffSaveWindowV1;

/** The riff page's file operations: New, Load (the riff browser window),
    Save, Save As (the riff save window), Import MIDI and Export MIDI, and
    what follows a save in the save window.

    Every question and file chooser is asynchronous (the dialog service):
    perform returns at once and the operation goes on when the user has
    answered; an answer that arrives after this object is gone is ignored.
    New, Load, Import and a drop ask first when the riff is unsaved ("No"
    changes nothing). A riff is marked saved only once its file is written;
    Save of a riff without folder goes to Save As; an imported riff stays
    unsaved. Every failure is reported in a white message box and leaves
    the riff, its saved mark and the files as they were.

    Threads: message thread only. Ownership: the riff page owns this object;
    this object owns the browser window (built hidden at construction) and
    the save window (one at a time, built by each Save As). The parameter
    list, the riffbox and the editor component outlive it. */
class ZnRiffFileOperations : private juce::ChangeListener
{
public:
    enum Operation { fileNew = 1, fileLoad, fileSave, fileSaveAs, fileImportMidi, fileExportMidi };

    static constexpr const char* unsavedQuestion = "You have not saved current riff. Do you want to proceed?";
    static constexpr const char* untitledName = "Untitled Riff";
    static constexpr const char* saveFailedText = "The riff could not be saved to ";
    static constexpr const char* loadFailedText = "The riff file could not be read: ";
    static constexpr const char* importFailedText = "The file could not be read as a MIDI file: ";
    static constexpr const char* exportFailedText = "The MIDI file could not be written to ";
    static constexpr const char* nothingToExportText = "The riff has no notes to export.";

    /** editor: the plug-in editor, disabled while the save window is open.
        riffReplaced: called after the riff was replaced or its timing and
        name changed (New, a load, an import, a save); the page reloads from
        the edited riff and drops every pointer into the old notes. */
    ZnRiffFileOperations (XRDParameterList& list, ZnRiffbox& riffbox, juce::Component& editor,
                          std::function<void()> riffReplaced);
    ~ZnRiffFileOperations() override;

    /** Runs file menu item id 1..6; any other id does nothing. */
    void perform (int operation);

    /** What follows the save window's end: result 1 (saved) reloads the
        page and re-times the riff player from the saved riff; other results
        do nothing. */
    void riffSaved (int result);

    /** Imports the standard MIDI file at measure (a drop on the note map
        passes the measure under the mouse): asks first when the riff is
        unsaved; ignored while the riff plays. */
    void importMidiFile (const juce::File& file, int measure);

    ZnRiffLoadWindowV1& getLoadWindow() noexcept { return *loadWindow; }
    /** The window of the last Save As, null before the first. */
    ZnRiffSaveWindowV1* getSaveWindow() noexcept { return saveWindow.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Runs then, at once when the riff is saved, else after a "Yes". */
    void askIfUnsaved (std::function<void()> then);
    void report (const juce::String& text);
    /** Hands the edited riff's timing to the riff player (clock gate). */
    void retime();

    void newRiff();
    void showBrowser();
    void save();
    void saveAs();
    void exportMidi();
    void copyExport (const juce::File& generated, const juce::File& target);
    /** The browser's choice: read it, asking first when the riff was edited
        since the browser opened or last loaded. */
    void loadChosen (const PresetInfo& info);
    void readChosen (const PresetInfo& info);

    ZnRiff& riff() const;

    XRDParameterList& list;
    ZnRiffbox& riffbox;
    juce::Component& editor;
    std::function<void()> riffReplaced;
    std::unique_ptr<ZnRiffLoadWindowV1> loadWindow;
    std::unique_ptr<ZnRiffSaveWindowV1> saveWindow;
    /** The riff as it was when the browser opened or last loaded. */
    ZnRiff browserBaseline;
    /** Lets asynchronous answers see whether this object still exists. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ZnRiffFileOperations)
};

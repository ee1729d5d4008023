#pragma once

#include "ui/PresetTreeItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZnPresetManager;
class TreeItemComponent;

/** The folder tree of a preset browser: a root row for the library's
    folder and rows below open folders. The current folder is the folder the
    browser lists; a click on a row, or selectFolder, makes a folder current
    and sends a change message. Files dragged from the file manager onto a
    row move into that folder: only the files the library wants, each name
    clash asked once ("Yes" replaces).

    Message thread only. The browser body owns the tree; the library
    outlives it. */
class PresetTreeComponent : public juce::TreeView, public juce::ChangeBroadcaster
{
public:
    explicit PresetTreeComponent (ZnPresetManager& manager);
    ~PresetTreeComponent() override;

    /** Rebuilds every row from the library (only the root open), then
        selects a folder again: with keepSelection the selected row's folder
        (else the current preset's), otherwise the current preset's folder,
        the root when there is none. */
    void update (bool keepSelection);

    /** Makes folder current and selects its row (a first-level row or the
        root); sends a change message when the selection moved to a row. */
    void selectFolder (const juce::String& folder);

    /** The existing row reached from start by the "/"-separated names of
        relativePath (ignoring case), or null. */
    PresetTreeItem* findTreeItem (PresetTreeItem* start, const juce::String& relativePath) const;

    PresetTreeItem* rootRow() const;
    /** The component that shows row, or null while it is not shown. */
    TreeItemComponent* componentOf (const PresetTreeItem* row) const;
    const juce::String& getCurrentFolder() const noexcept { return currentFolder_; }

    /** From the rows. */
    void itemOpennessChanged (PresetTreeItem* row);
    void itemClicked (PresetTreeItem* row);

    /** Whether one of files is an existing file the library wants. */
    bool wantsAny (const juce::StringArray& files) const;
    /** Moves the wanted files among files into folder; each name clash asks
        once, and only "Yes" replaces the file there. */
    void dropFiles (const juce::StringArray& files, const juce::String& folder);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The frame around the row under a file drag. */
    class TargetGroupHighlight : public juce::Component
    {
    public:
        TargetGroupHighlight();
        void paint (juce::Graphics&) override;
        juce::TreeViewItem* target = nullptr;
    };

    ZnPresetManager& manager;
    std::unique_ptr<TargetGroupHighlight> highlight;

private:
    void setRoot();
    PresetTreeItem* rowAt (int y) const;
    void handleDrag (const juce::StringArray& files, int x, int y);
    void askNextClash (std::shared_ptr<juce::StringArray> clashes, juce::String folder);

    juce::String currentFolder_;
    std::unique_ptr<PresetTreeItem> root_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeComponent)
};

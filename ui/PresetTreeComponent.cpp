/*
 * Shows the library's folders as rows that are created when a folder opens and deleted when it
 * closes, and keeps track of which folder is current. Because rows come and go, folders are
 * remembered as path strings and looked up again after a rebuild. A file drag passes through
 * handleDrag, which scrolls the view and frames the row under the pointer. The drop goes to that
 * row, comes back through dropFiles and ends in the library's moveFiles, followed by a chain of
 * questions for names already taken.
 */
#include "ui/PresetTreeComponent.h"

#include "foundation/ZnDialogService.h"
#include "presets/ZnPresetManager.h"
#include "ui/PresetDialogBoxes.h"
#include "ui/TreeItemComponent.h"
#include "ui/ZnLookAndFeelV2.h"
#include "ui/PresetPaths.h"

namespace
{
using PresetPaths::folderOf;
} // namespace

PresetTreeComponent::TargetGroupHighlight::TargetGroupHighlight()
{
    setAlwaysOnTop (true);
    // Lets the pointer through to the tree beneath, so the frame does not get in the way of the
    // row it surrounds.
    setInterceptsMouseClicks (false, false);
}

void PresetTreeComponent::TargetGroupHighlight::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
    // Inset by 1 pixel, half the line's thickness of 2, so that the stroke is not clipped at the
    // edges.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 3.0f, 2.0f);
}

PresetTreeComponent::PresetTreeComponent (ZnPresetManager& library) : manager (library)
{
    setIndentSize (9);
    setMultiSelectEnabled (false);
    setRootItemVisible (true);
    getViewport()->setScrollBarsShown (true, true);
    getViewport()->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    setRoot();
    root_->setSelected (true, true, juce::sendNotification);
    // Set directly, so building the tree sends no change message.
    currentFolder_ = manager.root.path;
}

PresetTreeComponent::~PresetTreeComponent()
{
    highlight.reset();
    // A tree view does not own its root item and must let go of it before the row is deleted.
    setRootItem (nullptr);
    root_.reset();
    getViewport()->setLookAndFeel (nullptr);
}

void PresetTreeComponent::setRoot()
{
    // The old root is detached before the assignment below deletes it with its sub-rows. Row
    // pointers taken earlier dangle from then on.
    setRootItem (nullptr);
    root_ = std::make_unique<PresetTreeItem> (*this, manager.root);
    setRootItem (root_.get());
    // Opening calls back into itemOpennessChanged, which creates the first level of rows.
    root_->setOpen (true);
}

PresetTreeItem* PresetTreeComponent::rootRow() const
{
    return root_.get();
}

TreeItemComponent* PresetTreeComponent::componentOf (const PresetTreeItem* row) const
{
    // The tree view wraps each row's own component in one of its own.
    auto* shown = getItemComponent (row);
    if (auto* own = dynamic_cast<TreeItemComponent*> (shown))
        return own;
    if (shown != nullptr)
        for (auto* child : shown->getChildren())
            if (auto* own = dynamic_cast<TreeItemComponent*> (child))
                return own;
    return nullptr;
}

void PresetTreeComponent::itemOpennessChanged (PresetTreeItem* row)
{
    if (row->isOpen())
    {
        // Rebuilt on each opening, so the rows match the library's folders at that moment. A
        // folder the library does not find gets no sub-rows.
        row->clearSubItems();
        if (auto* node = manager.findTreeNode (row->path).second)
            for (const auto& folder : node->folders)
                row->addSubItem (new PresetTreeItem (*this, folder));
        return;
    }
    // The sub-rows are about to be deleted. If the selected row is among them, the selection moves
    // to the closing row first, so that it is not lost. currentFolder_ stays as it is.
    if (auto* selected = dynamic_cast<PresetTreeItem*> (getSelectedItem (0));
        selected != nullptr && selected != row && isDirectoryInDirectory (selected->path, row->path))
        row->setSelected (true, false, juce::sendNotification);
    row->clearSubItems();
}

void PresetTreeComponent::itemClicked (PresetTreeItem* row)
{
    currentFolder_ = row->path;
    sendChangeMessage();
}

void PresetTreeComponent::update (bool keepSelection)
{
    // Read before setRoot, which deletes the selected row.
    juce::String folder;
    if (keepSelection)
        if (auto* selected = dynamic_cast<PresetTreeItem*> (getSelectedItem (0)))
            folder = selected->path;
    if (folder.isEmpty())
        folder = folderOf (manager.getCurrentPresetInfo().path);
    if (folder.isEmpty())
        folder = manager.root.path;
    setRoot();
    selectFolder (folder);
}

void PresetTreeComponent::selectFolder (const juce::String& folder)
{
    // Changed even if no row is found below; in that case the selection stays and no change
    // message is sent.
    currentFolder_ = folder;
    if (auto* selected = dynamic_cast<PresetTreeItem*> (getSelectedItem (0)); selected != nullptr && selected->path.equalsIgnoreCase (folder))
        return;

    PresetTreeItem* row = nullptr;
    // The search uses the part below the root: with root "/Lib" and folder "/Lib/Bass", substring
    // (5) leaves "Bass". A closed row has no sub-rows, so a folder inside one is not found.
    if (root_->path.equalsIgnoreCase (folder))
        row = root_.get();
    else if (folder.length() > root_->path.length())
        row = findTreeItem (root_.get(), folder.substring (manager.root.path.length() + 1));
    if (row == nullptr)
        return;
    row->setSelected (true, true, juce::sendNotification);
    sendChangeMessage();
}

PresetTreeItem* PresetTreeComponent::findTreeItem (PresetTreeItem* start, const juce::String& relativePath) const
{
    if (start == nullptr)
        return nullptr;
    // For "Bass/Deep" n is 4: "Bass" is matched here and "Deep" in the recursive call, where n is
    // -1 and the matching row is the result.
    const int n = relativePath.indexOfChar ('/');
    const auto first = n > 0 ? relativePath.substring (0, n) : relativePath;
    for (int i = 0; i < start->getNumSubItems(); ++i)
    {
        auto* sub = dynamic_cast<PresetTreeItem*> (start->getSubItem (i));
        if (sub == nullptr || ! sub->name.equalsIgnoreCase (first))
            continue;
        if (n <= 0)
            return sub;
        // A miss does not end the loop, since a later sibling may match when names differ only in
        // case.
        if (auto* hit = findTreeItem (sub, relativePath.substring (n + 1)))
            return hit;
    }
    return nullptr;
}

//==============================================================================
// File drops from the file manager.

bool PresetTreeComponent::wantsAny (const juce::StringArray& files) const
{
    // The absolute-path test comes first because juce::File expects such a path. Folders fail
    // existsAsFile.
    for (const auto& f : files)
        if (juce::File::isAbsolutePath (f) && juce::File (f).existsAsFile() && manager.isWantedFile (juce::File (f)))
            return true;
    return false;
}

void PresetTreeComponent::dropFiles (const juce::StringArray& files, const juce::String& folder)
{
    juce::StringArray wanted;
    for (const auto& f : files)
        if (juce::File::isAbsolutePath (f) && juce::File (f).existsAsFile() && manager.isWantedFile (juce::File (f)))
            wanted.add (f);
    if (wanted.isEmpty())
        return;
    // This first pass replaces nothing; the files it returns are the ones to ask about.
    auto clashes = std::make_shared<juce::StringArray> (manager.moveFiles (wanted, folder, false));
    askNextClash (clashes, folder);
}

void PresetTreeComponent::askNextClash (std::shared_ptr<juce::StringArray> clashes, juce::String folder)
{
    if (clashes->isEmpty())
        return;
    const auto box = PresetDialogBoxes::whiteQuestion ("Warning", juce::translate ("ExistingFileWarning"));
    // One question at a time: each answer removes the first entry and asks about the next until
    // the list is empty. With clashes A and B, "Yes" then "No" replaces for A and does nothing for
    // B. The folder is a copy because the row it came from may be deleted before the answer.
    ZnDialogService::get().showMessageBox (box, [self = juce::Component::SafePointer<PresetTreeComponent> (this), clashes, folder] (int answer)
    {
        if (self == nullptr)
            return;
        const auto file = (*clashes)[0];
        clashes->remove (0);
        if (answer == 1)
            self->manager.moveFiles ({ file }, folder, true);
        self->askNextClash (clashes, folder);
    });
}

PresetTreeItem* PresetTreeComponent::rowAt (int y) const
{
    if (auto* row = dynamic_cast<PresetTreeItem*> (getItemAt (y)))
        return row;
    // Where there is no row the root stands in, so a drop on empty space goes to the library's own
    // folder.
    return root_.get();
}

bool PresetTreeComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return wantsAny (files);
}

void PresetTreeComponent::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    handleDrag (files, x, y);
}

void PresetTreeComponent::fileDragMove (const juce::StringArray& files, int x, int y)
{
    handleDrag (files, x, y);
}

void PresetTreeComponent::fileDragExit (const juce::StringArray&)
{
    highlight.reset();
}

void PresetTreeComponent::handleDrag (const juce::StringArray& files, int x, int y)
{
    // Near an edge this scrolls, and rows then move under a still pointer, so the frame must be
    // placed again even when the target is the same.
    const bool scrolled = getViewport()->autoScroll (x, y, 20, 10);
    auto* target = rowAt (y);
    if (target == nullptr)
    {
        highlight.reset();
        return;
    }
    // Also saves testing the files on disk again while the pointer stays on one row.
    if (! scrolled && highlight != nullptr && highlight->target == target)
        return;
    if (! target->isInterestedInFileDrag (files))
    {
        highlight.reset();
        return;
    }
    beginDragAutoRepeat (100);
    if (highlight == nullptr)
    {
        highlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible (*highlight);
    }
    highlight->target = target;
    // Measured from the tree view's own corner, because the frame is a child of the view and not
    // of the scrolled content.
    const auto area = target->getItemPosition (true);
    highlight->setBounds (area.getX(), area.getY(), area.getWidth(), target->getItemHeight());
}

void PresetTreeComponent::filesDropped (const juce::StringArray& files, int, int y)
{
    // The drag is over, so the frame goes whether or not the row takes the files.
    highlight.reset();
    auto* target = rowAt (y);
    if (target != nullptr && target->isInterestedInFileDrag (files))
        target->filesDropped (files, 0);
}

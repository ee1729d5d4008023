// The browser body's reaction to its library's messages.
#include "ui/PresetContent.h"

#include "presets/ZnPresetManager.h"
#include "ui/TreeItemComponent.h"
#include "ui/PresetPaths.h"

namespace
{
using PresetPaths::folderOf;
} // namespace

// Translates the library's text messages, a number, a colon and a payload, into a selection, a
// refill or a new tree row. Only the first colon splits, so a payload such as "C:/lib/a.xml" stays
// whole, and a message without a leading number counts as 0. Refills go through filterList(), and
// a current preset in another folder is reached by way of the tree.
void PresetContent::actionListenerCallback (const juce::String& message)
{
    const auto head = message.upToFirstOccurrenceOf (":", false, false);
    const int code = head.getIntValue();   // 0 when it does not begin with a number
    const auto payload = message.fromFirstOccurrenceOf (":", false, false);
    const auto& current = tree.getCurrentFolder();
    const bool searchSet = searchField->getText().isNotEmpty();

    switch (code)
    {
        case 0:
        {
            const auto info = manager.getCurrentPresetInfo();
            if (info.path.isEmpty())
                return;
            const auto folder = folderOf (info.path);
            if (! folder.equalsIgnoreCase (current))
                return tree.selectFolder (folder);   // its change message refills
            for (int r = 0; r < (int) rows.size(); ++r)
                if (rows[(size_t) r].path == info.path)
                    return table->selectRow (r);
            return;
        }
        case 1:
            // With text in the field the rows span the whole library, so the payload's folder does
            // not matter. Otherwise a file outside the shown folder leaves the rows alone.
            if (searchSet)
                filterList (manager.presets);
            else if (folderOf (payload).equalsIgnoreCase (current))
                filterList (manager.getPresets (current));
            return;
        case 3:
            if (folderOf (payload).equalsIgnoreCase (current))
                filterList (manager.getPresets (current));
            else if (searchSet)
                filterList (manager.presets);
            return;
        case 4:
            // Here the payload is the folder itself, so it is compared without folderOf().
            if (! searchSet && payload.equalsIgnoreCase (current))
                filterList (manager.getPresets (current));
            return;
        case 5:
            folderAdded (payload);
            return;
        default:
            return;
    }
}

void PresetContent::folderAdded (const juce::String& folder)
{
    const auto [index, node] = manager.findTreeNode (folder);
    if (node == nullptr)
        return;
    // The root has no relative path and needs its own case. Others are looked up relative to it:
    // root "/lib" and parent "/lib/Bass" give substring (5), "Bass".
    const auto parentPath = folderOf (folder);
    PresetTreeItem* parent = nullptr;
    if (parentPath.equalsIgnoreCase (manager.root.path))
        parent = tree.rootRow();
    else if (parentPath.length() > manager.root.path.length())
        parent = tree.findTreeItem (tree.rootRow(), parentPath.substring (manager.root.path.length() + 1));
    if (parent == nullptr)
        return;

    // Only an open parent gets a row now, at the node's index in the library; addSubItem() takes
    // ownership of it. A closed one just has hasSubFolders updated below.
    if (parent->isOpen())
        parent->addSubItem (new PresetTreeItem (tree, *node), index);
    if (auto* parentNode = manager.findTreeNode (parent->path).second)
        parent->hasSubFolders = ! parentNode->folders.empty();
    if (auto* row = tree.componentOf (parent))
        row->resized();
    parent->repaintItem();
}

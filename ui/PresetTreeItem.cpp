/*
 * Draws one folder row and passes its clicks, openings and file drops to the tree, which acts on
 * them. The row itself holds the folder's path and node, and a hover flag that rowColour combines
 * with the selection.
 */
#include "ui/PresetTreeItem.h"

#include "ui/PresetTreeComponent.h"
#include "ui/TreeItemComponent.h"

PresetTreeItem::PresetTreeItem (PresetTreeComponent& owner, const FileTreeNode& folder)
    : tree (owner), name (folder.path.fromLastOccurrenceOf ("/", false, false)), path (folder.path),
      hasSubFolders (! folder.folders.empty()), node (folder)
{
    // Lets paintItem fill the indent too, so the colour covers the whole row.
    setDrawsInLeftMargin (true);
}

std::unique_ptr<juce::Component> PresetTreeItem::createItemComponent()
{
    return std::make_unique<TreeItemComponent> (*this);
}

juce::Colour PresetTreeItem::rowColour() const
{
    if (hovered)
        return juce::Colour (isSelected() ? 0xff66d0f4 : 0xffd0f0fa);
    return juce::Colour (isSelected() ? 0xffa2e2f6 : 0xffffffff);
}

void PresetTreeItem::paintItem (juce::Graphics& g, int, int)
{
    g.fillAll (rowColour());
}

void PresetTreeItem::itemOpennessChanged (bool)
{
    tree.itemOpennessChanged (this);
}

void PresetTreeItem::itemClicked (const juce::MouseEvent&)
{
    tree.itemClicked (this);
}

void PresetTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // A change of openness runs itemOpennessChanged, which creates or deletes the sub-rows.
    setOpen (! isOpen());
    repaintItem();
}

bool PresetTreeItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    return tree.wantsAny (files);
}

void PresetTreeItem::filesDropped (const juce::StringArray& files, int)
{
    tree.dropFiles (files, path);
}

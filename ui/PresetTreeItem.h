#pragma once

#include "presets/FileTreeNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetTreeComponent;

/** One folder row of a preset folder tree: 26 pixels high, the whole row
    filled by its hover and selection colours, a TreeItemComponent drawing
    toggle, folder icon and name. Its sub-rows exist only while it is open.
    It accepts operating-system file drops of files its library wants.
    Message thread only; owned by the tree (the root) or its parent row. */
class PresetTreeItem : public juce::TreeViewItem
{
public:
    static constexpr int rowHeight = 26;

    /** node: a copy of the library's node of this folder. */
    PresetTreeItem (PresetTreeComponent& owner, const FileTreeNode& node);
    ~PresetTreeItem() override = default;

    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return rowHeight; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void paintOpenCloseButton (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool) override {}
    void itemOpennessChanged (bool isNowOpen) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;

    /** The fill colour of the row for its hover and selection state. */
    juce::Colour rowColour() const;

    PresetTreeComponent& tree;
    const juce::String name;
    const juce::String path;
    bool hasSubFolders;
    FileTreeNode node;
    /** The pointer is over the row's component (not over its toggle). */
    bool hovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeItem)
};

/*
 * Draws a folder row and turns its mouse input into calls on the tree item. The open state belongs
 * to the item: resized copies it into the toggle, and buttonClicked writes the toggle's state
 * back.
 */
#include "ui/TreeItemComponent.h"

#include "foundation/ZnTrace.h"
#include "resources/BinaryDataCommon.h"
#include "ui/PresetTreeComponent.h"
#include "ui/PresetTreeItem.h"
#include "ui/ZnLookAndFeelV2.h"

TreeItemComponent::TreeItemComponent (PresetTreeItem& row) : item (row)
{
    using namespace BinaryDataCommon;
    toggle = std::make_unique<ZnDualStateButton> (
        this, juce::ImageCache::getFromMemory (temp_binary_data_468, temp_binary_data_468Size),
        juce::ImageCache::getFromMemory (temp_binary_data_469, temp_binary_data_469Size));
    toggle->setToggleState (item.isOpen(), juce::dontSendNotification);
    // Added hidden; the resized call below decides whether it shows.
    addChildComponent (*toggle);
    folderIcon = juce::ImageCache::getFromMemory (temp_binary_data_471, temp_binary_data_471Size);
    resized();
}

void TreeItemComponent::resized()
{
    toggle->setTopLeftPosition (0, 0);
    toggle->setVisible (item.hasSubFolders);
    toggle->setToggleState (item.isOpen(), juce::dontSendNotification);
}

void TreeItemComponent::paint (juce::Graphics& g)
{
    // The toggle's width is reserved even while it is hidden, so names line up with and without
    // sub-folders.
    const int x = toggle->getWidth();
    g.drawImageAt (folderIcon, x, 0);
    const auto font = ZnLookAndFeelWhite::textENFontInfo_.getFont();
    g.setFont (font);
    g.setColour (ZnLookAndFeelWhite::textColour_);
    const int textX = x + folderIcon.getWidth();
    // The width is rounded up, then capped by the space left: a name 80.3 wide gets 81 pixels, or
    // 50 with an ellipsis if only 50 remain.
    const int textW = std::min ((int) std::ceil (font.getStringWidthFloat (item.name)), std::max (0, getWidth() - textX));
    g.drawText (item.name, textX, 0, textW, getHeight(), juce::Justification::centred, true);
}

void TreeItemComponent::traceHover (const char* what)
{
    const auto at = item.tree.getLocalPoint (this, juce::Point<int>());
    TORVELL_TRACE_LOG (juce::String (what) + juce::String (at.x) + "," + juce::String (at.y));
}

void TreeItemComponent::mouseEnter (const juce::MouseEvent&)
{
    traceHover ("mouse enter:");
    // The hover state is kept on the item, and paint here does not read it, so the item's whole
    // row is repainted.
    item.hovered = true;
    item.repaintItem();
}

void TreeItemComponent::mouseExit (const juce::MouseEvent&)
{
    traceHover ("mouse exit:");
    item.hovered = false;
    item.repaintItem();
}

void TreeItemComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.x < toggle->getWidth())
        return;
    // Deselects the other rows and sends no selection notification; the click is reported by the
    // direct call that follows.
    item.setSelected (true, true, juce::dontSendNotification);
    item.itemClicked (e);
}

void TreeItemComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    item.itemDoubleClicked (e);
}

void TreeItemComponent::buttonClicked (juce::Button*)
{
    item.setOpen (toggle->getToggleState());
}

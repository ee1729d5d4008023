#pragma once

#include "ui/ZnDualStateButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetTreeItem;

/** What a folder row shows and where it takes its clicks: the open/close
    toggle (visible when the folder has sub-folders), the folder icon and
    the name. A press on the toggle's column never selects; elsewhere it
    selects the row and tells the tree; a double click opens or closes it.
    Message thread only; the tree view owns it, the row outlives it. */
class TreeItemComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit TreeItemComponent (PresetTreeItem& item);
    ~TreeItemComponent() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    PresetTreeItem& item;
    std::unique_ptr<ZnDualStateButton> toggle;
    juce::Image folderIcon;

private:
    void traceHover (const char* what);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreeItemComponent)
};

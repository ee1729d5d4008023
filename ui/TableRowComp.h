#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZnTableListBoxV1;

/** One row of a ZnTableListBoxV1: zebra background with hover and selected
    colours, the model's custom cell components (owned, one slot per visible
    column), cells painted by the model elsewhere, selection on press or on
    release, row dragging, and "open" on double click. Made and reused by the
    table as it scrolls; the table owns it. Message thread only. */
class TableRowComp : public juce::Component, public juce::TooltipClient
{
public:
    static constexpr juce::uint32 hoverSelectedColour = 0xff66d0f4;
    static constexpr juce::uint32 hoverColour = 0xffd0f0fa;
    static constexpr juce::uint32 selectedColour = 0xffa2e2f6;
    static constexpr juce::uint32 oddRowColour = 0xfffafafa;
    static constexpr juce::uint32 evenRowColour = 0xffffffff;
    /** The property under which a cell component keeps its column id. */
    static constexpr const char* columnIdProperty = "_tableColumnId";

    explicit TableRowComp (ZnTableListBoxV1& owner);
    ~TableRowComp() override;

    /** Shows row newRow in the given selection state and refreshes the
        custom cell components through the model. */
    void update (int newRow, bool isNowSelected);

    /** The background colour of a row in a selection and hover state. */
    static juce::Colour backgroundColour (int row, bool selected, bool mouseOver) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    ZnTableListBoxV1& owner;
    juce::OwnedArray<juce::Component> columnComponents;   // null slots for model-painted columns
    int row = -1;
    bool isSelected = false;
    bool isDragging = false;
    bool selectRowOnMouseUp = false;

private:
    void resizeCustomComp (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableRowComp)
};

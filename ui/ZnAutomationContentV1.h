#pragma once

#include "ui/FXClickButton.h"
#include "ui/SingleAllocator.h"
#include "ui/WhiteComponent.h"
#include "ui/ZnTableListBoxV1.h"

#include <array>

class ZnParameterList;

/** The content of the MIDI controller assignment window: a 132-row table of
    controller slots (source text, bound parameter name) over the live
    controller map of a parameter list, and three buttons for one parameter
    P: assign (bind the selected row to P), learn (P waits for the next MIDI
    event) and clear; each first unbinds P's lowest slot and then closes the
    window. Holds the list and the id, never the control that opened it, so
    the control (or the editor holding it) may be destroyed while the window
    is open. The list must outlive the window. Message thread only; the map
    and the learn target are atomics shared with the audio thread. */
class ZnAutomationContentV1 : public WhiteComponent, public juce::Button::Listener, public ZnTableListBoxModel
{
public:
    static constexpr int numRows = 132;

    ZnAutomationContentV1 (juce::Component* dragTarget, ZnParameterList* list, int parameterId);
    ~ZnAutomationContentV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    int getNumRows() override { return numRows; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void onRowDoubleClicked (int) override {}

    /** The text shown in the table for column 1 or 2 of row; empty elsewhere. */
    juce::String cellText (int row, int columnId) const;

    /** Selects the highest row bound to the parameter and scrolls the row
        before it into view; selects nothing when none is. */
    void selectBoundRow();

    /** One text per controller slot. */
    static const std::array<const char*, numRows> controllerTexts_;

    juce::Image icon;
    SingleAllocator<ZnTableListBoxV1> table;
    SingleAllocator<FXClickButton> assignButton;
    SingleAllocator<FXClickButton> learnButton;
    SingleAllocator<FXClickButton> clearButton;
    ZnParameterList* paramList;
    int paramId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnAutomationContentV1)
};

#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnSimpleComboBox.h"

/** The effect views' combo box bound to a parameter; item id = value + 1 by
    the owners' convention (the owner adds the items and the first
    selection). Ctrl-press on a resettable parameter selects the default's
    item with notification; never opens the assignment window. update()
    ignores negative values, so an empty box never asks for -1. Message
    thread only. */
class FXComboBox : public ZnSimpleComboBox, public ZnAutomationControl
{
public:
    FXComboBox (juce::ComboBox::Listener* listener, const char* imageData, int imageSize,
                ZnParameterList* list, int index);
    ~FXComboBox() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void update() override;

protected:
    /** True (and the default's item selected) when e is a reset press. */
    bool resetToDefault (const juce::MouseEvent& e);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXComboBox)
};

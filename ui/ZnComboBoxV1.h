#pragma once

#include "ui/FXComboBox.h"

#include <vector>

/** The main page's combo box whose items are images (upper half closed,
    lower half while the list is open); item texts are transparent. Boxes
    named "Key", "PlayMode" or "LMode" open the controller assignment window
    on right/Alt-press of a host-visible parameter, and never stack it with
    the item list. Message thread only. */
class ZnComboBoxV1 : public FXComboBox
{
public:
    /** imageData and imageSize are not used. */
    ZnComboBoxV1 (juce::ComboBox::Listener* listener, const char* imageData, int imageSize,
                  ZnParameterList* list, int index);
    ~ZnComboBoxV1() override = default;

    /** Appends the image of the next item; one per item, in item order. */
    void addImage (juce::Image image);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::vector<juce::Image> itemImages;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnComboBoxV1)
};

#pragma once

#include "parameters/ZnAutomationControlV1.h"
#include "ui/ZnSimpleStateButton.h"

#include <utility>
#include <vector>

/** A small pop-up chooser: a row of item buttons, one per two-half strip;
    clicking an item makes it current (a change message when it differs)
    and hides the chooser. Owns its item buttons. Message thread only. */
class ZnImageIndexButton : public juce::Button, public juce::Button::Listener, public ZnAutomationControl
{
public:
    using Item = std::pair<const char*, int>;   // PNG data and size

    ZnImageIndexButton (juce::ChangeListener* changeListener, ZnParameterList* list, int parameterId,
                        const std::vector<Item>& items);
    ~ZnImageIndexButton() override = default;

    void setVisible (bool shouldBeVisible) override { juce::Component::setVisible (shouldBeVisible); }
    void resized() override;
    void paintButton (juce::Graphics&, bool, bool) override {}
    void update() override;
    void buttonClicked (juce::Button*) override;

    juce::OwnedArray<ZnSimpleStateButton> itemButtons;
    int itemCount = 0;
    std::vector<juce::Image> itemImages;
    int currentIndex = 0;

private:
    juce::Point<int> itemSize() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnImageIndexButton)
};

#pragma once

#include "ui/UiTestSupport.h"
#include "ui/ZnAutomationWindowV1.h"
#include "../parameters/ParameterListFixture.h"

#include <vector>

/** Records what a widget reports to its owner. */
struct WidgetRecorder : juce::Button::Listener, juce::Slider::Listener, juce::ComboBox::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    void sliderDragStarted (juce::Slider*) override { ++dragStarts; }
    void sliderDragEnded (juce::Slider*) override { ++dragEnds; }
    void comboBoxChanged (juce::ComboBox* c) override { selections.push_back (c->getSelectedId()); }

    int clicks = 0, dragStarts = 0, dragEnds = 0;
    std::vector<double> values;
    std::vector<int> selections;
};

namespace WidgetTest
{
inline const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
inline const juce::ModifierKeys ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
inline const juce::ModifierKeys alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
inline const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;

/** True when an assignment window is open; closes it. */
inline bool takeOpenedWindow()
{
    const bool open = ZnAutomationWindowV1::getOpenWindow() != nullptr;
    ZnAutomationWindowV1::closeFor (nullptr);
    return open;
}

inline juce::MouseEvent press (juce::Component& c, juce::ModifierKeys mods, float x = 5, float y = 5)
{
    return UiTest::mouseEvent (c, { x, y }, mods, { x, y });
}
/** Moves the real pointer to the screen's bottom-right corner, where no test puts a window. A
    window mapped under the pointer gets the X server's enter and motion events, without buttons,
    at whatever moment they arrive; in the middle of a synthesised drag they would end it. */
inline void parkPointer()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
}
} // namespace WidgetTest

#define SKIP_WITHOUT_DISPLAY() \
    if (! UiTest::hasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)"

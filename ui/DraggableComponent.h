#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that moves a target component (itself, or the window or
    panel that holds it) when dragged with the mouse. No bounds constrainer.
    Message thread only. */
class DraggableComponent : public juce::Component
{
public:
    /** target: the component moved by dragging; null means this component. */
    explicit DraggableComponent (juce::Component* target = nullptr);
    ~DraggableComponent() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    juce::Component* getDragTarget() const noexcept { return dragTarget; }

protected:
    juce::ComponentDragger dragger;
    juce::Component* dragTarget;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableComponent)
};

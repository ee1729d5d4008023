/*
 * Moves the target through one ComponentDragger: mouseDown records the grab point and mouseDrag
 * repositions from it, with both events converted to the target's coordinates.
 */
#include "ui/DraggableComponent.h"

DraggableComponent::DraggableComponent (juce::Component* target)
    : dragTarget (target != nullptr ? target : this)
{
}

void DraggableComponent::mouseDown (const juce::MouseEvent& e)
{
    if (dragTarget != nullptr)
        dragger.startDraggingComponent (dragTarget, e.getEventRelativeTo (dragTarget));
}

void DraggableComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget != nullptr)
        dragger.dragComponent (dragTarget, e.getEventRelativeTo (dragTarget), nullptr);
}

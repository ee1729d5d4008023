/*
 * One macro writes the five mouse handlers, and each calls the parent's handler of the same name
 * directly, with the event's position converted.
 */
#include "ui/ZnTransparentComponent.h"

ZnTransparentComponent::ZnTransparentComponent (int width, int height)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setBounds (0, 0, width, height);
}

// A handle with no parent has nobody to hand the event to: dropped.
#define ZN_FORWARD_TO_PARENT(handler)                                         \
    void ZnTransparentComponent::handler (const juce::MouseEvent& e)          \
    {                                                                         \
        if (auto* parent = getParentComponent())                              \
            parent->handler (e.getEventRelativeTo (parent));                  \
    }

// For a handle at (50, 20), a press at (3, 4) reaches the parent as (53, 24).
ZN_FORWARD_TO_PARENT (mouseMove)
ZN_FORWARD_TO_PARENT (mouseDown)
ZN_FORWARD_TO_PARENT (mouseDrag)
ZN_FORWARD_TO_PARENT (mouseUp)
ZN_FORWARD_TO_PARENT (mouseDoubleClick)

#undef ZN_FORWARD_TO_PARENT

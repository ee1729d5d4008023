/*
 * Passes a parameter change on to the range-bound views in two steps: triggerUpdate only flags the
 * matching controls, and checkUpdate later turns each raised flag into one update() call.
 */
#include "parameters/MultiParamControl.h"

#include "parameters/MultiParametersAutomationControl.h"

void MultiParamControl::triggerUpdate (void* sender, int index)
{
    items_.walk ([sender, index] (const auto& entry)
    {
        // Both ends count: a range of 10..14 matches 10 and 14 but not 15.
        if (entry.first <= index && index <= entry.last && entry.item != sender)
            entry.item->needsUpdate_.store (true, std::memory_order_release);
    });
}

void MultiParamControl::addControl (void* control)
{
    auto* c = static_cast<MultiParametersAutomationControl*> (control);
    if (c == nullptr)
        return;
    const bool added = items_.add (c, c->firstId_, c->lastId_);
    jassert (added);   // more range-bound views than maxControls
    juce::ignoreUnused (added);
}

void MultiParamControl::removeControl (void* control)
{
    items_.remove (static_cast<MultiParametersAutomationControl*> (control));
}

void MultiParamControl::checkUpdate()
{
    items_.visitOwned ([] (MultiParametersAutomationControl* c)
    {
        // The flag is cleared before update(), so a mark arriving meanwhile survives for the next
        // poll.
        if (c->needsUpdate_.exchange (false, std::memory_order_acq_rel))
            c->update();
    });
}

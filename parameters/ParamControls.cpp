#include "parameters/ParamControls.h"

#include "parameters/ZnAutomationControlV1.h"

std::unique_ptr<ParamControlsBase> ParamControls::create()
{
    return std::make_unique<ParamControls>();
}

void ParamControls::triggerUpdate (void* sender, int)
{
    items_.walk ([sender] (const auto& entry)
    {
        if (entry.item != sender)
            entry.item->needsUpdate_.store (true, std::memory_order_release);
    });
}

void ParamControls::addControl (void* control)
{
    auto* c = static_cast<ZnAutomationControl*> (control);
    if (c == nullptr || items_.contains (c))
        return;
    const bool added = items_.add (c);
    jassert (added);   // more controls on one parameter than maxControls
    juce::ignoreUnused (added);
}

void ParamControls::removeControl (void* control)
{
    items_.remove (static_cast<ZnAutomationControl*> (control));
}

void ParamControls::checkUpdate()
{
    // Message thread: registration cannot change under this walk. A mark that
    // arrives while update() runs is kept for the next poll.
    items_.visitOwned ([] (ZnAutomationControl* c)
    {
        if (c->needsUpdate_.exchange (false, std::memory_order_acq_rel))
            c->update();
    });
}

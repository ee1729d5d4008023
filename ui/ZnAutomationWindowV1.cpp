/*
 * Keeps the single open window in a static pointer, which the constructor sets and the destructor
 * clears. open() creates the window and hands its lifetime to the modal system, which deletes it
 * on dismissal; closeFor() deletes it earlier.
 */
#include "ui/ZnAutomationWindowV1.h"

ZnAutomationWindowV1* ZnAutomationWindowV1::openWindow_ = nullptr;

ZnAutomationWindowV1::ZnAutomationWindowV1 (ZnParameterList* list, int parameterId)
    : ZnWindowWhite ("CPC", true, true), content (this, list, parameterId)
{
    // The content is a member, so the window must not delete it; the second argument fits the
    // window to its size.
    setContentNonOwned (&content, true);
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    const auto user = area != nullptr ? area->userArea : juce::Rectangle<int> (0, 0, 4096, 4096);
    // The inner limits keep the maximum from falling below the minimum on a small screen.
    setResizeLimits (380, 400, juce::jmax (380, user.getWidth()), juce::jmax (400, user.getHeight()));
    openWindow_ = this;
}

ZnAutomationWindowV1::~ZnAutomationWindowV1()
{
    if (openWindow_ == this)
        openWindow_ = nullptr;
    // Detaches the content before it is destroyed as a member.
    clearContentComponent();
}

ZnAutomationWindowV1* ZnAutomationWindowV1::getOpenWindow()
{
    return openWindow_;
}

void ZnAutomationWindowV1::open (ZnParameterList* list, int parameterId)
{
    if (list == nullptr || openWindow_ != nullptr)
        return;
    auto* window = new ZnAutomationWindowV1 (list, parameterId);
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        window->setCentrePosition (main->userArea.getCentre());
    window->setAlwaysOnTop (true);
    window->setVisible (true);
    window->enterModalState (true, nullptr, true);
}

void ZnAutomationWindowV1::closeFor (ZnParameterList* list)
{
    if (openWindow_ != nullptr && (list == nullptr || openWindow_->content.paramList == list))
        delete openWindow_;
}

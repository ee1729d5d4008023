/*
 * Routes dialog requests to one current service and builds the white boxes on top of its
 * showMessageBox. The default service and the white look are atomics because any thread may
 * register them; the override is a plain pointer, kept to the message thread.
 */
#include "foundation/ZnDialogService.h"

#include "foundation/ZnSilentDialogService.h"

#include <atomic>

namespace
{
// Returns a reference so that ScopedOverride can both read and replace the pointer.
ZnDialogService*& overrideSlot()
{
    static ZnDialogService* installed = nullptr;
    return installed;
}

// Constant-initialised: valid before any static constructor runs.
std::atomic<ZnDialogService*> defaultService { nullptr };
std::atomic<ZnDialogService::WhiteLook> whiteLook { nullptr };

juce::Component* whiteLookComponent()
{
    // Loaded once, so the null test and the call use the same function even if setWhiteLook runs
    // in between.
    auto* look = whiteLook.load();
    return look != nullptr ? &look() : nullptr;
}
} // namespace

ZnDialogService& ZnDialogService::get()
{
    if (auto* s = overrideSlot())
        return *s;
    if (auto* s = defaultService.load())
        return *s;
    static ZnSilentDialogService silent;
    return silent;
}

void ZnDialogService::setDefault (ZnDialogService* service) noexcept
{
    defaultService.store (service);
}

void ZnDialogService::setWhiteLook (WhiteLook look) noexcept
{
    whiteLook.store (look);
}

ZnDialogService::ScopedOverride::ScopedOverride (ZnDialogService& replacement)
    : previous (overrideSlot())
{
    overrideSlot() = &replacement;
}

// Puts back the pointer saved at construction, so nested overrides must end in reverse order.
ZnDialogService::ScopedOverride::~ScopedOverride()
{
    overrideSlot() = previous;
}

void ZnDialogService::showWhiteMessage (const juce::String& title, const juce::String& message,
                                        ResultCallback onResult)
{
    // button2 stays empty, which makes numButtons() give 1.
    MessageBox box;
    box.iconType = juce::MessageBoxIconType::InfoIcon;
    box.title = title;
    box.message = message;
    box.associatedComponent = whiteLookComponent();
    showMessageBox (box, std::move (onResult));
}

void ZnDialogService::askWhiteOkCancel (const juce::String& title, const juce::String& message,
                                        ResultCallback onResult)
{
    MessageBox box;
    box.iconType = juce::MessageBoxIconType::QuestionIcon;
    box.title = title;
    box.message = message;
    box.button1 = "OK";
    box.button2 = "Cancel";
    box.associatedComponent = whiteLookComponent();
    showMessageBox (box, std::move (onResult));
}

/*
 * Holds the two registered calls in atomics, so opening or closing while another thread installs
 * reads a whole pointer, old or new.
 */
#include "parameters/ZnAutomationWindowHook.h"

#include <atomic>

namespace
{
// Constant-initialised: valid before any static constructor runs.
std::atomic<ZnAutomationWindowHook::OpenCall> openCall { nullptr };
std::atomic<ZnAutomationWindowHook::CloseForCall> closeForCall { nullptr };
} // namespace

void ZnAutomationWindowHook::install (OpenCall open, CloseForCall closeFor) noexcept
{
    openCall.store (open);
    closeForCall.store (closeFor);
}

void ZnAutomationWindowHook::open (ZnParameterList* list, int parameterId)
{
    // One load serves both the test and the call, so a null installed in between is never called.
    if (auto* call = openCall.load())
        call (list, parameterId);
}

void ZnAutomationWindowHook::closeFor (ZnParameterList* list)
{
    if (auto* call = closeForCall.load())
        call (list);
}

/*
 * Hands its list to the hook on destruction, skipping null because closeFor would take that as any
 * window.
 */
#include "parameters/ZnAutomationWindowGuard.h"

#include "parameters/ZnAutomationWindowHook.h"

ZnAutomationWindowGuard::~ZnAutomationWindowGuard()
{
    if (list_ != nullptr)
        ZnAutomationWindowHook::closeFor (list_);
}

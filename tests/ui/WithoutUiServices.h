#pragma once

#include "foundation/ZnDialogService.h"
#include "parameters/ZnAutomationWindowHook.h"
#include "ui/ZnUiServices.h"

/** For its lifetime, the process as if the UI had registered nothing (a
    plug-in without editor): no default dialog service, no white look, no
    assignment window. The test runner's registrations come back after. */
struct WithoutUiServices
{
    WithoutUiServices()
    {
        ZnDialogService::setDefault (nullptr);
        ZnDialogService::setWhiteLook (nullptr);
        ZnAutomationWindowHook::install (nullptr, nullptr);
    }
    ~WithoutUiServices() { ZnUiServices::install(); }

    WithoutUiServices (const WithoutUiServices&) = delete;
    WithoutUiServices& operator= (const WithoutUiServices&) = delete;
};

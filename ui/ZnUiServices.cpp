/*
 * Registers the UI's services by address or function; the dialog service is a local static because
 * its address must stay valid after install returns.
 */
#include "ui/ZnUiServices.h"

#include "parameters/ZnAutomationWindowHook.h"
#include "ui/ZnAlertWindowComponentWhite.h"
#include "ui/ZnAutomationWindowV1.h"
#include "ui/ZnJuceDialogService.h"

void ZnUiServices::install()
{
    static ZnJuceDialogService framework;
    ZnDialogService::setDefault (&framework);
    ZnDialogService::setWhiteLook ([]() -> juce::Component& { return ZnAlertWindowComponentWhite::getDefault(); });
    ZnAutomationWindowHook::install (&ZnAutomationWindowV1::open, &ZnAutomationWindowV1::closeFor);
}

#include "parameters/ZnAutomationWindowGuard.h"

#include "ui/ZnAutomationWindowV1.h"

ZnAutomationWindowGuard::~ZnAutomationWindowGuard()
{
    if (list_ != nullptr)
        ZnAutomationWindowV1::closeFor (list_);
}

#include "foundation/ZnDialogService.h"

#include "ui/ZnAlertWindowComponentWhite.h"
#include "ui/ZnJuceDialogService.h"

namespace
{
ZnDialogService*& overrideSlot()
{
    static ZnDialogService* installed = nullptr;
    return installed;
}
} // namespace

ZnDialogService& ZnDialogService::get()
{
    if (auto* s = overrideSlot())
        return *s;
    static ZnJuceDialogService framework;
    return framework;
}

ZnDialogService::ScopedOverride::ScopedOverride (ZnDialogService& replacement)
    : previous (overrideSlot())
{
    overrideSlot() = &replacement;
}

ZnDialogService::ScopedOverride::~ScopedOverride()
{
    overrideSlot() = previous;
}

void ZnDialogService::showWhiteMessage (const juce::String& title, const juce::String& message,
                                        ResultCallback onResult)
{
    MessageBox box;
    box.iconType = juce::MessageBoxIconType::InfoIcon;
    box.title = title;
    box.message = message;
    box.associatedComponent = &ZnAlertWindowComponentWhite::getDefault();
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
    box.associatedComponent = &ZnAlertWindowComponentWhite::getDefault();
    showMessageBox (box, std::move (onResult));
}

#pragma once

/** Registers with the layers below what they reach of the UI: the
    framework dialog service (ZnJuceDialogService) as ZnDialogService's
    default, the white look of its white boxes (ZnAlertWindowComponentWhite),
    and the MIDI controller assignment window (ZnAutomationWindowV1) behind
    ZnAutomationWindowHook.

    Called explicitly, never from a static initialiser (the linker may drop
    those from a static library): by the plug-in's entry point before it
    builds a processor, so before any editor or dialog can exist, and by the
    test runner's main. Calling it again stores the same things. Any thread;
    nothing it registers is used before the message thread runs. */
class ZnUiServices
{
public:
    static void install();

    ZnUiServices() = delete;
};

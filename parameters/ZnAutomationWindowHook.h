#pragma once

class ZnParameterList;

/** How parameter controls reach the MIDI controller assignment window, which
    lives in the UI layer above: the UI registers its two calls with
    install() (ZnUiServices::install), and popUpAutomationWindow and the
    window guard call through here. Until something registers, open and
    closeFor do nothing, as in a plug-in that has no editor.

    install may run on any thread and again at any time (it stores the same
    calls); open and closeFor run on the message thread. */
class ZnAutomationWindowHook
{
public:
    /** Opens the window for parameter parameterId of list (see
        ZnAutomationControl::popUpAutomationWindow). */
    using OpenCall = void (*) (ZnParameterList* list, int parameterId);
    /** Deletes the open window when it edits list (any window when list is
        null). */
    using CloseForCall = void (*) (ZnParameterList* list);

    /** Registers the UI's calls; null for either removes that call. */
    static void install (OpenCall open, CloseForCall closeFor) noexcept;

    static void open (ZnParameterList* list, int parameterId);
    static void closeFor (ZnParameterList* list);

    ZnAutomationWindowHook() = delete;
};

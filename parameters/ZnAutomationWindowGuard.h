#pragma once

class ZnParameterList;

/** Closes the MIDI controller assignment window of one parameter list when
    the guard goes, so that the window never outlives the list it edits.

    The list's owner (the processor) holds one as a member declared after
    the list: members are destroyed in reverse order, so the window is
    deleted while the list still exists, also when it is waiting for its
    deferred deletion after a button closed it. Message thread only (the
    owner is destroyed there). It closes through ZnAutomationWindowHook:
    where the UI registered no window, there is none to close. */
class ZnAutomationWindowGuard
{
public:
    explicit ZnAutomationWindowGuard (ZnParameterList* list) noexcept : list_ (list) {}
    ~ZnAutomationWindowGuard();

    ZnAutomationWindowGuard (const ZnAutomationWindowGuard&) = delete;
    ZnAutomationWindowGuard& operator= (const ZnAutomationWindowGuard&) = delete;

private:
    ZnParameterList* list_;
};

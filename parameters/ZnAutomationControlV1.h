#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

class ZnParameterList;
class ZnParam;

/** The base of every on-screen control that shows a parameter.

    A change of the parameter only marks the control (needsUpdate_, from any
    thread); the plug-in controller's poll on the message thread then calls
    update(), which reads the value through the list and shows it. Controls
    are built and destroyed on the message thread and always live shorter
    than their parameter list. */
class ZnAutomationControl : public juce::ChangeBroadcaster
{
public:
    /** An unbound control: in no registry, never marked. */
    ZnAutomationControl();

    /** Binds the control to parameter id of list and registers it with the
        parameter's controls; listener, when given, becomes a change listener.
        Without a list nothing is bound, registered or added. id must be a
        valid parameter id. Message thread. */
    ZnAutomationControl (ZnParameterList* list, int id, juce::ChangeListener* listener);

    /** Unregisters the control; after it returns no mark reaches it. */
    ~ZnAutomationControl() override;

    /** Reads the value (or each value of a range) through the list's
        getParameter and shows it without sending a parameter change or a
        widget notification; registers and removes no control.
        Message thread, called by the poll only. */
    virtual void update() = 0;

    /** Opens the MIDI controller assignment window for this control's
        parameter (asynchronously modal, always on top, deleted when
        dismissed) and returns at once. The window keeps the list and the id,
        never this control, so the control may die while it is open. Does
        nothing without a list, while an assignment window is already open,
        or when the UI has registered no window (ZnAutomationWindowHook).
        Message thread. */
    void popUpAutomationWindow();

    std::atomic<bool> needsUpdate_ { false };
    int paramId_ = -1;
    ZnParameterList* paramList_ = nullptr;
    ZnParam* param_ = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (ZnAutomationControl)
};

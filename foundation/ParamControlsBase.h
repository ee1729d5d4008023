#pragma once

/** A registry of on-screen controls that are refreshed by polling.

    Marks (triggerUpdate) may come from any thread, the audio thread included:
    they only set flags, take no lock and allocate nothing. Registration,
    removal and the poll (checkUpdate) run on the message thread. The
    registry never owns its controls. */
class ParamControlsBase
{
public:
    virtual ~ParamControlsBase() = default;

    /** Marks the registered controls concerned by index, except sender. */
    virtual void triggerUpdate (void* sender, int index) = 0;
    virtual void addControl (void* control) = 0;
    virtual void removeControl (void* control) = 0;
    /** Calls update() on every marked control and clears the marks. */
    virtual void checkUpdate() = 0;
    virtual int size() = 0;
};

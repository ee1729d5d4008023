#pragma once

#include "ui/ZnAutomationContentV1.h"
#include "ui/ZnWindowWhite.h"

/** The modal MIDI controller assignment window "CPC" for one parameter.
    Deletes itself when its modal state ends. At most one exists at a time.
    Message thread only. */
class ZnAutomationWindowV1 : public ZnWindowWhite
{
public:
    ZnAutomationWindowV1 (ZnParameterList* list, int parameterId);
    ~ZnAutomationWindowV1() override;

    /** Builds, centres and shows the window for parameter id of list, always
        on top and asynchronously modal, and returns at once. Does nothing
        when list is null or a window is already open. */
    static void open (ZnParameterList* list, int parameterId);

    /** The open window, or null. */
    static ZnAutomationWindowV1* getOpenWindow();

    /** Deletes the open window when it edits list's map (or any window when
        list is null): for the list's owner before the list goes away. */
    static void closeFor (ZnParameterList* list);

    ZnAutomationContentV1 content;

private:
    static ZnAutomationWindowV1* openWindow_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnAutomationWindowV1)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible component carrying the white look. Passed as the associated
    component of a framework message box, it makes the white look build the
    box as a ZnAlertWindow. Never shown; message thread only. */
class ZnAlertWindowComponentWhite : public juce::Component
{
public:
    ZnAlertWindowComponentWhite();
    ~ZnAlertWindowComponentWhite() override;

    /** The process-wide instance, built on first use (thread-safe). */
    static ZnAlertWindowComponentWhite& getDefault();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnAlertWindowComponentWhite)
};

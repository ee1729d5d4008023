#pragma once

#include <gtest/gtest.h>

/** Keeps every loaded Mesa DRI driver (a module whose name holds "_dri.so")
    in memory until the process ends, checked after each test.

    The driver is unloaded when the framework closes its X display at
    shutdown, before LeakSanitizer looks at the heap. What the driver's
    globals held would then be reported as leaked, and every leak inside it
    would show frames of an unloaded module that no suppression can name.
    Kept loaded, its globals are still reachable and a leak inside it shows
    the module's name. Installed by the AddressSanitizer runner only. */
struct GLDriverPin : testing::EmptyTestEventListener
{
    void OnTestEnd (const testing::TestInfo&) override { pinLoadedDrivers(); }

    /** Reopens each loaded driver with RTLD_NODELETE (and RTLD_NOLOAD, so
        nothing new is loaded). */
    static void pinLoadedDrivers();
};

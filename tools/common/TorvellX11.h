#pragma once

/** Makes a console program or a test runner that touches JUCE's GUI safe
    under a bare X server: enables Xlib threads and installs an error handler
    that ignores harmless errors (JUCE does both only inside an application).
    Call first thing in main(). Does nothing without a DISPLAY. */
void torvellInitX11();

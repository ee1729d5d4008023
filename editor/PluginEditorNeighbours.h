#pragma once

// The main page and the fretboard view as the editor sees them. Until their
// own headers are in the tree, small place holders stand for them.
#include <juce_gui_basics/juce_gui_basics.h>

#if __has_include("editor/XRDMainPanel.h")
 #include "editor/XRDMainPanel.h"
#else
class XRDMainPanel : public juce::Component
{
public:
    XRDMainPanel() { setSize (1250, 290); }
    void checkKeyboardState() { ++keyboardChecks; }
    int keyboardChecks = 0;
};
#endif

#if __has_include("editor/XRDFretBoard.h")
 #include "editor/XRDFretBoard.h"
#else
class XRDFretBoard : public juce::Component
{
public:
    XRDFretBoard() { setInterceptsMouseClicks (false, false); }
};
#endif

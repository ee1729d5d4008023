// Test runner: every test works in a temporary data root of its own process.
#include "TestSupport.h"
#include "tools/common/TorvellX11.h"
#ifndef TORVELL_TESTS_BELOW_UI
 #include "ui/ZnUiServices.h"
#endif
#ifdef TORVELL_PIN_GL_DRIVERS
 #include "GLDriverPin.h"
#endif

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    torvellInitX11();
    testing::InitGoogleTest (&argc, argv);
#ifdef TORVELL_PIN_GL_DRIVERS
    testing::UnitTest::GetInstance()->listeners().Append (new GLDriverPin);
#endif
    // The process-wide data root must be in place before the application
    // info is first made.
    TestDataRoot::processRoot();
    juce::ScopedJuceInitialiser_GUI juce;
    // As the plug-in's entry point does: the framework dialogs, the white
    // look and the assignment window for the layers below the UI. A runner
    // built without the UI layer (the ThreadSanitizer one) has none.
#ifndef TORVELL_TESTS_BELOW_UI
    ZnUiServices::install();
#endif
    return RUN_ALL_TESTS();
}

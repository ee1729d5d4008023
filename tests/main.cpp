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
#include <cstdlib>
#include <iostream>
#include <juce_events/juce_events.h>

namespace
{
/** The reasons a test may skip in CI, each named in the README: what the
    runner was built without, and the shared test files that live beside
    the checkout, not in it. Any other skip under CI=true is a failure: a
    skip must never hide a regression there. */
bool skipAllowedInCi (const juce::String& message)
{
    for (const char* reason : { "the real-time detector is compiled out in this runner",
                                "the detector is compiled out in this runner",
                                "a sanitizer build takes every block from the general heap",
                                "no Guitar Pro fixtures at", "no tab at", "no second file system" })
        if (message.contains (reason))
            return true;
    return false;
}

/** Under CI=true: the skipped tests whose reason is not allowed there,
    printed one a line. */
int skipsNotAllowedInCi()
{
    const char* ci = std::getenv ("CI");
    if (ci == nullptr || juce::String (ci) != "true")
        return 0;
    int count = 0;
    const auto& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s)
    {
        const auto& suite = *unit.GetTestSuite (s);
        for (int t = 0; t < suite.total_test_count(); ++t)
        {
            const auto& info = *suite.GetTestInfo (t);
            if (! info.should_run() || ! info.result()->Skipped())
                continue;
            juce::String why;
            for (int i = 0; i < info.result()->total_part_count(); ++i)
                if (info.result()->GetTestPartResult (i).skipped())
                    why = info.result()->GetTestPartResult (i).message();
            if (skipAllowedInCi (why))
                continue;
            std::cerr << "skipped under CI=true: " << suite.name() << "." << info.name() << ": " << why << std::endl;
            ++count;
        }
    }
    return count;
}
} // namespace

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
    const int result = RUN_ALL_TESTS();
    return skipsNotAllowedInCi() > 0 ? 1 : result;
}

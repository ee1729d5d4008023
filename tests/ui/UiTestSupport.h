#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Helpers for headless user-interface tests: display check, message
    pumping, rendering components to images, golden-image comparison,
    simulated mouse and key events. Message thread (the test thread). */
namespace UiTest
{
/** True when an X display is available (DISPLAY set). Tests that show
    windows skip without one. */
bool hasDisplay();

/** Dispatches pending messages for about ms milliseconds. */
void pumpMessages (int ms = 50);
/** Dispatches messages until done() or the timeout; returns done(). */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000);

/** How long a test waits for an OpenGL context to come up and draw on
    Mesa's software renderer: its first shaders compile on the CPU, which a
    machine busy with other work (a parallel test run) can stretch to many
    seconds. The wait ends as soon as the frames are there. */
inline constexpr int glStartTimeoutMs = 30000;

/** The component drawn into an ARGB image at scale 1, children included. */
juce::Image render (juce::Component& c);

/** Compares an image with tests/ui/golden/NAME.png. Pixels differ when any
    channel differs by more than channelTolerance; the images match when at
    most maxDifferentFraction of the pixels differ and the sizes agree. On a
    mismatch the actual image and a diff image (differing pixels red) are
    written to ui-diffs/ in the working folder and the message says where.
    With TORVELL_UPDATE_GOLDEN=1 the golden file is (re)written instead. */
::testing::AssertionResult matchesGolden (const juce::Image& actual, const juce::String& name,
                                          int channelTolerance = 24, double maxDifferentFraction = 0.004);

/** A mouse event on c at the local position. */
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos,
                             juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                             juce::Point<float> downPos = {});

/** Counts the pixels of img (in a rectangle) whose colour is close to c. */
int countPixelsNear (const juce::Image& img, juce::Rectangle<int> area, juce::Colour c, int tolerance = 40);
/** For its lifetime no translation is in force: texts read as their keys,
    whatever mappings an earlier test in the same process loaded. The
    mappings in force come back when it ends. */
struct NoTranslations
{
    NoTranslations()
    {
        if (auto* current = juce::LocalisedStrings::getCurrentMappings())
            saved = std::make_unique<juce::LocalisedStrings> (*current);
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }
    ~NoTranslations() { juce::LocalisedStrings::setCurrentMappings (saved.release()); }
    std::unique_ptr<juce::LocalisedStrings> saved;
};

/** The given translations for its lifetime; the mappings in force before
    (a processor of an earlier test loads them for the process) come back. */
struct ScopedTranslations
{
    explicit ScopedTranslations (const juce::String& text)
    {
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, false));
    }
    NoTranslations previous;
};
} // namespace UiTest

/*
 * Lets tests drive JUCE components from the test thread, which has to dispatch messages itself:
 * posted callbacks, timers and repaints wait until a test calls one of the pump functions. A
 * component is drawn into an ARGB image, which is then either compared with a stored PNG or
 * searched for pixels of a given colour. Reference images live in the source tree, while the
 * evidence of a mismatch goes to the working folder. Mouse events are built as plain values that a
 * test passes to a component's handlers, so no window system takes part in them.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

namespace juce
{
// The framework's per-message dispatch on Linux (used by its own loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace UiTest
{
bool hasDisplay()
{
    // Only the variable is read and no connection is tried. An empty DISPLAY counts as none.
    const char* d = std::getenv ("DISPLAY");
    return d != nullptr && *d != 0;
}

void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    // The call returns false at once when nothing is pending, so the 1 ms sleep keeps an idle wait
    // from spinning. The loop runs for the full time even when the queue is empty.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the first dispatch, so one that already holds returns without
    // running any message.
    while (! done())
    {
        // At the deadline done() is asked once more, so it may run many times and should have no
        // side effects. A timeout of 0 dispatches nothing.
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

juce::Image render (juce::Component& c)
{
    // An opaque component yields an image without an alpha channel; converting gives callers one
    // format to compare.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
}

namespace
{
juce::File goldenFolder()
{
    return juce::File (TORVELL_SOURCE_DIR).getChildFile ("tests/ui/golden");
}

bool savePng (const juce::Image& img, const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so without the delete the new PNG would land
    // behind the old bytes.
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (img, out);
}
} // namespace

::testing::AssertionResult matchesGolden (const juce::Image& actualIn, const juce::String& name,
                                          int channelTolerance, double maxDifferentFraction)
{
    const auto actual = actualIn.convertedToFormat (juce::Image::ARGB);
    const auto goldenFile = goldenFolder().getChildFile (name + ".png");
    const auto update = juce::SystemStats::getEnvironmentVariable ("TORVELL_UPDATE_GOLDEN", {}) == "1";
    // Nothing is compared in this mode: the test passes with whatever was drawn, provided the file
    // could be written.
    if (update)
    {
        if (! savePng (actual, goldenFile))
            return ::testing::AssertionFailure() << "cannot write " << goldenFile.getFullPathName();
        return ::testing::AssertionSuccess();
    }

    const auto diffDir = juce::File::getCurrentWorkingDirectory().getChildFile ("ui-diffs");
    const auto golden = juce::ImageFileFormat::loadFrom (goldenFile);
    // A missing file and one that cannot be decoded both end here.
    if (! golden.isValid())
    {
        savePng (actual, diffDir.getChildFile (name + "-actual.png"));
        return ::testing::AssertionFailure() << "no golden image " << goldenFile.getFullPathName()
                                             << " (candidate in " << diffDir.getFullPathName()
                                             << "; TORVELL_UPDATE_GOLDEN=1 accepts)";
    }
    // Sizes must agree before the loop below, which reads both images at the same coordinates.
    if (golden.getBounds() != actual.getBounds())
    {
        savePng (actual, diffDir.getChildFile (name + "-actual.png"));
        return ::testing::AssertionFailure() << name << ": size " << actual.getWidth() << "x" << actual.getHeight()
                                             << " differs from golden " << golden.getWidth() << "x" << golden.getHeight();
    }

    const auto g = golden.convertedToFormat (juce::Image::ARGB);
    juce::Image diff (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
    int different = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const auto b = g.getPixelAt (x, y);
            // The worst channel decides: differences of 10, 30, 5 and 0 give 30, which exceeds a
            // tolerance of 24.
            const int d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
            if (d > channelTolerance)
            {
                ++different;
                diff.setPixelAt (x, y, juce::Colours::red);
            }
            else
            {
                // Matching pixels show the golden image faded, so the red ones can be located.
                diff.setPixelAt (x, y, b.withMultipliedAlpha (0.25f));
            }
        }
    // An empty image divides by 1 and gives 0 instead of dividing by zero.
    const double fraction = (double) different / (double) juce::jmax (1, actual.getWidth() * actual.getHeight());
    // For 420 x 140 = 58800 pixels and a limit of 0.004, 235 differing pixels pass and 236 fail.
    if (fraction > maxDifferentFraction)
    {
        savePng (actual, diffDir.getChildFile (name + "-actual.png"));
        savePng (diff, diffDir.getChildFile (name + "-diff.png"));
        return ::testing::AssertionFailure() << name << ": " << different << " pixels differ ("
                                             << fraction * 100.0 << "%); see " << diffDir.getFullPathName();
    }
    return ::testing::AssertionSuccess();
}

juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                             juce::Point<float> downPos)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // Press and event share one time, with one click and no drag flagged. Drag offsets are
    // measured from downPos, so a handler that uses them needs it set: pos (5, 20) with downPos
    // (5, 5) is a move of 15 down.
    return juce::MouseEvent (source, pos, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downPos, now, 1, false);
}

int countPixelsNear (const juce::Image& img, juce::Rectangle<int> area, juce::Colour c, int tolerance)
{
    int n = 0;
    // Clipping keeps the reads inside the image; an area wholly outside counts 0.
    area = area.getIntersection (img.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = img.getPixelAt (x, y);
            // Mostly transparent pixels are left out whatever their colour, and the alpha of c is
            // ignored.
            if (p.getAlpha() > 128 && std::abs (p.getRed() - c.getRed()) <= tolerance
                && std::abs (p.getGreen() - c.getGreen()) <= tolerance && std::abs (p.getBlue() - c.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}
} // namespace UiTest

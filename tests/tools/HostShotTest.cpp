// How torvell-host's editor pictures judge two grabs of the plug-in's
// windows, on small grabs made here: no display, no race with a repaint.
#include "HostShot.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** The meters of the grabs below, in the editor window's own pixels. */
constexpr HostStepArea shotMeters { 20, 5, 6, 10 };
constexpr int shotWindowWidth = 40, shotWindowHeight = 30;

/** A grab, every pixel grey: the editor's window (40 x 30) with its left
    offScreen pixels off the screen's left edge (at x 100 when none are),
    and the settings window beside it. */
std::vector<HostShot> greyGrab (int offScreen)
{
    auto shot = [] (const char* title, juce::Point<int> origin, int width, int height)
    {
        const auto shown = juce::Rectangle<int> (origin.x, origin.y, width, height).withLeft (std::max (0, origin.x));
        juce::Image image (juce::Image::RGB, shown.getWidth(), shown.getHeight(), false);
        image.clear (image.getBounds(), juce::Colours::grey);
        return HostShot { title, shown, image, {}, origin };
    };
    const auto x = offScreen > 0 ? -offScreen : 100;
    return { shot ("editor", { x, 50 }, shotWindowWidth, shotWindowHeight), shot ("Settings", { 200, 50 }, 20, 20) };
}

/** Lights the pixel at (x, y) of a window, given in the window's own pixels. */
std::function<void (std::vector<HostShot>&)> lightShotPixel (size_t window, int x, int y)
{
    return [=] (std::vector<HostShot>& grab)
    {
        auto& shot = grab[window];
        const auto inImage = juce::Point<int> (x, y) + shot.origin - shot.bounds.getPosition();
        shot.image.setPixelAt (inImage.x, inImage.y, juce::Colours::white);
    };
}
} // namespace

// A step with meters counts a grab as showing them moved only where the
// meters are: another part of the page, or another window, repainting
// between two grabs while the meters still show what they showed says
// nothing of the meters. A window partly off the screen is grabbed as far
// as the screen shows it, so its meters sit elsewhere in the image; a
// window that moved between the grabs cannot be compared pixel for pixel.
TEST (HostShot, OnlyTheMetersOwnAreaMovesTheMeters)
{
    constexpr size_t editor = 0, settings = 1;
    const struct
    {
        const char* what;
        int offScreen;
        std::function<void (std::vector<HostShot>&)> change;
        bool moved;
    } cases[] = {
        { "nothing changed", 0, [] (std::vector<HostShot>&) {}, false },
        { "the page beside the meters changed", 0, lightShotPixel (editor, 2, 2), false },
        { "the pixel right of the meters changed", 0, lightShotPixel (editor, 26, 5), false },
        { "the pixel below the meters changed", 0, lightShotPixel (editor, 20, 15), false },
        { "another window changed", 0, lightShotPixel (settings, 10, 5), false },
        { "the window moved, nothing repainted",
          0,
          [] (std::vector<HostShot>& grab)
          {
              grab[editor].origin += juce::Point<int> (1, 0);
              grab[editor].bounds += juce::Point<int> (1, 0);
          },
          false },
        { "the meters' top-left pixel changed", 0, lightShotPixel (editor, 20, 5), true },
        { "the meters' bottom-right pixel changed", 0, lightShotPixel (editor, 25, 14), true },
        { "the meters of a window partly off the screen changed", 10, lightShotPixel (editor, 20, 5), true },
        { "beside the meters of a window partly off the screen", 10, lightShotPixel (editor, 30, 5), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = greyGrab (c.offScreen);
        auto after = greyGrab (c.offScreen);
        c.change (after);
        EXPECT_EQ (HostShot::areaDiffers (before, after, "", shotMeters), c.moved);
    }
}

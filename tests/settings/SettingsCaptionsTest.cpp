// The settings pages' captions, in English, end before the controls beside
// them and inside their frames, and the controls of a column stay in line.
#include "settings/SettingsWindowFixture.h"

#include "ui/ScopedEnglishTranslation.h"
#include "ui/UiTestSupport.h"

#include <vector>

using namespace settings_test;

namespace
{
/** A pixel as it shows on the window's white. */
juce::Colour onWhite (const juce::Image& image, int x, int y) { return juce::Colours::white.overlaidWith (image.getPixelAt (x, y)); }

bool isInk (juce::Colour c) { return c.getBrightness() < 0.6f; }

/** The rightmost ink column of image within rows and left of column limit; -1 when none. */
int inkRight (const juce::Image& image, juce::Range<int> rows, int limit)
{
    int right = -1;
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
        for (int x = 0; x < std::min (limit, image.getWidth()); ++x)
            if (isInk (onWhite (image, x, y)))
                right = std::max (right, x);
    return right;
}
} // namespace

// Each control hidden in turn, its caption alone shows in its rows: the
// caption's ink ends at least two pixels left of the control.
TEST_F (SettingsWindowTest, CaptionsEndBeforeTheirControls)
{
    const UiTest::ScopedEnglishTranslation english;
    openWindow();
    auto& w = *window();
    struct Case { const char* caption; juce::Component& page; juce::Component& control; };
    const Case cases[] = {
        { "Pitch Bend Range", w.systemPage, w.systemPage.bendRangeSlider },
        { "Velocity Sensitivity", w.midiPage, w.midiPage.velocitySlider },
        { "Metronome Sound", w.riffboxPage, w.riffboxPage.metronomeBox },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        const auto bounds = c.control.getBounds();
        c.control.setVisible (false);
        const auto image = UiTest::render (c.page);
        c.control.setVisible (true);
        const int right = inkRight (image, { bounds.getY(), bounds.getBottom() }, bounds.getRight());
        ASSERT_GE (right, 0) << "no caption drawn";
        EXPECT_LT (right, bounds.getX() - 2) << "the caption runs under the control at x " << bounds.getX();
    }
}

// The controls of one column of a page share its left and right edges: a
// long caption beside one of them fits its room instead of pushing its
// control out of line.
TEST_F (SettingsWindowTest, TheControlsOfAColumnLineUp)
{
    const UiTest::ScopedEnglishTranslation english;
    openWindow();
    auto& w = *window();
    auto& sys = w.systemPage;
    auto& riff = w.riffboxPage;
    struct Case { const char* column; std::vector<const juce::Component*> controls; };
    const Case cases[] = {
        { "System sliders", { &sys.masterTuneSlider, &sys.maxVoicesSlider, &sys.bendRangeSlider } },
        { "System values", { &sys.masterTuneValue, &sys.maxVoicesValue, &sys.bendRangeValue } },
        { "Riffbox boxes", { &riff.noteDisplayBox, &riff.metronomeBox } },
        { "Riffbox sliders", { &riff.metronomeVelocitySlider, &riff.swingSlider, &riff.velocityHumaniseSlider } },
        { "Riffbox values", { &riff.metronomeVelocityValue, &riff.swingValue, &riff.velocityHumaniseValue } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.column);
        const auto first = c.controls.front()->getBounds();
        for (const auto* control : c.controls)
        {
            EXPECT_EQ (control->getX(), first.getX()) << control->getName();
            EXPECT_EQ (control->getRight(), first.getRight()) << control->getName();
        }
    }
}

// The About page's copyright line ends inside the right edge of the frames
// above it.
TEST_F (SettingsWindowTest, TheCopyrightLineEndsInsideTheFramesRightEdge)
{
    const UiTest::ScopedEnglishTranslation english;
    openWindow();
    auto& page = window()->aboutPage;
    const auto image = UiTest::render (page);
    // The frames' right edge: the rightmost drawn column halfway down the first frame.
    int frameRight = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (onWhite (image, x, 50).getBrightness() < 0.95f)
            frameRight = x;
    ASSERT_GT (frameRight, 0);
    const int copyright = inkRight (image, { 411, 427 }, image.getWidth());
    ASSERT_GT (copyright, 0) << "no copyright line drawn";
    EXPECT_LT (copyright, frameRight);
}

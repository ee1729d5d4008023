// Effect meter rows, pass-through handles, rating stars, the vibrating
// string and the spinner's timer.
#include "WidgetTestSupport.h"

#include "resources/BinaryDataCommon.h"
#include "ui/FXMeter.h"
#include "ui/ZnSpinner.h"
#include "ui/ZnStarsV1.h"
#include "ui/ZnString.h"
#include "ui/ZnTransparentComponent.h"

using namespace WidgetTest;

TEST (FXMeter, RowsFromLevels)
{
    // 201 rows make 200 equal steps between the two ends of the scale, plus the bottom row itself.
    juce::Image bar (juce::Image::ARGB, 12, 201, true);
    bar.clear (bar.getBounds(), juce::Colours::orange);
    FXMeter meter (bar, -60.0f);
    struct Case { float db; int hidden; };
    // The hidden rows grow with the distance below 0 dB: -30 is half of -60 and hides 100 of 200.
    // Just above the floor one row is left, at the floor or below all 201 are hidden, and levels
    // above 0 hide none.
    for (const auto c : { Case { -59.99f, 200 }, Case { -60.0f, 201 }, Case { -80.0f, 201 }, Case { 0.0f, 0 },
                          Case { 6.0f, 0 }, Case { -30.0f, 100 } })
        EXPECT_EQ (meter.hiddenRows (c.db), c.hidden) << c.db;

    // Two bars of 12 side by side, level1 at the left and level2 at the right.
    meter.setSize (24, 201);
    meter.level1 = -59.99f;   // one row
    meter.level2 = 6.0f;      // full
    juce::Image out (juce::Image::ARGB, 24, 201, true);
    {
        juce::Graphics g (out);
        meter.paint (g);
    }
    // One visible row of a bar 12 wide is 12 pixels.
    EXPECT_EQ (UiTest::countPixelsNear (out, { 0, 0, 12, 201 }, juce::Colours::orange, 2), 12);
    EXPECT_EQ (UiTest::countPixelsNear (out, { 12, 0, 12, 201 }, juce::Colours::orange, 2), 12 * 201);

    // The same 0 dB that showed a full bar above now shows none, because the bar is measured from
    // the other end.
    meter.bottomUp = false;   // gain reduction: 0 dB shows nothing
    meter.level1 = meter.level2 = 0.0f;
    juce::Image none (juce::Image::ARGB, 24, 201, true);
    {
        juce::Graphics g (none);
        meter.paint (g);
    }
    EXPECT_EQ (UiTest::countPixelsNear (none, none.getBounds(), juce::Colours::orange, 2), 0);
}

TEST (ZnTransparentComponent, HandsEventsToTheParentInItsCoordinates)
{
    struct Graph : juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override { at = e.position; ++downs; }
        juce::Point<float> at;
        int downs = 0;
    } graph;
    ZnTransparentComponent handle (10, 10);
    graph.setSize (100, 100);
    graph.addAndMakeVisible (handle);
    handle.setTopLeftPosition (40, 30);
    // The press is at (2, 3) in the handle, which sits at (40, 30) in its parent, so the parent
    // must see (42, 33).
    handle.mouseDown (press (handle, left, 2, 3));
    EXPECT_EQ (graph.downs, 1);
    EXPECT_EQ (graph.at, juce::Point<float> (42, 33));

    ZnTransparentComponent orphan (10, 10);
    orphan.mouseDown (press (orphan, left));   // no parent: dropped, no crash
}

TEST (ZnStarsV1, DragSetsAndRightClickClears)
{
    // Declared before the stars, so the listener outlives the object that reports to it.
    struct Counter : juce::ChangeListener { void changeListenerCallback (juce::ChangeBroadcaster*) override { ++n; } int n = 0; } heard;
    ZnStarsV1 stars (&heard);
    EXPECT_EQ (stars.getWidth(), 75);
    EXPECT_EQ (stars.getHeight(), 26);

    struct Case { int start; float dx; int rating; };
    // The drag counts from the rating at the press. Starting at 3, moving 16 to the right adds one
    // star and moving 5 adds none, while the longer drags end at 5 and 0.
    for (const auto c : { Case { 3, 16, 4 }, Case { 3, 38, 5 }, Case { 3, -40, 0 }, Case { 3, 5, 3 } })
    {
        stars.rating = c.start;
        stars.mouseDown (press (stars, left, 30, 5));
        stars.mouseDrag (UiTest::mouseEvent (stars, { 30 + c.dx, 5 }, left, { 30, 5 }));
        EXPECT_EQ (stars.rating, c.rating) << c.dx;
    }
    // Change messages arrive through the message loop. Those of the drags are delivered here, so
    // that they are not counted with the clicks below.
    UiTest::pumpMessages (30);
    const int before = heard.n;
    stars.rating = 0;
    stars.mouseDown (press (stars, right));   // nothing to clear: no message
    stars.rating = 2;
    // A click with the alt key clears the rating just as the right button does.
    stars.mouseDown (press (stars, alt));
    EXPECT_EQ (stars.rating, 0);
    UiTest::pumpMessages (30);
    EXPECT_EQ (heard.n, before + 1);
}

TEST (ZnString, CyclesWhileVibratingAndStopsOnFrameZero)
{
    ZnString s (nullptr, 0);
    s.setSize (100, 24);
    s.vibrating = true;
    s.timerCallback();
    s.timerCallback();
    EXPECT_EQ (s.frame, 2);
    // The frames run 0, 1, 2 and start again at 0.
    s.timerCallback();
    EXPECT_EQ (s.frame, 0);
    s.timerCallback();
    // The string is on frame 1 when it stops. The next tick goes straight back to 0 instead of on
    // to 2, and later ticks stay there.
    s.vibrating = false;
    s.timerCallback();
    EXPECT_EQ (s.frame, 0);
    s.timerCallback();
    EXPECT_EQ (s.frame, 0);
}

TEST (ZnSpinner, TimerRunsOnlyWhileVisibleAndIndexWraps)
{
    ZnSpinner spinner;
    // Steps of 0.0833 reach 0.9996 at the twelfth, still within 1, so 13 angles with indexes 0 to
    // 12 are added.
    for (float a = 0.0f; a <= 1.0f; a += 0.0833f)
        spinner.angles.add (a);
    EXPECT_EQ (spinner.angles.size(), 13);
    spinner.setSize (40, 40);
    spinner.setVisible (false);
    spinner.timerCallback();
    EXPECT_EQ (spinner.currentIndex, 1);
    // From the last index the next tick leads to 1, not to 0.
    spinner.currentIndex = 12;
    spinner.timerCallback();
    EXPECT_EQ (spinner.currentIndex, 1);
    EXPECT_EQ (spinner.getNumChildComponents(), 0);   // each running petal is gone at once
}

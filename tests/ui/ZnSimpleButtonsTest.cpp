// Simple image buttons: radio that never toggles itself, press-time
// clicks, hover backdrops by width, the image index chooser.
#include "WidgetTestSupport.h"

#include "resources/BinaryDataCommon.h"
#include "ui/FXRadioButton.h"
#include "ui/ZnDStateButton.h"
#include "ui/ZnImageIndexButton.h"

using namespace WidgetTest;

TEST (ZnSimpleButtons, RadioReportsButKeepsItsState)
{
    WidgetRecorder owner;
    FXRadioButton radio (&owner, nullptr, 0);
    // triggerClick() is asynchronous in JUCE, so the click reaches the owner only once the message
    // loop has run.
    radio.triggerClick();
    UiTest::pumpUntil ([&] { return owner.clicks > 0; });
    EXPECT_EQ (owner.clicks, 1);
    // The button leaves the toggle state alone; switching it on is left to whoever receives the
    // click.
    EXPECT_FALSE (radio.getToggleState());
}

TEST (ZnSimpleButtons, DStateButtonClicksOnPressOnly)
{
    WidgetRecorder owner;
    ZnDStateButton b (&owner, BinaryDataCommon::temp_binary_data_521, BinaryDataCommon::temp_binary_data_521Size);
    b.setSize (26, 26);
    // The owner is told on the press itself, so the release below must leave the count at 1.
    b.mouseDown (press (b, left));
    EXPECT_EQ (owner.clicks, 1);
    b.mouseUp (press (b, left));
    EXPECT_EQ (owner.clicks, 1);
    EXPECT_TRUE (b.hoverImage.isValid());   // 26 wide: the 26-pixel backdrop
    EXPECT_EQ (b.hoverImage.getWidth(), 26);

    // An image of another width, 28 pixels, gets no hover backdrop. It is encoded to PNG in memory
    // because the constructor takes image file bytes.
    juce::Image wide (juce::Image::ARGB, 28, 52, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (wide, png);
    ZnDStateButton noHover (&owner, png.getData(), (int) png.getDataSize());
    EXPECT_FALSE (noHover.hoverImage.isValid());
}

TEST (ZnSimpleButtons, ImageIndexChooser)
{
    struct Counter : juce::ChangeListener { void changeListenerCallback (juce::ChangeBroadcaster*) override { ++n; } int n = 0; } heard;
    const ZnImageIndexButton::Item strip { BinaryDataCommon::temp_binary_data_521, BinaryDataCommon::temp_binary_data_521Size };
    // Starts at index -1, nothing chosen, so the first click on any item counts as a change.
    ZnImageIndexButton chooser (&heard, nullptr, -1, { strip, strip, strip });
    // Each item takes 26 pixels plus a gap of 1, with no gap after the last: 3 * 27 - 1 = 80.
    EXPECT_EQ (chooser.getWidth(), 3 * 27 - 1);
    EXPECT_EQ (chooser.getHeight(), 26);
    chooser.setVisible (true);
    chooser.buttonClicked (chooser.itemButtons[2]);
    EXPECT_EQ (chooser.currentIndex, 2);
    EXPECT_FALSE (chooser.isVisible());
    chooser.setVisible (true);
    chooser.buttonClicked (chooser.itemButtons[2]);   // already current: hides, no message
    EXPECT_FALSE (chooser.isVisible());
    // Gives queued change messages time to arrive before they are counted; the two clicks together
    // must produce one.
    UiTest::pumpMessages (30);
    EXPECT_EQ (heard.n, 1);

    // Without items a null button matches nothing, so the chooser stays visible. The width is 0,
    // where n * 27 - 1 would give -1.
    ZnImageIndexButton empty (nullptr, nullptr, -1, {});
    empty.setVisible (true);
    empty.buttonClicked (nullptr);
    EXPECT_TRUE (empty.isVisible());
    EXPECT_EQ (empty.getWidth(), 0);
}

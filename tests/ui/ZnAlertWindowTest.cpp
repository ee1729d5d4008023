/*
 * Checks the white alert box along two routes: built directly by the look-and-feel, and opened
 * asynchronously by the dialog service. Direct boxes are run modally, given a key press or a
 * click, and pumped until the modal callback delivers a number, which is 1 for OK and 0 for
 * cancel. Layout, button texts and a reference rendering are checked on the same boxes. The
 * fixture skips its tests when there is no display.
 */
#include "foundation/ZnLocalisedStrings.h"
#include "ui/ScriptedDialogService.h"
#include "ui/UiTestSupport.h"
#include "ui/ZnAlertWindow.h"
#include "ui/ZnAlertWindowComponentWhite.h"
#include "ui/ZnJuceDialogService.h"
#include "ui/ZnLookAndFeelV2.h"

#include <gtest/gtest.h>

namespace
{
// Returns null when the look-and-feel builds some other window type, so callers assert on the
// result first. The "Yes" and "No" passed here let the tests show that the box uses its own button
// texts.
std::unique_ptr<ZnAlertWindow> makeBox (int numButtons, const juce::String& message = "Preset saved.")
{
    auto& lf = ZnLookAndFeelWhite::getDefault();
    std::unique_ptr<juce::AlertWindow> w (lf.createAlertWindow ("Olvar Sound", message, "Yes", "No", {},
                                                                juce::MessageBoxIconType::WarningIcon, numButtons,
                                                                &ZnAlertWindowComponentWhite::getDefault()));
    auto* box = dynamic_cast<ZnAlertWindow*> (w.get());
    if (box == nullptr)
        return {};
    // Ownership moves only after the cast has succeeded; until then w still deletes the window on
    // the early return.
    w.release();
    return std::unique_ptr<ZnAlertWindow> (box);
}

/** Runs the box modally, applies act, and returns the modal result. */
int resultOf (ZnAlertWindow& box, const std::function<void()>& act)
{
    // -1 stands for "no answer yet", as the answers tested are 0 and 1. It is also what the caller
    // gets when the wait times out.
    int result = -1;
    // The last false keeps the box alive after it is dismissed, so one box can be run several
    // times in a row.
    box.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    act();
    UiTest::pumpUntil ([&] { return result != -1; });
    if (box.isCurrentlyModal (false))
        box.exitModalState (-2);
    return result;
}
} // namespace

class ZnAlertWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (! UiTest::hasDisplay())
            GTEST_SKIP() << "needs a display";
    }
};

TEST_F (ZnAlertWindowTest, OneButtonLayoutAndAnswers)
{
    // In place before the box is made and, being declared first, removed only after the box is
    // destroyed.
    UiTest::ScopedTranslations t ("language: Test\n\"OK\" = \"Okay\"\n\"Cancel\" = \"Abort\"\n");
    auto box = makeBox (1);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getWidth(), 460);
    EXPECT_EQ (box->getHeight(), 180);
    EXPECT_EQ (box->getName(), "Olvar Sound");
    EXPECT_EQ (box->getCancelButton(), nullptr);
    // The right edge is 350 + 90 = 440, which leaves 20 to the edge of the 460 wide box.
    EXPECT_EQ (box->getOkButton()->getBounds(), juce::Rectangle<int> (350, 138, 90, 20));
    EXPECT_EQ (box->getCloseButton()->getBounds(), juce::Rectangle<int> (419, 23, 26, 26));
    EXPECT_EQ (box->getOkButton()->getButtonText(), "Okay");   // not the caller's "Yes"
    EXPECT_EQ (&box->getLookAndFeel(), &ZnLookAndFeelWhite::getDefault());

    // Escape answers 0 even though this box has no cancel button, while its close button answers 1
    // just like OK.
    EXPECT_EQ (resultOf (*box, [&] { box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }), 0);
    EXPECT_EQ (resultOf (*box, [&] { box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }), 1);
    EXPECT_EQ (resultOf (*box, [&] { box->getCloseButton()->triggerClick(); }), 1);
    EXPECT_EQ (resultOf (*box, [&] { box->getOkButton()->triggerClick(); }), 1);
    EXPECT_FALSE (box->keyPressed (juce::KeyPress ('a')));
}

TEST_F (ZnAlertWindowTest, OkCancelLayoutAndAnswers)
{
    UiTest::ScopedTranslations t ("language: Test\n\"OK\" = \"Okay\"\n\"Cancel\" = \"Abort\"\n");
    auto box = makeBox (2);
    ASSERT_NE (box, nullptr);
    ASSERT_NE (box->getCancelButton(), nullptr);
    // With two buttons OK moves 100 to the left and Cancel takes its former place, leaving a gap
    // of 10 between them.
    EXPECT_EQ (box->getOkButton()->getBounds(), juce::Rectangle<int> (250, 138, 90, 20));
    EXPECT_EQ (box->getCancelButton()->getBounds(), juce::Rectangle<int> (350, 138, 90, 20));
    EXPECT_EQ (box->getCancelButton()->getButtonText(), "Abort");
    EXPECT_EQ (box->getCancelButton()->getCommandID(), 0);

    EXPECT_EQ (resultOf (*box, [&] { box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }), 0);
    EXPECT_EQ (resultOf (*box, [&] { box->getCancelButton()->triggerClick(); }), 0);
    EXPECT_EQ (resultOf (*box, [&] { box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }), 1);
}

TEST_F (ZnAlertWindowTest, RendersLikeTheReference)
{
    auto box = makeBox (2, "The preset \"Fretless Warmth\" already exists. Do you want to replace it with the "
                           "current settings? This cannot be undone, and a long message is squeezed into two lines.");
    ASSERT_NE (box, nullptr);
    const auto img = UiTest::render (*box);
    EXPECT_EQ (img.getWidth(), 460);
    // the same blue "i" for a warning
    EXPECT_GT (UiTest::countPixelsNear (img, { 21, 21, 27, 27 }, juce::Colour (0xff00b0ec)), 150);
    // When goldens are being rewritten this check passes by itself; the pixel count above still
    // requires the icon's blue, in over 150 of the 27 x 27 = 729 pixels.
    EXPECT_TRUE (UiTest::matchesGolden (img, "white-alert-ok-cancel"));
}

TEST_F (ZnAlertWindowTest, FrameworkAsyncBoxIsTheWhiteBox)
{
    ZnJuceDialogService service;
    int result = -1;
    service.askWhiteOkCancel ("Warning", "Delete the selected riff?", [&result] (int r) { result = r; });

    ZnAlertWindow* box = nullptr;
    // The service shows its box asynchronously, so the top modal component is polled. The cast
    // gives null for no component or another type, and the wait goes on.
    ASSERT_TRUE (UiTest::pumpUntil ([&] {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        box = dynamic_cast<ZnAlertWindow*> (modal);
        return box != nullptr;
    }));
    EXPECT_EQ (box->getName(), "Warning");
    EXPECT_EQ (box->getMessageText(), "Delete the selected riff?");
    ASSERT_NE (box->getCancelButton(), nullptr);
    box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return result != -1; }));
    EXPECT_EQ (result, 0);

    // Without this reset the second wait for an answer would end at once on the old 0.
    result = -1;
    service.showWhiteMessage ("Olvar Sound", "LoadSamplesFailed", [&result] (int r) { result = r; });
    // box is looked up again because the old pointer belongs to the dialog already answered.
    ASSERT_TRUE (UiTest::pumpUntil ([&] {
        box = dynamic_cast<ZnAlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        return box != nullptr;
    }));
    EXPECT_EQ (box->getCancelButton(), nullptr);
    // The message box has a single button, so closing it counts as 1, as in the one-button test.
    box->getCloseButton()->triggerClick();
    EXPECT_TRUE (UiTest::pumpUntil ([&] { return result != -1; }));
    EXPECT_EQ (result, 1);
}

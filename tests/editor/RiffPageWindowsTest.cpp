// The riff page as the editor builds it: its dice button, File menu ids and
// shortcuts reach the dice window and the riff file operations.
#include "RiffPageFixture.h"

#include "../ui/ScriptedDialogService.h"
#include "editor/ZnRiffDicePanelV3.h"
#include "editor/ZnRiffFileOperations.h"
#include "ui/ZnRiffLoadWindowV1.h"
#include "ui/ZnRiffSaveWindowV1.h"
#include "riffbox/XRDRiffbox.h"

using namespace editor_test;

// The same fixture, a suite of its own.
struct RiffPageWindows : RiffPage
{
};

// The dice button opens one dice window where the page puts it; a second
// click keeps that window; its close button destroys it once its message is
// delivered, and the riffbox no longer counts it open; flag 8 reaches an
// open window without fault.
TEST_F (RiffPageWindows, DiceButtonOpensAndCloseButtonDestroysTheDiceWindow)
{
    clickChild (*editor, page->diceButton);
    auto* dice = page->getDiceWindow();
    ASSERT_NE (dice, nullptr);
    EXPECT_TRUE (dice->isOnDesktop());
    EXPECT_TRUE (dice->isVisible());
    EXPECT_TRUE (page->riffbox.dicePanelOpen.load());
    EXPECT_EQ (dice->getScreenPosition(),
               page->getScreenPosition() + juce::Point<int> (ZnRiffDicePanelV3::offsetX, ZnRiffDicePanelV3::offsetY));

    clickChild (*editor, page->diceButton);
    EXPECT_EQ (page->getDiceWindow(), dice);

    p->controller.raiseGuiFlag (ZnPluginController::diceKeyChanged);
    poll();

    clickAt (*dice->closeButton, dice->closeButton->getLocalBounds().getCentre());
    UiTest::pumpMessages (20);
    EXPECT_EQ (page->getDiceWindow(), nullptr);
    EXPECT_FALSE (page->riffbox.dicePanelOpen.load());
}

// The File menu's Load and the Ctrl shortcuts go to the file operations:
// Ctrl+O shows the riff browser, Ctrl+Shift+S the save window.
TEST_F (RiffPageWindows, FileShortcutsReachTheFileOperations)
{
    // Any question (an unsaved riff) is answered Yes.
    ScriptedDialogService dialogs;
    dialogs.answers.assign (4, 1);
    ZnDialogService::ScopedOverride use (dialogs);
    auto& ops = page->getFileOperations();
    EXPECT_FALSE (ops.getLoadWindow().isVisible());
    EXPECT_EQ (ops.getSaveWindow(), nullptr);

    page->keyPressed (juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0));
    UiTest::pumpMessages (10);
    EXPECT_TRUE (ops.getLoadWindow().isVisible());
    ops.getLoadWindow().setVisible (false);

    page->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
    UiTest::pumpMessages (10);
    ASSERT_NE (ops.getSaveWindow(), nullptr);
    EXPECT_TRUE (ops.getSaveWindow()->isVisible());
}

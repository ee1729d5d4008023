// The riff page as the editor builds it: its dice button, File menu ids and
// shortcuts reach the dice window and the riff file operations.
#include "RiffPageFixture.h"

#include "../ui/ScriptedDialogService.h"
#include "RiffFileFixture.h"
#include "RiffMapFixture.h"
#include "editor/ZnAlertSound.h"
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

// A MIDI file dropped on the page's map takes the File menu's import: over
// unsaved edits it asks first ("No" changes nothing); the imported riff is
// unsaved, starts a new history and re-times the player; an unreadable file
// is refused with a message (no alert sound) and changes nothing.
TEST_F (RiffPageWindows, MidiDropIsTheFileOperationsImport)
{
    const auto folder = juce::File::createTempFile ("riff-drop");
    folder.createDirectory();
    const auto good = riff_files::RiffFixture::writeMidi (folder.getChildFile ("two.mid"), { 45, 47 });
    const auto empty = folder.getChildFile ("empty.mid");
    ASSERT_TRUE (empty.create());

    struct Case { const char* what; bool unsaved; int answer; const juce::File* file; int questions; bool imported; bool refused; };
    const Case cases[] {
        { "saved riff", false, 0, &good, 0, true, false },
        { "unsaved, No", true, 0, &good, 1, false, false },
        { "unsaved, Yes", true, 1, &good, 1, true, false },
        { "empty file", false, 0, &empty, 0, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        riff().clear();
        riff().measures = 2;
        add (6, 6, 3, 9);
        reload();
        page->retimeRiff();
        clickMapCell (page->map(), 6, 3);
        ASSERT_FALSE (page->map().getSelection().empty());
        if (c.unsaved)
            riff().setSaveState (false);
        const ZnRiff before = riff();
        const int alerts = ZnAlertSound::count();

        ScriptedDialogService dialogs;
        dialogs.deliverSynchronously = true;
        dialogs.answers = { c.answer };
        ZnDialogService::ScopedOverride use (dialogs);
        page->map().filesDropped ({ c.file->getFullPathName() }, 40, 80);

        EXPECT_EQ ((int) dialogs.requests.size(), c.questions + (c.refused ? 1 : 0));
        if (c.refused)
            EXPECT_TRUE (dialogs.requests.back().box.message.startsWith (ZnRiffFileOperations::importFailedText));
        EXPECT_EQ (ZnAlertSound::count(), alerts);
        if (c.imported)
        {
            EXPECT_FALSE (riff() == before);
            EXPECT_FALSE (riff().saved);
            EXPECT_EQ (page->riffbox.getHistorySize(), 1);
            EXPECT_TRUE (page->map().getSelection().empty());
            EXPECT_EQ (page->riffbox.getTotalSteps(), riff().measures * page->riffbox.getStepsPerMeasure());
            EXPECT_EQ ((int) page->measuresTextSlider.getValue(), riff().measures);
        }
        else
            EXPECT_TRUE (riff() == before);
        (void) UiTest::render (*page);
    }
    folder.deleteRecursively();
}

// The editor opened on the riff page with the bend editor, the dice window,
// the riff browser and the save window open, then closed, 50 times: every
// window goes with the page (no desktop window is left, none is reached
// after its page is gone).
TEST_F (RiffPageWindows, FiftyOpenAndCloseCyclesWithAllFourWindows)
{
    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    ZnDialogService::ScopedOverride use (dialogs);
    editor.reset();
    UiTest::pumpMessages (20);
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE (cycle);
        open();
        editor->showPage (Qel2AudioProcessorEditor::Page::riff);
        waitForAnimations();
        page = editor->riffPanel_.get();
        ASSERT_NE (page, nullptr);
        riff().clear();
        add (0, 1, 1, 3);
        reload();
        riff().saved = true;
        clickMapCell (page->map(), 0, 1);
        page->checkMapStatus();
        page->bendEditorButton.triggerClick();
        UiTest::pumpMessages (5);
        clickChild (*editor, page->diceButton);
        page->keyPressed (juce::KeyPress ('o', juce::ModifierKeys::ctrlModifier, 0));
        page->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
        UiTest::pumpMessages (5);
        auto& ops = page->getFileOperations();
        ASSERT_NE (page->getBendEditor(), nullptr);
        ASSERT_NE (page->getDiceWindow(), nullptr);
        ASSERT_NE (ops.getSaveWindow(), nullptr);
        EXPECT_TRUE (page->getBendEditor()->isShowing());
        EXPECT_TRUE (page->getDiceWindow()->isOnDesktop());
        EXPECT_TRUE (ops.getLoadWindow().isVisible());
        EXPECT_TRUE (ops.getSaveWindow()->isVisible());

        editor.reset();
        page = nullptr;
        UiTest::pumpMessages (5);
        ASSERT_EQ (desktop.getNumComponents(), windowsBefore);
    }
    EXPECT_TRUE (dialogs.requests.empty());
}

// Editors opened and closed while the audio thread renders, two editors in
// one process, and the GUI update flags served on an open editor.
#include "EditorFixture.h"
#include "HoldingDialogService.h"
#include "RenderingThread.h"
#include "editor/ZnSampleEditorWindowV1.h"
#include "settings/ZnSettingsPanelV1.h"

using namespace editor_test;
using Page = Qel2AudioProcessorEditor::Page;

// The processor is made before the registration, which shows that hasEditor() follows the
// registration as it stands at the call, not as it stood when the processor was built.
TEST (EditorLifetime, TheProcessorHandsOutTheEditorOnceRegistered)
{
    SKIP_WITHOUT_DISPLAY();
    auto p = processor_test::makeReady();
    EXPECT_FALSE (p->hasEditor());
    ScopedEditorRegistration registration;
    EXPECT_TRUE (p->hasEditor());
    // The caller owns the editor. It is declared last, so it is destroyed before the registration
    // and the processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    ASSERT_NE (dynamic_cast<Qel2AudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1250, 580));
}

// The remainders by 4, 3, 5 and 7 mix page, settings window, sample editor and waiting time
// differently from cycle to cycle. Cycle 0 does everything and waits 120 ms; cycle 15 opens both
// windows on page 3 but waits only 5 ms.
TEST (EditorLifetime, OpenAndCloseFiftyTimesWithAudioRunningAndWindowsOpen)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    DisplayFlagsGuard flags (p->parameterList);
    // Animations stay on so that editors are also closed in the middle of a slide or fade.
    p->parameterList.animationDisabled_ = false;
    p->parameterList.sampleEditsSaved_ = true;
    // The service is declared before its override, so it still exists when the override is undone.
    HoldingDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    RenderingThread audio (*p);

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        auto editor = openEditor (*p);
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        clickChild (*editor, *editor->pageButton ((Page) (cycle % 4)));
        if (cycle % 3 == 0)
            clickChild (*editor, *editor->settingsButton_);
        if (cycle % 5 == 0)
        {
            // The first click opens the sample editor while the edits count as saved. Only then is
            // the flag cleared, so that the second click has unsaved edits to ask about.
            clickChild (*editor, *editor->editorButton_);
            p->parameterList.sampleEditsSaved_ = false;
            clickChild (*editor, *editor->editorButton_);   // a question left open
        }
        p->controller.raiseGuiFlag (ZnPluginController::fretboardNotesChanged);
        p->controller.processGuiUpdate();
        UiTest::pumpMessages (cycle % 7 == 0 ? 120 : 5);   // some slides end, some are cut short
        editor.reset();
        // Answers until none is left, so that no held question reaches the next cycle.
        while (dialogs.answer (1)) {}   // answered after the editor is gone
        p->parameterList.sampleEditsSaved_ = true;
    }
    // What the last cycles left sliding or waiting for deletion is finished before the final
    // checks.
    waitForAnimations();
    UiTest::pumpMessages (50);
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (p->getActiveEditor(), nullptr);
}

// Some hosts destroy the processor before its editor. The editor, with its
// settings window fading in, the sample editor open and a page sliding in,
// lets go of everything of the processor as the processor goes (its windows
// close); timers and messages served afterwards, a repaint, a resize and
// hiding and showing it meet no trace of the processor, and the host
// deletes it later.
TEST (EditorLifetime, TheProcessorDestroyedBeforeItsOpenEditor)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    // There is no DisplayFlagsGuard here: it would write through its reference to the parameter
    // list at the end of the test, when the processor is long gone.
    p->parameterList.animationDisabled_ = false;
    p->parameterList.sampleEditsSaved_ = true;
    p->parameterList.currentPage_ = "main";
    auto& desktop = juce::Desktop::getInstance();
    // A baseline taken before the editor opens, so that windows already on the desktop do not
    // disturb the counts below.
    const auto windowsBefore = desktop.getNumComponents();

    auto editor = openEditor (*p);
    ASSERT_NE (editor, nullptr);
    showOnDesktop (*editor);
    // The three clicks follow one another without serving messages, and the 50 ms after them are
    // meant to leave the slide and the fade unfinished when the processor goes.
    clickChild (*editor, *editor->editorButton_);
    clickChild (*editor, *editor->settingsButton_);
    clickChild (*editor, *editor->pageButton (Page::riff));
    ASSERT_NE (editor->settingsPanel_, nullptr);
    ASSERT_NE (editor->sampleEditorWindow_, nullptr);
    UiTest::pumpMessages (50);

    // Destroys the processor while the test still holds the editor, the reverse of the usual
    // order.
    p.reset();
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 1) << "only the editor's own window stays";
    EXPECT_FALSE (desktop.getAnimator().isAnimating());

    // Long enough for several 100 ms ticks, so a timer still tied to the processor would fire
    // here.
    UiTest::pumpMessages (300);
    (void) editor->createComponentSnapshot (editor->getLocalBounds());
    // The width has to differ, since JUCE does not call resized() for an unchanged size.
    editor->setSize (Qel2AudioProcessorEditor::editorWidth - 10, Qel2AudioProcessorEditor::editorHeight);
    editor->setVisible (false);
    editor->setVisible (true);
    UiTest::pumpMessages (30);
    editor.reset();
    UiTest::pumpMessages (30);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}

// Both editors share the process-wide desktop animator and the decoded images, but page, flags and
// marker belong to each processor. The test first checks the sharing, then changes one side and
// looks for effects on the other.
TEST (EditorLifetime, TwoInstancesEditorsWorkIndependently)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedEditorRegistration registration;
    auto p1 = processor_test::makeReady();
    auto p2 = processor_test::makeReady();
    DisplayFlagsGuard flags1 (p1->parameterList), flags2 (p2->parameterList);
    p1->parameterList.animationDisabled_ = false;
    p2->parameterList.animationDisabled_ = false;
    auto e1 = openEditor (*p1);
    auto e2 = openEditor (*p2);
    ASSERT_NE (e1, nullptr);
    ASSERT_NE (e2, nullptr);
    showOnDesktop (*e1, 0, 0);
    showOnDesktop (*e2, 0, 400);
    // Compares the identity of the pixel data, not the colours: equal pictures decoded twice would
    // fail.
    EXPECT_EQ (e1->background_.getPixelData(), e2->background_.getPixelData()) << "decoded once, shared";
    EXPECT_EQ (e1->headImage_.getImage().getPixelData(), e2->headImage_.getImage().getPixelData());

    // Both slides are started before either is waited for, so they overlap in the one animator.
    clickChild (*e1, *e1->riffboxButton_);
    clickChild (*e2, *e2->tabButton_);
    ASSERT_TRUE (waitForAnimations());
    UiTest::pumpMessages (30);
    EXPECT_EQ (p1->parameterList.currentPage_, "riff");
    EXPECT_EQ (p2->parameterList.currentPage_, "tab");
    // Neither editor has built the page that only the other one opened.
    EXPECT_EQ (e1->getPage (Page::tab), nullptr);
    EXPECT_EQ (e2->getPage (Page::riff), nullptr);
    // The outgoing panel is let go once its slide has ended.
    EXPECT_EQ (e1->lastPanel_, nullptr);
    EXPECT_EQ (e2->lastPanel_, nullptr);
    EXPECT_FALSE (e1->getPage (Page::main)->isVisible());
    EXPECT_FALSE (e2->getPage (Page::main)->isVisible());

    p1->parameterList.forcedString.store (2);
    p1->controller.raiseGuiFlag (ZnPluginController::forcedStringChanged);
    p1->controller.processGuiUpdate();
    // The second controller is polled too, so its marker stays hidden because its own flag was not
    // raised, not for lack of a poll.
    p2->controller.processGuiUpdate();
    EXPECT_TRUE (e1->strManImage_.isVisible());
    EXPECT_FALSE (e2->strManImage_.isVisible());
    p1->parameterList.forcedString.store (-1);

    // Closing one leaves the other sliding and polling.
    e1.reset();
    // The remaining editor must still complete a whole page change after the first has gone.
    clickChild (*e2, *e2->mainButton_);
    ASSERT_TRUE (waitForAnimations());
    UiTest::pumpMessages (30);
    EXPECT_EQ (e2->lastPanel_, nullptr);
    EXPECT_FALSE (e2->getPage (Page::tab)->isVisible());
    EXPECT_EQ (p2->getActiveEditor(), e2.get());
}

TEST (EditorFlagWork, EveryFlagIsServedAndClearedOnAnOpenEditor)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    DisplayFlagsGuard flags (p->parameterList);
    // Opening on the effects page leaves the main page unbuilt, so the flags that concern it are
    // served with no such page there.
    p->parameterList.currentPage_ = "fx";
    auto editor = openEditor (*p);
    ASSERT_NE (editor, nullptr);
    for (int flag = 0; flag < ZnPluginController::numGuiFlags; ++flag)
        p->controller.raiseGuiFlag (flag);
    p->controller.processGuiUpdate();
    // Walks the order in which the controller lists its flags, whereas they were raised by number;
    // one poll has to clear them all.
    for (int flag : VQLocalPluginController::guiFlagOrder)
        EXPECT_FALSE (p->controller.isGuiFlagRaised (flag)) << flag;
    EXPECT_EQ (editor->getPage (Page::main), nullptr) << "no flag builds a page";
}

TEST (EditorFlagWork, WithoutAnEditorFlagsWaitForTheNextOne)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    p->parameterList.forcedString.store (0);
    p->controller.raiseGuiFlag (ZnPluginController::forcedStringChanged);
    // With no editor to show the change, this poll must leave the flag raised instead of using it
    // up.
    p->controller.processGuiUpdate();
    EXPECT_TRUE (p->controller.isGuiFlagRaised (ZnPluginController::forcedStringChanged));
    auto editor = openEditor (*p);
    // The same flag, still waiting, is served now that an editor is open.
    p->controller.processGuiUpdate();
    EXPECT_FALSE (p->controller.isGuiFlagRaised (ZnPluginController::forcedStringChanged));
    EXPECT_TRUE (editor->strManImage_.isVisible());
    p->parameterList.forcedString.store (-1);
}

TEST (EditorFlagWork, DialogsOnTopFollowsTheDisplayFlag)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedEditorRegistration registration;
    auto p = processor_test::makeReady();
    DisplayFlagsGuard flags (p->parameterList);
    // Starts from false so that the windows open as ordinary ones and the later change can be
    // seen.
    p->parameterList.dialogsOnTop_ = false;
    p->parameterList.animationDisabled_ = true;
    auto editor = openEditor (*p);
    showOnDesktop (*editor);
    clickChild (*editor, *editor->settingsButton_);
    clickChild (*editor, *editor->editorButton_);
    ASSERT_NE (editor->settingsPanel_, nullptr);
    ASSERT_NE (editor->sampleEditorWindow_, nullptr);
    EXPECT_FALSE (editor->settingsPanel_->isAlwaysOnTop());
    EXPECT_FALSE (editor->sampleEditorWindow_->isAlwaysOnTop());

    // The value is stored before its flag is raised. Both windows are already open, so the poll
    // has to update them in place.
    p->parameterList.dialogsOnTop_ = true;
    p->controller.raiseGuiFlag (ZnPluginController::dialogsOnTopChanged);
    p->controller.processGuiUpdate();
    EXPECT_TRUE (editor->settingsPanel_->isAlwaysOnTop());
    EXPECT_TRUE (editor->sampleEditorWindow_->isAlwaysOnTop());
}

// The header's preset bar: global presets, in the header's bar slot, and
// the name of a state the host restores.
#include "EditorFixture.h"
#include "TestSupport.h"
#include "ui/ScriptedDialogService.h"
#include "ui/PresetComponent.h"
#include "ui/ZnPresetLoadingWindow.h"

using namespace editor_test;

TEST_F (EditorTest, HeaderHoldsTheGlobalPresetBar)
{
    open();
    auto* bar = editor->presetBar_.get();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->kind_, Global);
    EXPECT_EQ (bar->manager_, p->parameterList.globalPresets_.get());
    EXPECT_EQ (bar->getBounds(), Qel2AudioProcessorEditor::presetBarBound_);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_EQ (bar->getDisplayedName(), p->parameterList.globalPresets_->presetTemplate.name);
    // The browser window is built at its first opening, not with the bar.
    EXPECT_EQ (bar->browserWindow_, nullptr);
}

TEST_F (EditorTest, PresetBarShowsARestoredStateAtTheNextTick)
{
    open();
    auto state = p->parameterList.saveState();
    ASSERT_NE (state, nullptr);
    state->setAttribute ("Name", "Restored Tone");
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*state, data);
    p->setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_NE (editor->presetBar_->getDisplayedName(), "Restored Tone");
    poll();
    EXPECT_EQ (editor->presetBar_->getDisplayedName(), "Restored Tone");
}

TEST_F (EditorTest, BrowserAndSaveDialogOpenAndCloseCleanly)
{
    open();
    auto& bar = *editor->presetBar_;
    for (int i = 0; i < 50; ++i)
    {
        bar.openBrowser();
        EXPECT_TRUE (bar.browserWindow_->isVisible());
        bar.browserWindow_->closeButtonPressed();
        EXPECT_FALSE (bar.browserWindow_->isVisible());
        bar.openSaveDialog();
        ASSERT_TRUE (bar.saveDialog_->isVisible());
        bar.saveDialog_->buttonClicked (bar.saveDialog_->closeButton_.get());
        EXPECT_FALSE (bar.saveDialog_->isVisible());
    }
    UiTest::pumpMessages (20);
}

// A question and a chooser answered after the editor (with its bar, browser
// and save dialog) is gone find nothing to act on.
TEST_F (EditorTest, AnswersAfterTheEditorClosedAreIgnored)
{
    open();
    ScriptedDialogService dialogs;
    dialogs.answers = { 1 };
    dialogs.files = { juce::File::getSpecialLocation (juce::File::tempDirectory) };
    ZnDialogService::ScopedOverride use (dialogs);
    auto& bar = *editor->presetBar_;
    bar.openSaveDialog();
    ScopedTempDir dir;
    dir.get().getChildFile ("Kept.qelstate").replaceWithText ("keep");
    bar.saveDialog_->nameField_->setText ("Kept", juce::dontSendNotification);
    bar.saveDialog_->targetFolder_ = dir.path();
    const auto before = juce::File (bar.saveDialog_->composePath()).loadFileAsString();
    ASSERT_EQ (before, "keep");
    bar.saveDialog_->buttonClicked (bar.saveDialog_->saveButton_.get());   // asks to replace
    bar.openBrowser();
    bar.browserWindow_->body->buttonClicked (bar.browserWindow_->body->folderButton.get());   // chooser
    EXPECT_EQ (dialogs.requests.size(), 2u);
    const auto path = bar.saveDialog_->composePath();
    editor.reset();
    UiTest::pumpMessages (30);
    EXPECT_EQ (juce::File (path).loadFileAsString(), before);
}

// The settings window and the sample-editor window: opened and closed by
// the header buttons and by their own close buttons.
#include "EditorFixture.h"
#include "HoldingDialogService.h"
#include "editor/ZnSampleEditorWindowV1.h"
#include "settings/ZnSettingsPanelV1.h"

#include <functional>

using namespace editor_test;

namespace
{
// Opens and closes the editor's two extra windows and checks that the window pointer, the header
// button's toggle state and the desktop agree. The helpers need open() first, and the same click
// opens a closed window or closes an open one. A settings window closed by its header button is
// gone at once, while the other ways of closing clear the editor's pointer on a later message, so
// the tests pump until it is null. Closing the sample editor asks first when sampleEditsSaved_ is
// false; HoldingDialogService keeps that question until the test answers it.
struct EditorWindows : EditorTest
{
    void clickSettings() { clickChild (*editor, *editor->settingsButton_); }
    void clickEditor() { clickChild (*editor, *editor->editorButton_); }
};
} // namespace

TEST_F (EditorWindows, SettingsFadesInOnlyWithAnimationAndAlwaysFadesOutOnASecondClick)
{
    for (const bool animate : { true, false })
    {
        SCOPED_TRACE (animate ? "animation on" : "animation off");
        p->parameterList.animationDisabled_ = ! animate;
        open();
        auto& animator = juce::Desktop::getInstance().getAnimator();

        clickSettings();
        auto* panel = editor->settingsPanel_.get();
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (editor->settingsButton_->getToggleState());
        EXPECT_TRUE (panel->isOnDesktop());
        EXPECT_TRUE (panel->isVisible());
        EXPECT_EQ (panel->getWidth(), 620);
        EXPECT_EQ (panel->getHeight(), 605);
        // Without animation the panel must be opaque and at rest at once; with it, the fade has
        // begun and alpha is still below 1.
        EXPECT_EQ (animator.isAnimating (panel), animate);
        EXPECT_EQ (panel->getAlpha() < 1.0f, animate) << "starts transparent only when it fades in";
        ASSERT_TRUE (waitForAnimations());
        EXPECT_EQ (panel->getAlpha(), 1.0f);

        // This click destroys the panel, so the pointer must not be used after it. That is why the
        // check below asks the animator about any animation instead of this panel.
        clickSettings();
        EXPECT_EQ (editor->settingsPanel_, nullptr);
        EXPECT_FALSE (editor->settingsButton_->getToggleState());
        // Expected in both rounds: animationDisabled_ holds back the fade-in but not the fade-out.
        EXPECT_TRUE (animator.isAnimating()) << "the fade-out runs on a proxy";
        ASSERT_TRUE (waitForAnimations());
        editor.reset();
    }
}

TEST_F (EditorWindows, TheSettingsWindowsOwnCloseButtonSwitchesTheButtonOff)
{
    p->parameterList.animationDisabled_ = true;
    open();
    clickSettings();
    auto* panel = editor->settingsPanel_.get();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (580, 23, 26, 26));
    clickChild (*panel, panel->closeButton);
    // Reading the panel here relies on its destruction being put off: the click only hides it, and
    // a later message clears settingsPanel_.
    EXPECT_FALSE (panel->isVisible());
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->settingsPanel_ == nullptr; }));
    EXPECT_FALSE (editor->settingsButton_->getToggleState());

    clickSettings();   // opens a new one
    EXPECT_NE (editor->settingsPanel_, nullptr);
    EXPECT_TRUE (editor->settingsButton_->getToggleState());
}

TEST_F (EditorWindows, TheSampleEditorOpensAndClosesWithSavedEdits)
{
    open();
    clickEditor();
    auto* window = editor->sampleEditorWindow_.get();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (editor->editorButton_->getToggleState());
    EXPECT_EQ (window->getName(), "Edit");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getContentComponent(), &window->editor);
    EXPECT_EQ (window->editor.getWidth(), 916);
    EXPECT_EQ (window->editor.getHeight(), 792);

    // Nothing has marked the edits as unsaved, so this click closes the window without a question.
    clickEditor();
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->sampleEditorWindow_ == nullptr; }));
    EXPECT_FALSE (editor->editorButton_->getToggleState());
}

TEST_F (EditorWindows, UnsavedEditsAskAndOnlyYesCloses)
{
    HoldingDialogService dialogs;
    // Declared after dialogs, so the override ends before the service it refers to is destroyed.
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    open();
    clickEditor();
    auto* window = editor->sampleEditorWindow_.get();
    ASSERT_NE (window, nullptr);
    // Marks the edits as unsaved, which turns the next close into a question.
    p->parameterList.sampleEditsSaved_ = false;

    clickEditor();
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_EQ (dialogs.boxes[0].message, juce::translate ("EditUnsavedWarning"));
    EXPECT_EQ (dialogs.boxes[0].button1, "Yes");
    EXPECT_EQ (dialogs.boxes[0].button2, "No");
    EXPECT_TRUE (dialogs.boxes[0].title.isEmpty());
    EXPECT_TRUE (editor->editorButton_->getToggleState()) << "lit again while the question is open";
    EXPECT_EQ (editor->sampleEditorWindow_.get(), window);

    clickEditor();   // a second click while the question is open asks nothing more
    EXPECT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_TRUE (editor->editorButton_->getToggleState());

    ASSERT_TRUE (dialogs.answer (0));   // "No"
    // Gives a close that was wrongly put off to a later message the chance to happen before the
    // window is checked.
    UiTest::pumpMessages (30);
    EXPECT_EQ (editor->sampleEditorWindow_.get(), window);
    EXPECT_TRUE (editor->editorButton_->getToggleState());
    EXPECT_FALSE (p->parameterList.sampleEditsSaved_);

    // The window's own close button asks the same question; "Yes" closes.
    window->closeButtonPressed();
    // The count going from 1 to 2 shows that "No" ended the first question; while it was open, a
    // further click added none.
    ASSERT_EQ (dialogs.boxes.size(), 2u);
    ASSERT_TRUE (dialogs.answer (1));
    // "Yes" sets the flag as soon as the answer is given, before the window itself is gone.
    EXPECT_TRUE (p->parameterList.sampleEditsSaved_);
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->sampleEditorWindow_ == nullptr; }));
    EXPECT_FALSE (editor->editorButton_->getToggleState());
}

TEST_F (EditorWindows, AQuestionAnsweredAfterTheEditorIsGoneDoesNothing)
{
    HoldingDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    open();
    clickEditor();
    p->parameterList.sampleEditsSaved_ = false;
    clickEditor();
    ASSERT_EQ (dialogs.pending.size(), 1u);
    // Opens the settings window too, so the editor goes with both windows open and a question
    // pending.
    clickSettings();
    editor.reset();

    // The dialog service outlives the editor and can still deliver "Yes". That answer would set
    // sampleEditsSaved_ to true if it still reached the window, so a flag left false shows that it
    // did not.
    ASSERT_TRUE (dialogs.answer (1));
    UiTest::pumpMessages (30);
    EXPECT_FALSE (p->parameterList.sampleEditsSaved_) << "the window that asked is gone";
}

// However a window closes (the Settings button starts its fade-out on a
// proxy window; the settings window's own close button and the sample
// editor's close theirs outright, the destruction put off to a later
// message), the editor closed right after takes the window, its fade and
// the proxy with it: nothing of it is left on the desktop or in the
// animator for a host that unloads the plug-in next.
TEST_F (EditorWindows, AWindowClosedJustBeforeTheEditorGoesWithIt)
{
    struct Case
    {
        const char* name;
        // Opens the window and starts its closing, without waiting for the end. A failed ASSERT
        // inside leaves only this function, and the round then goes on to its own checks.
        std::function<void (EditorWindows&)> close;
    };
    const Case cases[] = {
        { "settings, by the Settings button",
          [] (EditorWindows& t)
          {
              t.clickSettings();
              // The fade-in must be over first, or the check after the second click could see it
              // instead of the fade-out.
              ASSERT_TRUE (waitForAnimations());
              t.clickSettings();
              EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating()) << "the fade-out runs";
          } },
        { "settings, by its own close button",
          [] (EditorWindows& t)
          {
              t.clickSettings();
              auto* panel = t.editor->settingsPanel_.get();
              ASSERT_NE (panel, nullptr);
              // No wait comes before this click, so it may land while the panel is still fading
              // in.
              clickChild (*panel, panel->closeButton);
          } },
        { "sample editor, by its own close button",
          [] (EditorWindows& t)
          {
              t.clickEditor();
              ASSERT_NE (t.editor->sampleEditorWindow_, nullptr);
              t.editor->sampleEditorWindow_->closeButtonPressed();
          } },
    };
    p->parameterList.animationDisabled_ = false;
    auto& desktop = juce::Desktop::getInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Counted before open(), so whatever this round adds to the desktop has to be gone again
        // for the numbers to match.
        const auto windowsBefore = desktop.getNumComponents();
        open();
        c.close (*this);
        // No messages are pumped between the close and the checks: pumping would let a late
        // destruction or a fade finish by itself and hide what the editor left behind.
        editor.reset();
        EXPECT_FALSE (desktop.getAnimator().isAnimating()) << "a fade outlived the editor";
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore) << "a window or proxy outlived the editor";
    }
}

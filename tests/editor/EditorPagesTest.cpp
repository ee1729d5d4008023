// Opening page, page switching by the real buttons, the slide and the
// effects page's OpenGL switch.
#include "EditorFixture.h"
#include "editor/ZnFXPage.h"

using namespace editor_test;
using Page = Qel2AudioProcessorEditor::Page;

namespace
{
// Clicks through the editor's four pages and checks which page is built, which is shown and which
// is on its way out. The tests put what they need into p->parameterList or the settings before
// open(), then click and compare currentPanel_ (the shown page) with lastPanel_ (the page sliding
// out, null when no slide runs). Slides and the OpenGL switch-on finish on later messages, so a
// test has to pump the message loop before it looks at the end state. Built pages stay alive until
// the editor goes, which keeps raw page pointers valid across switches.
constexpr Page allPages[] = { Page::main, Page::riff, Page::tab, Page::fx };

struct EditorPages : EditorTest
{
    void click (Page page) { clickChild (*editor, *editor->pageButton (page)); }
};
} // namespace

TEST_F (EditorPages, OpensOnTheStoredPageWithOnlyThatPageBuilt)
{
    // Names match case-sensitively: "Riff" is not "riff" and falls back to the main page.
    const std::pair<const char*, Page> cases[] = {
        { "main", Page::main }, { "riff", Page::riff }, { "tab", Page::tab }, { "fx", Page::fx }, { "Riff", Page::main }, { "", Page::main }
    };
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE (name);
        p->parameterList.currentPage_ = name;
        open();
        EXPECT_EQ (editor->getWidth(), 1250);
        EXPECT_EQ (editor->getHeight(), 580);
        EXPECT_FALSE (editor->isResizable());
        // getPage() gives null for a page not yet built, so a round must find exactly one non-null
        // page and one lit button.
        for (auto page : allPages)
        {
            EXPECT_EQ (editor->getPage (page) != nullptr, page == expected);
            EXPECT_EQ (editor->pageButton (page)->getToggleState(), page == expected);
        }
        auto* shown = editor->getPage (expected);
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (editor->currentPanel_, shown);
        EXPECT_EQ (editor->lastPanel_, nullptr);
        EXPECT_TRUE (shown->isVisible());
        // The page fills the lower half of the 580-pixel editor: 290 + 290 = 580.
        EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
        EXPECT_FALSE (editor->settingsButton_->getToggleState());
        EXPECT_FALSE (editor->editorButton_->getToggleState());
        editor.reset();
    }
}

TEST_F (EditorPages, AClickBuildsThePageStoresItsNameAndSlidesItIn)
{
    p->parameterList.animationDisabled_ = false;
    open();
    auto* mainPage = editor->currentPanel_;
    click (Page::riff);

    auto* riff = editor->getPage (Page::riff);
    ASSERT_NE (riff, nullptr);
    EXPECT_EQ (p->parameterList.currentPage_, "riff");
    EXPECT_EQ (editor->getPage (Page::tab), nullptr) << "only the chosen page is built";
    EXPECT_EQ (editor->currentPanel_, riff);
    EXPECT_EQ (editor->lastPanel_, mainPage) << "the old page slides out";
    EXPECT_TRUE (editor->riffboxButton_->getToggleState());
    EXPECT_FALSE (editor->mainButton_->getToggleState());

    ASSERT_TRUE (waitForAnimations());
    UiTest::pumpMessages (30);   // the animator's last change message
    EXPECT_EQ (editor->lastPanel_, nullptr);
    EXPECT_FALSE (mainPage->isVisible());
    EXPECT_TRUE (riff->isVisible());
    EXPECT_EQ (riff->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));

    // Back to a built page: nothing is rebuilt.
    click (Page::main);
    EXPECT_EQ (editor->getPage (Page::main), mainPage);
    ASSERT_TRUE (waitForAnimations());
    UiTest::pumpMessages (30);
    EXPECT_EQ (editor->currentPanel_, mainPage);
    EXPECT_FALSE (riff->isVisible());
}

TEST_F (EditorPages, ClickingTheShownPageChangesNothing)
{
    p->parameterList.animationDisabled_ = false;
    open();
    auto* shown = editor->currentPanel_;
    // Planted after opening, so "main" can only come back if the click itself stores it, even
    // though no page changes.
    p->parameterList.currentPage_ = "stale";
    click (Page::main);
    EXPECT_EQ (p->parameterList.currentPage_, "main") << "the name is stored again";
    EXPECT_EQ (editor->currentPanel_, shown);
    EXPECT_EQ (editor->lastPanel_, nullptr);
    EXPECT_TRUE (editor->mainButton_->getToggleState());
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (shown));
    EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
}

TEST_F (EditorPages, WithAnimationOffTheSwitchIsImmediate)
{
    p->parameterList.animationDisabled_ = true;
    open();
    // Each step goes to a page other than the current one. The last, main, was built at opening,
    // so returning to a built page is covered as well.
    for (auto page : { Page::tab, Page::fx, Page::riff, Page::main })
    {
        auto* old = editor->currentPanel_;
        click (page);
        auto* now = editor->getPage (page);
        ASSERT_NE (now, nullptr);
        EXPECT_EQ (editor->currentPanel_, now);
        EXPECT_EQ (editor->lastPanel_, nullptr);
        EXPECT_FALSE (old->isVisible());
        EXPECT_TRUE (now->isVisible());
        EXPECT_EQ (now->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
        EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (now));
    }
}

TEST_F (EditorPages, ASecondClickDuringASlideLeavesOnlyOnePageShown)
{
    p->parameterList.animationDisabled_ = false;
    open();
    // The clicks follow with no wait between them, so a page can still be sliding in when it is
    // told to leave.
    click (Page::riff);
    click (Page::tab);
    click (Page::fx);
    ASSERT_TRUE (waitForAnimations());
    UiTest::pumpMessages (30);
    // Main was built at opening and the three clicks built the rest, so getPage() is non-null for
    // all four.
    for (auto page : allPages)
        EXPECT_EQ (editor->getPage (page)->isVisible(), page == Page::fx);
    EXPECT_EQ (editor->lastPanel_, nullptr);
}

TEST_F (EditorPages, TheEffectsPageDrawsWithOpenGLOnlyWhileCurrentUnlessTheSettingSaysFalse)
{
    processor_test::SettingsGuard settings;
    // "FaLsE" must switch OpenGL off just as "false" does: letter case does not count here.
    const std::pair<const char*, bool> cases[] = { { "true", true }, { "FaLsE", false }, { "false", false }, { "", true } };
    for (const auto& [value, allowed] : cases)
    {
        SCOPED_TRACE (value);
        settings.set ("info", "GLEnabled", value);
        p->parameterList.animationDisabled_ = false;
        p->parameterList.currentPage_ = "main";
        open();
        EXPECT_EQ (editor->glEnabled_, allowed);

        click (Page::fx);
        auto* fx = dynamic_cast<ZnFXPage*> (editor->getPage (Page::fx));
        ASSERT_NE (fx, nullptr);
        EXPECT_EQ (fx->enableCalls, 0) << "not before the slide has ended";
        // With OpenGL allowed the wait ends at the first call. Otherwise it runs to its limit,
        // which gives an unwanted call time to show, so the result is not checked.
        UiTest::pumpUntil ([fx] { return fx->enableCalls > 0; }, 1500);
        EXPECT_EQ (fx->enableCalls, allowed ? 1 : 0);

        click (Page::main);
        EXPECT_EQ (fx->disableCalls, allowed ? 1 : 0) << "switched off before the slide starts";
        EXPECT_EQ (editor->lastPanel_, fx);
        ASSERT_TRUE (waitForAnimations());
        // Leaves time for a late second switch-on: the count has to stay at 1, not reach 2.
        UiTest::pumpMessages (400);
        EXPECT_EQ (fx->enableCalls, allowed ? 1 : 0);
        EXPECT_FALSE (fx->page().isGLEnabled());
        editor.reset();
    }
}

TEST_F (EditorPages, LeavingTheEffectsPageBeforeTheSwitchOnKeepsItOff)
{
    p->parameterList.animationDisabled_ = true;
    p->parameterList.currentPage_ = "fx";
    open();
    auto* fx = dynamic_cast<ZnFXPage*> (editor->getPage (Page::fx));
    ASSERT_NE (fx, nullptr);
    click (Page::tab);
    // A switch-on still due from the opening would fire in this time. The page is only hidden, not
    // destroyed, so fx can still be read afterwards.
    UiTest::pumpMessages (450);
    EXPECT_EQ (fx->enableCalls, 0);
    EXPECT_FALSE (fx->page().isGLEnabled());
}

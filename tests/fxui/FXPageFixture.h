#pragma once

// The effects page inside a real editor on a prepared processor: opened by
// its page button, tabs clicked through the editor's window.
#include "editor/EditorFixture.h"
#include "editor/ZnFXPage.h"
#include "dsp/ZnFxModuleV1.h"

namespace fx_page_test
{
using Page = Qel2AudioProcessorEditor::Page;

/** An editor test whose effects page is at hand. */
struct FXPageTest : editor_test::EditorTest
{
    /** Opens the editor (animations off) and clicks its FX button. */
    void openOnEffects()
    {
        p->parameterList.animationDisabled_ = true;
        open();
        if (editor == nullptr)
            return;
        editor_test::clickChild (*editor, *editor->pageButton (Page::fx));
    }

    ZnFXPage& frame() { return *editor->fxPanel_; }
    ZnFXPanelV1& page() { return frame().page(); }
    ZnFxModuleV1& rack() { return p->fxModule; }

    /** Clicks tab k through the editor's window. */
    void clickTab (int k) { editor_test::clickChild (*editor, page().getTabButton (k)); }

    /** The views shown, as a bit set (bit k: view k visible). */
    int shownViews()
    {
        int bits = 0;
        for (int k = 0; k < ZnFXPanelV1::numViews; ++k)
            if (page().getView (k)->isVisible())
                bits |= 1 << k;
        return bits;
    }

    /** The tabs on, as a bit set. */
    int tabsOn()
    {
        int bits = 0;
        for (int k = 0; k < ZnFXPanelV1::numViews; ++k)
            if (page().getTabButton (k).getToggleState())
                bits |= 1 << k;
        return bits;
    }

    /** Waits until the page's context draws; fails the test when it never
        does (a display with GLX is required where these tests run). */
    bool waitForGL()
    {
        setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        const int before = page().renderedFrames();
        const bool up = UiTest::pumpUntil ([this, before] { return page().getContext().isAttached()
                                                                && page().renderedFrames() > before + 1; }, UiTest::glStartTimeoutMs);
        if (! up)
            ADD_FAILURE() << "no OpenGL context came up (Mesa/GLX missing?)";
        return up;
    }
};
} // namespace fx_page_test

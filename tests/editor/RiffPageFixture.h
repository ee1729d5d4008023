#pragma once

#include "EditorFixture.h"

#include "editor/ZnRiffEditorPage.h"
#include "riffbox/XRDRiffbox.h"

/** An editor opened on its riff page, dialogs not on top. */
struct RiffPage : editor_test::EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;
        open();
        p->parameterList.dialogsOnTop_ = false;
        editor->showPage (Qel2AudioProcessorEditor::Page::riff);
        editor_test::waitForAnimations();
        page = editor->riffPanel_.get();
        ASSERT_NE (page, nullptr);
    }

    ZnRiff& riff() { return *page->riffbox.getEditedRiff(); }
    ZnRiffNote& add (int begin, int end, int lane, int fret)
    {
        auto* n = page->riffbox.addNote (begin, lane, fret, 100);
        n->end = end;
        return *n;
    }
    /** Replaces the riff's notes and reloads the page as a load does. */
    void reload()
    {
        page->riffbox.riffInital (false);
        page->riffChanged();
    }

    ZnRiffEditorPage* page = nullptr;
};

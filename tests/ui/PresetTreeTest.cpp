/*
 * Exercises the preset folder tree over a small library: finding and selecting rows, updating,
 * closing folders, pressing with the mouse and dropping files. The tests act on the tree directly
 * and then compare results that may differ from one another: the selected row, the current folder
 * and the number of change messages. A row below a closed folder cannot be found, so tests open
 * the parent before fetching its child. Drops go through a scripted dialog service and are checked
 * against real files on disk.
 */
#include "PresetUiFixture.h"
#include "ui/PresetTreeComponent.h"
#include "ui/TreeItemComponent.h"

#include <gtest/gtest.h>

using namespace preset_ui;

namespace
{
/** A compressor library with the folders Bass, Bass2 and Bass/Deep. */
struct TreeTest : ::testing::Test
{
    void SetUp() override
    {
        for (auto* f : { "Bass/a", "Bass2/b", "Bass/Deep/c" })
            x.compressor (f, -3.0f);
        // No preset is current, so the tree starts out with its root selected.
        lib().currentIndex = -1;
        tree = std::make_unique<PresetTreeComponent> (lib());
        tree->setBounds (0, 0, 300, 300);
        tree->addChangeListener (&changes);
        UiTest::pumpMessages (20);   // rows are laid out asynchronously
    }

    // The counter is declared after the tree and so destroyed before it; removing it here keeps
    // the tree from holding a listener that is gone.
    void TearDown() override { tree->removeChangeListener (&changes); }

    ZnPresetManager& lib() { return x.library (Compressor); }
    juce::String folder (const juce::String& relative) const { return x.tree.folder ("comp/" + relative).getFullPathName(); }
    PresetTreeItem* row (const juce::String& relative) const { return tree->findTreeItem (tree->rootRow(), relative); }
    PresetTreeItem* selected() const { return dynamic_cast<PresetTreeItem*> (tree->getSelectedItem (0)); }
    // Delivers pending change messages, returns how many arrived since the last call and resets
    // the count. Tests also call it just to discard messages caused by their own setup.
    int messages()
    {
        UiTest::pumpMessages (10);
        const int n = changes.count;
        changes.count = 0;
        return n;
    }

    Fixture x;
    std::unique_ptr<PresetTreeComponent> tree;
    ChangeCounter changes;
};
} // namespace

TEST_F (TreeTest, SelectingAndFindingIgnoreCase)
{
    EXPECT_EQ (selected(), tree->rootRow());
    EXPECT_EQ (tree->getCurrentFolder(), x.tree.folder ("comp").getFullPathName());
    ASSERT_NE (row ("bASS2"), nullptr);
    EXPECT_EQ (row ("bass2")->path, folder ("Bass2"));
    EXPECT_EQ (row ("Bass/Deep"), nullptr);   // below a closed folder
    EXPECT_EQ (row ("Nope"), nullptr);
    EXPECT_EQ (tree->findTreeItem (nullptr, "Bass"), nullptr);

    tree->selectFolder (folder ("bass2"));
    EXPECT_EQ (selected(), row ("Bass2"));
    EXPECT_EQ (messages(), 1);
    tree->selectFolder (folder ("Bass2"));   // already selected
    EXPECT_EQ (messages(), 0);
    tree->selectFolder (x.tree.folder ("comp").getFullPathName());
    EXPECT_EQ (selected(), tree->rootRow());
    EXPECT_EQ (messages(), 1);
}

TEST_F (TreeTest, UpdateKeepsAFirstLevelSelectionOnly)
{
    tree->selectFolder (folder ("Bass"));
    messages();
    // Bass is a direct child of the root, so its selection survives the update and is announced
    // once.
    tree->update (true);
    EXPECT_EQ (selected()->path, folder ("Bass"));
    EXPECT_EQ (messages(), 1);

    row ("Bass")->setOpen (true);
    auto* deep = row ("Bass/Deep");
    ASSERT_NE (deep, nullptr);
    deep->setSelected (true, true, juce::dontSendNotification);
    tree->itemClicked (deep);
    messages();
    // The update leaves Bass closed, so Bass/Deep has no row left to select. The current folder
    // still names it, and no message is sent.
    tree->update (true);
    EXPECT_EQ (selected(), nullptr);
    EXPECT_EQ (messages(), 0);
    EXPECT_EQ (tree->getCurrentFolder(), folder ("Bass/Deep"));
    EXPECT_FALSE (row ("Bass")->isOpen());

    // Without a current preset, update(false) selects the root.
    tree->update (false);
    EXPECT_EQ (selected(), tree->rootRow());
}

TEST_F (TreeTest, ClosingAFolderSelectsItOnlyWhenTheSelectionIsInside)
{
    row ("Bass")->setOpen (true);
    auto* deep = row ("Bass/Deep");
    deep->setSelected (true, true, juce::dontSendNotification);
    tree->itemClicked (deep);
    messages();
    // The selected row is about to vanish, so the selection moves up to Bass, while the current
    // folder stays at Bass/Deep and listeners hear nothing.
    row ("Bass")->setOpen (false);
    EXPECT_EQ (selected(), row ("Bass"));
    EXPECT_EQ (tree->getCurrentFolder(), folder ("Bass/Deep"));
    EXPECT_EQ (messages(), 0);

    // A sibling whose name starts with the closed folder's is not inside it.
    row ("Bass")->setOpen (true);
    row ("Bass2")->setSelected (true, true, juce::dontSendNotification);
    row ("Bass")->setOpen (false);
    EXPECT_EQ (tree->getNumSelectedItems(), 1);
    EXPECT_EQ (selected(), row ("Bass2"));
}

TEST_F (TreeTest, PressesOnTheToggleColumnSelectNothing)
{
    SKIP_WITHOUT_DISPLAY();
    WidgetTest::parkPointer();
    tree->addToDesktop (0);
    tree->setVisible (true);
    UiTest::pumpMessages (50);
    auto* item = row ("Bass2");   // no sub-folders: no toggle shown
    auto* component = tree->componentOf (item);
    ASSERT_NE (component, nullptr);
    EXPECT_FALSE (component->toggle->isVisible());
    // The toggle column swallows presses even on a row without a toggle: x = 10 selects nothing, x
    // = 60 below selects the row.
    component->mouseDown (UiTest::mouseEvent (*component, { 10.0f, 10.0f }));
    EXPECT_EQ (selected(), tree->rootRow());
    EXPECT_EQ (messages(), 0);
    component->mouseDown (UiTest::mouseEvent (*component, { 60.0f, 10.0f }));
    EXPECT_EQ (selected(), item);
    EXPECT_EQ (tree->getCurrentFolder(), folder ("Bass2"));
    EXPECT_EQ (messages(), 1);
}

TEST_F (TreeTest, DropsMoveOnlyWantedFilesAndAskOncePerClash)
{
    const auto outside = x.tree.folder ("downloads");
    outside.createDirectory();
    const auto taken = x.tree.folder ("comp/Bass2/b.fxcompstate");
    const auto takenBytes = bytesOf (taken);
    struct Case { const char* what; int answer; bool replaced; };
    // The No case must run first: takenBytes is read once before the loop, and a Yes replaces that
    // file for good.
    for (const auto& c : { Case { "clash answered No", 0, false }, Case { "clash answered Yes", 1, true } })
    {
        ScriptedDialogService dialogs;
        dialogs.answers = { c.answer };
        ZnDialogService::ScopedOverride use (dialogs);
        // Sources are written anew in each pass because an accepted drop moves them away.
        const auto fresh = PresetTree::write (outside.getChildFile ("new.fxcompstate"));
        // Different attributes give this file other bytes than the one in Bass2, so a replacement
        // can be told from a refusal.
        const auto clash = PresetTree::write (outside.getChildFile ("b.fxcompstate"), "Author=\"Other\" Category=\"Pop\" Rating=\"0\"");
        const auto clashBytes = bytesOf (clash);
        const auto unrelated = outside.getChildFile ("notes.txt");
        unrelated.replaceWithText ("keep me");
        const juce::StringArray dropped { fresh.getFullPathName(), clash.getFullPathName(), unrelated.getFullPathName() };

        // One wanted file is enough for a mixed drop to be of interest; the text file alone is
        // not.
        ASSERT_TRUE (tree->isInterestedInFileDrag (dropped));
        EXPECT_FALSE (tree->isInterestedInFileDrag ({ unrelated.getFullPathName() }));
        const auto y = row ("Bass2")->getItemPosition (true).getCentreY();
        tree->filesDropped (dropped, 20, y);
        UiTest::pumpMessages (20);

        const auto shown = boxes (dialogs);
        // Of the three dropped files just b.fxcompstate clashes: new.fxcompstate moves without a
        // question and notes.txt is left where it was.
        ASSERT_EQ (shown.size(), 1u) << c.what;
        EXPECT_EQ (shown[0].title, "Warning");
        EXPECT_EQ (shown[0].message, juce::translate ("ExistingFileWarning"));
        EXPECT_EQ (shown[0].button1, "Yes");
        EXPECT_EQ (shown[0].button2, "No");
        EXPECT_TRUE (x.tree.folder ("comp/Bass2/new.fxcompstate").existsAsFile()) << c.what;
        EXPECT_TRUE (unrelated.existsAsFile()) << c.what;
        EXPECT_FALSE (x.tree.folder ("comp/Bass2/notes.txt").exists()) << c.what;
        EXPECT_EQ (clash.existsAsFile(), ! c.replaced) << c.what;
        EXPECT_EQ (bytesOf (taken) == takenBytes, ! c.replaced) << c.what;
        if (c.replaced)
            EXPECT_EQ (bytesOf (taken), clashBytes);
        else
            EXPECT_EQ (bytesOf (clash), clashBytes);
        // Without this, new.fxcompstate would clash in the second pass and raise another question.
        x.tree.folder ("comp/Bass2/new.fxcompstate").deleteFile();
    }
}

TEST_F (TreeTest, DragHighlightFollowsRowsThatAcceptTheFiles)
{
    SKIP_WITHOUT_DISPLAY();
    const auto file = PresetTree::write (x.tree.folder ("downloads/d.fxcompstate"));
    const auto y = row ("Bass")->getItemPosition (true).getCentreY();
    tree->fileDragEnter ({ file.getFullPathName() }, 20, y);
    ASSERT_NE (tree->highlight, nullptr);
    EXPECT_EQ (tree->highlight->target, row ("Bass"));
    EXPECT_EQ (tree->highlight->getHeight(), 26);
    const auto y2 = row ("Bass2")->getItemPosition (true).getCentreY();
    // Moving to another row retargets the highlight from Bass to Bass2 without leaving the tree
    // first.
    tree->fileDragMove ({ file.getFullPathName() }, 20, y2);
    ASSERT_NE (tree->highlight, nullptr);
    EXPECT_EQ (tree->highlight->target, row ("Bass2"));
    tree->fileDragExit ({ file.getFullPathName() });
    EXPECT_EQ (tree->highlight, nullptr);
    // Files the library does not want: no highlight.
    tree->fileDragEnter ({ x.tree.folder ("downloads/x.txt").getFullPathName() }, 20, y);
    EXPECT_EQ (tree->highlight, nullptr);
}

/*
 * Drives the effect and global preset save dialogs by setting their fields and clicking their
 * buttons, then checks the files written, the boxes shown and the change messages sent. The shared
 * fixture routes message boxes and file choosers to a scripted service, which replies from
 * prepared answers and files and records the requests. An effect save composes a path from folder,
 * name and extension, asks before replacing a preset, writes it, hides the dialog and notifies the
 * listener. A refused or failed save leaves the dialog open and the existing files untouched.
 */
#include "PresetUiFixture.h"
#include "ui/FXPresetSaveDialog.h"
#include "ui/GlobalPresetSaveDialog.h"
#include "ui/PresetFileLoader.h"

#include <gtest/gtest.h>

using namespace preset_ui;

namespace
{
struct DialogTest : ::testing::Test
{
    void SetUp() override
    {
        // Replies come back within the click, so the result can be checked right after it; the
        // test about waiting questions switches this off.
        dialogs.deliverSynchronously = true;
    }

    // Returns a new visible dialog, because tests use isVisible as the sign of a finished or
    // closed one. The dialog picks up the library's template when it is made, so template changes
    // must come before this call.
    std::unique_ptr<FXPresetSaveDialog> dialog (PresetType kind = Compressor)
    {
        auto d = std::make_unique<FXPresetSaveDialog> (&changes, x.list.get(), kind);
        d->setVisible (true);
        return d;
    }

    Fixture x;
    // Declared ahead of the override that refers to it: members are destroyed in reverse order, so
    // the override ends while the service still exists.
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride use { dialogs };
    ChangeCounter changes;
};
} // namespace

TEST_F (DialogTest, NameChecksShowTheirTextsAndWriteNothing)
{
    x.tree.folder ("comp/Dir.fxcompstate").createDirectory();
    struct Case { const char* name; const char* text; };
    // The cases keep raw pointers into this string, so it has to stay a named local that outlives
    // the loop.
    const juce::String forbidden = "Name cannot contain /\\:*.?\"<>|";
    for (const auto& c : { Case { "", "Name cannot be empty." }, Case { "live.set", forbidden.toRawUTF8() },
                           Case { "a/b", forbidden.toRawUTF8() }, Case { "a\\b", forbidden.toRawUTF8() },
                           Case { "x:y", forbidden.toRawUTF8() }, Case { "what?", forbidden.toRawUTF8() },
                           Case { "<i>", forbidden.toRawUTF8() }, Case { "a|b", forbidden.toRawUTF8() },
                           Case { "\"q\"", forbidden.toRawUTF8() }, Case { "*", forbidden.toRawUTF8() },
                           Case { "Dir", "A folder with this name already exists." } })
    {
        dialogs.requests.clear();
        auto d = dialog();
        d->nameField_->setText (c.name, juce::dontSendNotification);
        click (*d->saveButton_);
        const auto shown = boxes (dialogs);
        ASSERT_EQ (shown.size(), 1u) << c.name;
        EXPECT_EQ (shown[0].title, "Olvar Sound");
        EXPECT_EQ (shown[0].message, juce::String (c.text)) << c.name;
        EXPECT_EQ (shown[0].iconType, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (shown[0].associatedComponent, nullptr);   // the system's box
        EXPECT_TRUE (d->isVisible());
    }
    EXPECT_TRUE (x.tree.folder ("comp/Dir.fxcompstate").isDirectory());
    // The search is recursive and counts files but not folders, so the Dir folder does not disturb
    // the zero.
    EXPECT_EQ (x.tree.folder ("comp").findChildFiles (juce::File::findFiles, true).size(), 0);
    EXPECT_EQ (changes.count, 0);
}

TEST_F (DialogTest, ANameOfSpacesIsSavedAndLoadsBackEqual)
{
    x.list->setParameter (FX_Comp_Thres, -33.0f);
    x.list->setParameter (FX_Comp_Ratio, 6.0f);
    // Values are captured before saving, then the parameters are moved away (-33 to 0, 6 to 1)
    // before loading, so equality has to come from the file.
    const auto saved = x.values();
    auto d = dialog();
    d->nameField_->setText ("   ", juce::dontSendNotification);
    click (*d->saveButton_);
    const auto file = x.tree.folder ("comp/   .fxcompstate");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (d->isVisible());
    UiTest::pumpMessages (20);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (x.library (Compressor).getCurrentPresetInfo().path, file.getFullPathName());

    x.list->setParameter (FX_Comp_Thres, 0.0f);
    x.list->setParameter (FX_Comp_Ratio, 1.0f);
    ASSERT_TRUE (PresetFileLoader::load (x.library (Compressor), file.getFullPathName()));
    EXPECT_EQ (differences (x.values(), saved), "");
}

TEST_F (DialogTest, GlobalPresetSavesLoadBackEqual)
{
    x.list->setParameter (FX_Comp_Thres, -12.0f);
    x.list->setParameter (FX_Delay_Send, 0.4f);
    const auto saved = x.values();
    GlobalPresetSaveDialog d (&changes, x.list.get());
    d.nameField_->setText ("Whole", juce::dontSendNotification);
    d.typeBox_->setSelectedId (5, juce::dontSendNotification);
    click (*d.saveButton_);
    const auto file = x.tree.folder ("global/Whole.qelstate");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("Type=\"Slap\""));
    x.list->setParameter (FX_Comp_Thres, 0.0f);
    x.list->setParameter (FX_Delay_Send, 0.0f);
    ASSERT_TRUE (PresetFileLoader::load (x.library (Global), file.getFullPathName()));
    EXPECT_EQ (differences (x.values(), saved), "");
}

TEST_F (DialogTest, NoPresetFileIsLostUnlessTheUserSaidYes)
{
    const auto keep = x.compressor ("Keep", -10.0f);
    // The bytes are read once, before the loop, so the case that replaces the file has to stay
    // last; a case after it would compare against outdated content.
    const auto original = bytesOf (keep);
    const auto plain = x.tree.folder ("comp/notes.txt");
    plain.replaceWithText ("not a folder");
    const auto plainBytes = bytesOf (plain);

    // One row of the table: prepare sets up the dialog before Save is clicked, answers and files
    // script the replies, and replaced decides the expected file content, visibility and change
    // count. In files, an empty juce::File plays a cancelled chooser; in answers, 0 is No and 1 is
    // Yes.
    struct Case
    {
        const char* what;
        std::function<void (FXPresetSaveDialog&)> prepare;
        std::deque<int> answers;
        std::deque<juce::File> files;
        bool replaced;
        const char* lastBox;   // the last box's text, "" for none
    };
    const auto& comp = x.tree.folder ("comp");
    const std::vector<Case> cases {
        { "overwrite answered No", [] (FXPresetSaveDialog& d) { d.nameField_->setText ("Keep", juce::dontSendNotification); },
          { 0 }, {}, false, PresetSaveDialog::replaceText },
        { "Browse cancelled", [] (FXPresetSaveDialog& d) { d.nameField_->setText ("Keep", juce::dontSendNotification); click (*d.browseButton_); },
          { 0 }, { juce::File() }, false, PresetSaveDialog::replaceText },
        { "folder removed after the dialog opened",
          [&] (FXPresetSaveDialog& d)
          {
              // The folder exists when chosen and is gone by the time Save is clicked, so writing
              // fails; the final check also proves the save did not create it again.
              comp.getChildFile ("Gone").createDirectory();
              d.targetFolder_ = comp.getChildFile ("Gone").getFullPathName();
              comp.getChildFile ("Gone").deleteRecursively();
              d.nameField_->setText ("Keep", juce::dontSendNotification);
          },
          {}, {}, false, PresetSaveDialog::failedText },
        { "folder path through a regular file",
          [&] (FXPresetSaveDialog& d)
          {
              // notes.txt is a regular file, so no folder can exist at notes.txt/sub and the save
              // has to fail without touching its bytes.
              d.targetFolder_ = plain.getChildFile ("sub").getFullPathName();
              d.nameField_->setText ("Keep", juce::dontSendNotification);
          },
          {}, {}, false, PresetSaveDialog::failedText },
        { "overwrite answered Yes", [] (FXPresetSaveDialog& d) { d.nameField_->setText ("Keep", juce::dontSendNotification); },
          { 1 }, {}, true, PresetSaveDialog::replaceText },
    };

    for (const auto& c : cases)
    {
        dialogs.requests.clear();
        dialogs.answers = c.answers;
        dialogs.files = c.files;
        changes.count = 0;
        x.library (Compressor).usePreset (keep.getFullPathName(), false);
        auto d = dialog();
        // Changing the threshold after Keep is in use makes the state to be saved differ from the
        // file (-44 against -10), so a replacement shows up in its bytes.
        x.list->setParameter (FX_Comp_Thres, -44.0f);
        c.prepare (*d);
        click (*d->saveButton_);
        UiTest::pumpMessages (10);

        const auto shown = boxes (dialogs);
        ASSERT_FALSE (shown.empty()) << c.what;
        EXPECT_EQ (shown.back().message, juce::String (c.lastBox)) << c.what;
        EXPECT_EQ (shown.back().title, "Warning") << c.what;
        EXPECT_NE (shown.back().associatedComponent, nullptr) << c.what;   // the white box
        EXPECT_EQ (bytesOf (plain), plainBytes) << c.what;
        EXPECT_EQ (bytesOf (keep) == original, ! c.replaced) << c.what;
        EXPECT_EQ (d->isVisible(), ! c.replaced) << c.what;
        EXPECT_EQ (changes.count, c.replaced ? 1 : 0) << c.what;
    }
    EXPECT_TRUE (keep.loadFileAsString().contains ("Value=\"-44.0\""));
    EXPECT_FALSE (comp.getChildFile ("Gone").exists());
}

TEST_F (DialogTest, ReplacingUpdatesTheLibrarysEntry)
{
    const auto keep = x.compressor ("Keep", -10.0f);
    auto& lib = x.library (Compressor);
    const auto entries = lib.presets.size();
    MessageRecorder messages (lib);
    dialogs.answers = { 1 };
    auto d = dialog();
    d->nameField_->setText ("Keep", juce::dontSendNotification);
    click (*d->saveButton_);
    EXPECT_EQ (lib.presets.size(), entries);
    EXPECT_TRUE (messages.deliver().contains ("3:" + keep.getFullPathName()));
}

TEST_F (DialogTest, BrowseTakesFolderAndNameButNotTheExtension)
{
    const auto other = x.tree.folder ("comp/other");
    other.createDirectory();
    auto d = dialog();
    const auto before = d->targetFolder_;

    // The preset extension alone is removed, not everything after the first dot:
    // live.set.fxcompstate gives live.set. The remaining dot is a forbidden character, so Save
    // then refuses the name.
    dialogs.files = { other.getChildFile ("live.set.fxcompstate") };
    click (*d->browseButton_);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0].file;
    EXPECT_TRUE (request.save);
    // The chooser must not ask about replacing, since the dialog puts that question itself on
    // Save.
    EXPECT_FALSE (request.askBeforeReplacing);
    EXPECT_EQ (request.title, "Save File As");
    EXPECT_EQ (request.patterns, "*.fxcompstate");
    EXPECT_EQ (request.initialLocation.getFullPathName(), before);
    EXPECT_EQ (d->nameField_->getText(), "live.set");
    EXPECT_EQ (d->targetFolder_, other.getFullPathName());
    click (*d->saveButton_);
    EXPECT_EQ (boxes (dialogs).back().message, "Name cannot contain /\\:*.?\"<>|");

    // A foreign extension is dropped too: Loud.txt becomes Loud and is saved as Loud.fxcompstate.
    dialogs.files = { other.getChildFile ("Loud.txt") };
    click (*d->browseButton_);
    EXPECT_EQ (d->nameField_->getText(), "Loud");
    click (*d->saveButton_);
    EXPECT_TRUE (other.getChildFile ("Loud.fxcompstate").existsAsFile());
    EXPECT_FALSE (other.getChildFile ("Loud.txt").exists());
}

TEST_F (DialogTest, PressesWhileAQuestionOrChooserWaitsAreIgnored)
{
    // Requests now stay unanswered until messages are pumped, which opens the window in which
    // further clicks must do nothing.
    dialogs.deliverSynchronously = false;
    const auto keep = x.compressor ("Keep", -10.0f);
    auto d = dialog();
    d->nameField_->setText ("Keep", juce::dontSendNotification);
    click (*d->saveButton_);
    click (*d->saveButton_);
    click (*d->browseButton_);
    EXPECT_EQ (dialogs.requests.size(), 1u);
    EXPECT_TRUE (d->isWaitingForAnswer());
    UiTest::pumpMessages (20);   // "No"
    EXPECT_FALSE (d->isWaitingForAnswer());

    // The same with the roles swapped: while the chooser is pending, Save adds no request, so the
    // total goes from 1 to 2 and not to 3.
    click (*d->browseButton_);
    click (*d->saveButton_);
    EXPECT_EQ (dialogs.requests.size(), 2u);
    UiTest::pumpMessages (20);
}

TEST_F (DialogTest, TemplateDefaultsAndClose)
{
    auto& lib = x.library (Compressor);
    lib.presetTemplate.category = "rock";
    lib.presetTemplate.author = "Ann";
    lib.presetTemplate.name = "Fat";
    lib.presetTemplate.path = x.tree.folder ("comp/sub/Fat.fxcompstate").getFullPathName();
    auto d = dialog();
    EXPECT_EQ (d->categoryBox_->getSelectedId(), 1);
    EXPECT_EQ (d->authorField_->getText(), "Ann");
    EXPECT_EQ (d->nameField_->getText(), "Fat");
    EXPECT_EQ (d->targetFolder_, x.tree.folder ("comp/sub").getFullPathName());
    EXPECT_EQ (d->title_, "FX-Comp");
    EXPECT_EQ (d->composePath(), x.tree.folder ("comp/sub/Fat.fxcompstate").getFullPathName());

    // A category the box does not hold leaves it without a selection, which ComboBox reports as id
    // 0.
    lib.presetTemplate.category = "Polka";
    auto none = dialog();
    EXPECT_EQ (none->categoryBox_->getSelectedId(), 0);

    click (*d->closeButton_);
    UiTest::pumpMessages (10);
    EXPECT_FALSE (d->isVisible());
    EXPECT_EQ (changes.count, 0);
}

TEST_F (DialogTest, NoCategoryChosen)
{
    // With no category the two dialogs differ: the effect dialog writes Rock, the global one an
    // empty attribute.
    x.library (Compressor).presetTemplate.category = "";
    auto d = dialog();
    d->nameField_->setText ("NoCat", juce::dontSendNotification);
    click (*d->saveButton_);
    EXPECT_TRUE (x.tree.folder ("comp/NoCat.fxcompstate").loadFileAsString().contains ("Category=\"Rock\""));

    x.library (Global).presetTemplate.category = "";
    GlobalPresetSaveDialog g (nullptr, x.list.get());
    g.nameField_->setText ("NoCat", juce::dontSendNotification);
    click (*g.saveButton_);
    EXPECT_TRUE (x.tree.folder ("global/NoCat.qelstate").loadFileAsString().contains ("Category=\"\""));
}

TEST_F (DialogTest, EffectDialogLook)
{
    auto& lib = x.library (Reverb);
    lib.presetTemplate.name = "Hall";
    lib.presetTemplate.author = "Olvar Sound";
    lib.presetTemplate.category = "Jazz";
    // The path, like the other template texts, is a fixed literal; whatever of them is drawn has
    // to match the stored picture on any machine.
    lib.presetTemplate.path = "/presets/FX-Reverb/Hall.fxreverbstate";
    FXPresetSaveDialog d (nullptr, x.list.get(), Reverb);
    EXPECT_TRUE (UiTest::matchesGolden (UiTest::render (d), "preset-save-fx"));
}

/*
 * Drives the preset bar through its buttons and compares what it shows with the library's current
 * preset and the live parameters. Most tests put preset files in a temporary tree, build a bar on
 * the library of one kind, click, and then read the displayed name. Loads take effect within the
 * click, while news from the save dialog and the browser window comes as messages, so those tests
 * pump before they check. A scripted dialog service records the questions asked and supplies the
 * answers.
 */
#include "PresetUiFixture.h"
#include "ui/GlobalPresetSaveDialog.h"
#include "ui/PresetComponent.h"
#include "ui/ZnPresetLoadingWindow.h"

#include <gtest/gtest.h>

using namespace preset_ui;

TEST (PresetBar, ButtonsSpanTheBarOfEachLook)
{
    Fixture x;
    // Positions are left edges. In the dark look the name starts at 29 and is 150 wide, so it ends
    // at 179 and the next button follows after 3 pixels at 182. The white look is 50 pixels wider
    // and the name button takes all of it, 150 to 200, which shifts the two buttons on its right
    // by the same 50.
    struct Case { bool white; int width, name, next, save; };
    for (const auto& c : { Case { false, 240, 150, 182, 214 }, Case { true, 290, 200, 232, 264 } })
    {
        PlainBar bar (x.list.get(), Compressor, nullptr, c.white);
        bar.resized();
        EXPECT_EQ (bar.getBarWidth(), c.width);
        EXPECT_EQ (bar.prevButton_->getBounds(), juce::Rectangle<int> (0, 0, 26, 26));
        EXPECT_EQ (bar.nameButton_->getBounds(), juce::Rectangle<int> (29, 0, c.name, 26));
        EXPECT_EQ (bar.nextButton_->getX(), c.next);
        EXPECT_EQ (bar.saveButton_->getRight(), c.width);
        EXPECT_EQ (bar.saveButton_->getX(), c.save);
    }
}

TEST (PresetBar, LibraryByKind)
{
    Fixture x;
    // The slots of fxPresets_ are Compressor 0, EQ 1, Echo 2 and Reverb 3. A change in that order
    // would hand a bar another effect's files, so the kinds are checked one by one by pointer.
    EXPECT_EQ (PresetComponentBase::managerFor (x.list.get(), Global, nullptr), x.list->globalPresets_.get());
    EXPECT_EQ (PresetComponentBase::managerFor (x.list.get(), Compressor, nullptr), x.list->fxPresets_[0].get());
    EXPECT_EQ (PresetComponentBase::managerFor (x.list.get(), Echo, nullptr), x.list->fxPresets_[2].get());
    EXPECT_EQ (PresetComponentBase::managerFor (x.list.get(), EQ, nullptr), x.list->fxPresets_[1].get());
    EXPECT_EQ (PresetComponentBase::managerFor (x.list.get(), Reverb, nullptr), x.list->fxPresets_[3].get());
    // These kinds have no library of their own, so callers of managerFor must be ready for null.
    for (auto kind : { FXRack, Chord, Riff })
        EXPECT_EQ (PresetComponentBase::managerFor (x.list.get(), kind, nullptr), nullptr) << kind;
    // No instrument, or a database that is not supported: no tuning library.
    EXPECT_EQ (getTuneFileManager (x.list.get(), nullptr), nullptr);
    x.instrument.setDbName ("Other");
    EXPECT_EQ (getTuneFileManager (x.list.get(), &x.instrument), nullptr);
    // The same instrument object now gets a library: the database name is looked up at the call,
    // not remembered from the earlier refusals.
    x.instrument.setDbName (LocalAppInfo::getInstance().getSupportedDBName (0));
    EXPECT_EQ (getTuneFileManager (x.list.get(), &x.instrument), x.list->tuningPresets_[0].get());
}

TEST (PresetBar, NextAndPreviousCrossFoldersWrapAndLoad)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    x.compressor ("A/a1", -10.0f);
    x.compressor ("A/a2", -20.0f);
    x.compressor ("B/b1", -30.0f);
    auto& lib = x.library (Compressor);
    // Made current before the bar exists, so the name checked below is one the bar picked up while
    // it was built.
    lib.usePreset (x.tree.folder ("comp/A/a1.fxcompstate").getFullPathName(), false);
    PresetComponent bar (x.list.get(), Compressor);
    EXPECT_EQ (bar.getDisplayedName(), "a1");

    struct Step { bool next; const char* name; float thres; };
    // Next goes a1, a2, then over the folder border to b1, and wraps to a1. Previous from a1 wraps
    // the other way to b1, then a2. The thresholds differ per file, so a step that changed the
    // name without loading would be caught.
    for (const auto& s : { Step { true, "a2", -20.0f }, Step { true, "b1", -30.0f }, Step { true, "a1", -10.0f },
                           Step { false, "b1", -30.0f }, Step { false, "a2", -20.0f } })
    {
        click (s.next ? *bar.nextButton_ : *bar.prevButton_);
        EXPECT_EQ (bar.getDisplayedName(), s.name);
        EXPECT_EQ (lib.getCurrentPresetInfo().name, s.name);
        EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), s.thres) << s.name;
    }
}

TEST (PresetBar, AFileThatFailsToLoadIsNotMadeCurrentAndIsTriedAgain)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    const auto a = x.compressor ("a", -10.0f);
    const auto b = x.compressor ("b", -20.0f);
    auto& lib = x.library (Compressor);
    lib.usePreset (a.getFullPathName(), false);
    // b is listed but no longer a compressor preset.
    const auto good = b.loadFileAsString();
    b.replaceWithText ("<?xml version=\"1.0\"?>\n<Reverb Author=\"x\"/>");
    PresetComponent bar (x.list.get(), Compressor);
    // Neither file holds -1, so if this value survives the click, nothing was applied, not even in
    // part.
    x.list->setParameter (FX_Comp_Thres, -1.0f);
    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    ZnDialogService::ScopedOverride use (dialogs);

    // The step from a leads to b, which is refused because its root element is a Reverb. The name,
    // the library's current preset and the parameter must all stay with a.
    click (*bar.nextButton_);
    EXPECT_EQ (bar.getDisplayedName(), "a");
    EXPECT_EQ (lib.getCurrentPresetInfo().path, a.getFullPathName());
    EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -1.0f);
    // The bar says why nothing changed.
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_TRUE (dialogs.requests[0].box.message.contains ("\"b\" could not be loaded"));

    // With a still current, the next click aims at b again. Had the failed click made b current,
    // this one would wrap round to a instead.
    b.replaceWithText (good);
    click (*bar.nextButton_);
    EXPECT_EQ (bar.getDisplayedName(), "b");
    EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -20.0f);
}

TEST (PresetBar, GlobalPresetsLoadThroughTheProcessor)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    auto& lib = x.library (Global);
    const auto path = x.tree.folder ("global/Warm.qelstate").getFullPathName();
    x.list->setParameter (FX_Comp_Thres, -24.0f);
    ASSERT_TRUE (XRDPresetBinding::saveGlobalPreset (*x.list, lib, path, "Me", "Jazz", "Slap"));
    lib.refreshContent();
    // Leaves the library without a current preset, so the click has to find Warm from no position
    // at all.
    lib.currentIndex = -1;
    // Moves the parameter away from the saved -24, so that the value at the end can come from the
    // load alone.
    x.list->setParameter (FX_Comp_Thres, 0.0f);

    PresetComponent bar (x.list.get(), Global);
    click (*bar.nextButton_);
    // A global preset is applied as a whole state through the plug-in interface, once per click.
    EXPECT_EQ (x.api.stateLoads, 1);
    EXPECT_EQ (bar.getDisplayedName(), "Warm");
    EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -24.0f);
}

TEST (PresetBar, AnEmptyLibraryLoadsNothing)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    PresetComponent bar (x.list.get(), Reverb);
    // Taken after the bar is built, so the comparison covers the two clicks and nothing the
    // constructor does.
    const auto before = x.values();
    click (*bar.nextButton_);
    click (*bar.prevButton_);
    EXPECT_EQ (x.values(), before);
}

TEST (PresetBar, ASecondSaveClickReplacesTheDialogAndTheOldQuestionIsIgnored)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    const auto file = x.compressor ("Keep", -10.0f);
    const auto original = bytesOf (file);
    x.library (Compressor).usePreset (file.getFullPathName(), false);
    ScriptedDialogService dialogs;
    // Delivery is not synchronous here, so the answer waits in the message queue until the pump
    // below. That gap is what lets the second click get in between question and answer.
    dialogs.answers = { 1 };   // "Yes", delivered after the dialog is gone
    ZnDialogService::ScopedOverride use (dialogs);

    PresetComponent bar (x.list.get(), Compressor);
    click (*bar.saveButton_);
    // Valid until the next click on the save button, which destroys this dialog. After that the
    // test goes through bar.saveDialog_ again.
    auto* first = bar.saveDialog_.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getWidth(), 520);
    EXPECT_EQ (first->getHeight(), 316);
    EXPECT_TRUE (first->isOnDesktop());
    // The file was written with -10. If the late answer were still obeyed, the save would write
    // -40 and the byte comparison would show it.
    x.list->setParameter (FX_Comp_Thres, -40.0f);
    click (*first->saveButton_);   // asks to replace "Keep"
    ASSERT_EQ (boxes (dialogs).size(), 1u);

    click (*bar.saveButton_);
    EXPECT_NE (bar.saveDialog_.get(), nullptr);
    UiTest::pumpMessages (30);   // the "Yes" arrives for the destroyed dialog
    EXPECT_EQ (bytesOf (file), original);
    // The new dialog must not inherit the old one's pending question, or its own first answer
    // could be mistaken.
    EXPECT_FALSE (bar.saveDialog_->isWaitingForAnswer());
}

TEST (PresetBar, GlobalSaveDialogTakesTheTemplatesType)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride use (dialogs);
    auto& lib = x.library (Global);
    PresetComponent bar (x.list.get(), Global);
    struct Case { const char* type; int id; };
    // An id of 0 means that the combo box has nothing selected, which is the result for a text
    // that matches no entry. The template is read when the dialog opens, and each click opens a
    // new one, so the cases don't affect each other.
    for (const auto& c : { Case { "Strum", 3 }, Case { "Other", 6 }, Case { "lead", 0 }, Case { "", 0 } })
    {
        lib.presetTemplate.type = c.type;
        click (*bar.saveButton_);
        auto* dialog = dynamic_cast<GlobalPresetSaveDialog*> (bar.saveDialog_.get());
        ASSERT_NE (dialog, nullptr);
        // 26 pixels taller than the 316 of an effect's save dialog.
        EXPECT_EQ (dialog->getHeight(), 342);
        EXPECT_EQ (dialog->typeBox_->getSelectedId(), c.id) << c.type;
    }
}

TEST (PresetBar, SavedAndBrowserLoadedPresetsShowTheirName)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride use (dialogs);
    PresetComponent bar (x.list.get(), Echo);
    click (*bar.saveButton_);
    bar.saveDialog_->nameField_->setText ("Slapback", juce::dontSendNotification);
    click (*bar.saveDialog_->saveButton_);
    // The dialog hides within the click, but the bar's name is checked after the pump, because it
    // follows by message.
    EXPECT_FALSE (bar.saveDialog_->isVisible());
    UiTest::pumpMessages (20);
    EXPECT_EQ (bar.getDisplayedName(), "Slapback");

    // Another preset made current elsewhere shows after the window's message.
    x.list->setParameter (FX_Delay_Send, 0.25f);
    // Saving under a second name moves the bar off Slapback, so its return at the end is a real
    // change.
    click (*bar.saveButton_);
    bar.saveDialog_->nameField_->setText ("Room", juce::dontSendNotification);
    click (*bar.saveDialog_->saveButton_);
    UiTest::pumpMessages (20);
    bar.openBrowser();
    x.library (Echo).usePreset (x.tree.folder ("echo/Slapback.fxechostate").getFullPathName(), false);
    // Sent by hand in place of a load in the browser. The message carries no preset; the bar has
    // to ask the library which one is current.
    bar.browserWindow_->sendChangeMessage();
    UiTest::pumpMessages (20);
    EXPECT_EQ (bar.getDisplayedName(), "Slapback");
}

// Every effect view and the header hold a bar: bars alone put no window on
// the desktop (a hidden browser window per bar came up with each page). The
// first click on a name builds that bar's browser; later clicks show the
// same window again; the bar takes it down with itself.
TEST (PresetBar, TheBrowserWindowIsBuiltAtTheFirstClickOnTheName)
{
    SKIP_WITHOUT_DISPLAY();
    Fixture x;
    auto& library = x.library (EQ);
    ASSERT_FALSE (library.extensions.isEmpty());
    const auto preset = x.tree.folder ("eq/Warm." + library.extensions[0]);
    ASSERT_TRUE (XRDPresetBinding::saveFXPreset (*x.list, library, preset.getFullPathName(), "Me", 0));
    auto& desktop = juce::Desktop::getInstance();
    // Other components may already be on the desktop, so the counts below are relative to this
    // one.
    const int before = desktop.getNumComponents();
    {
        std::vector<std::unique_ptr<PresetComponent>> bars;
        for (auto kind : { Global, Compressor, EQ, Echo, Reverb })
            bars.push_back (std::make_unique<PresetComponent> (x.list.get(), kind));
        EXPECT_EQ (desktop.getNumComponents(), before);
        for (const auto& bar : bars)
            EXPECT_EQ (bar->browserWindow_, nullptr) << bar->kind_;

        auto& eqBar = *bars[2];
        click (*eqBar.nameButton_);
        ASSERT_NE (eqBar.browserWindow_, nullptr);
        auto* window = eqBar.browserWindow_.get();
        EXPECT_TRUE (window->isVisible());
        // Compared by address: the browser must work on the very library the EQ bar uses, or a
        // load there would not reach the bar.
        EXPECT_EQ (&window->body->manager, x.list->fxPresets_[1].get());
        EXPECT_EQ (window->body->getNumRows(), 1);
        EXPECT_EQ (desktop.getNumComponents(), before + 1);
        for (const auto& bar : bars)
            if (bar.get() != &eqBar)
            {
                EXPECT_EQ (bar->browserWindow_, nullptr) << bar->kind_;
            }

        // Closing hides the window without destroying it, so the pointer stays valid and the next
        // click shows the same object.
        window->closeButtonPressed();
        click (*eqBar.nameButton_);
        EXPECT_EQ (eqBar.browserWindow_.get(), window);
        EXPECT_TRUE (window->isVisible());
        EXPECT_EQ (desktop.getNumComponents(), before + 1);
    }
    // The bars went out of scope above. Pending messages are run first so that the count sees the
    // settled desktop.
    UiTest::pumpMessages (10);
    EXPECT_EQ (desktop.getNumComponents(), before);
}

TEST (PresetBarLook, DarkAndWhiteBars)
{
    Fixture x;
    struct Case { bool white; const char* name; const char* golden; };
    for (const auto& c : { Case { false, "Warm Finger", "preset-bar" }, Case { true, "*Default", "preset-bar-white" } })
    {
        PlainBar bar (x.list.get(), c.white ? Tune : Compressor, nullptr, c.white);
        bar.setDisplayedName (c.name);
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        {
            juce::Graphics g (image);
            // An opaque backdrop in the tone of the look, so parts the bar leaves unpainted have a
            // fixed colour in the picture.
            g.fillAll (juce::Colour (c.white ? 0xfff6f6f6 : 0xff303030));
            // Paints the bar and its children straight into the image, which needs no window and
            // so no display.
            bar.paintEntireComponent (g, false);
        }
        EXPECT_TRUE (UiTest::matchesGolden (image, c.golden)) << c.golden;
    }
}

// The riff page while its riff is replaced as a whole (undo, New, Clear All,
// dice, browser load, MIDI import, state restores, a global preset load),
// with notes selected and the bend editor open: nothing reads a freed note
// (run under AddressSanitizer), and the page shows the new riff once the
// controller has polled.
#include "RiffFileFixture.h"
#include "RiffMapFixture.h"
#include "RiffPageFixture.h"

#include "../ui/ScriptedDialogService.h"
#include "editor/ZnRiffDicePanelV3.h"
#include "editor/ZnRiffFileOperations.h"
#include "foundation/LocalAppInfo.h"
#include "riffbox/ZnRiffFile.h"
#include "ui/PresetFileLoader.h"
#include "ui/RiffPresetContent.h"
#include "ui/ZnRiffLoadWindowV1.h"

#include <atomic>
#include <thread>

using namespace editor_test;

namespace
{
struct RiffPageReplace : RiffPage
{
    void TearDown() override
    {
        if (scratch.exists())
            scratch.deleteRecursively();
        if (libraryRiff.existsAsFile())
            libraryRiff.deleteFile();
        RiffPage::TearDown();
    }

    /** Notes on two strings and the FX lane, one edit recorded, both string
        notes selected and the bend editor open on the first. */
    void editAndSelect()
    {
        riff().clear();
        riff().name = "Before";
        riff().measures = 2;
        add (0, 1, 1, 3).setBendType (1);
        add (4, 5, 2, 7);
        add (8, 8, 4, -1);
        reload();
        riff().stringNotes[2].front().fret = 8;
        page->riffbox.riffModified();
        clickMapCell (page->map(), 0, 1);
        clickMapCell (page->map(), 4, 2, juce::ModifierKeys::ctrlModifier);
        page->checkMapStatus();
        page->bendEditorButton.triggerClick();
        UiTest::pumpMessages (10);
        ASSERT_EQ (page->map().getSelection().size(), 2u);
        ASSERT_NE (page->getBendEditor(), nullptr);
    }

    /** What a user does right after: the map and the bend editor paint, a
        Delete, a drag of a bend point. */
    void paintDeleteAndDrag()
    {
        (void) UiTest::render (*page);
        if (auto* bend = page->getBendEditor())
            (void) UiTest::render (*bend);
        page->map().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
        if (auto* bend = page->getBendEditor())
        {
            auto ev = [bend] (float y, bool moved) {
                const auto now = juce::Time::getCurrentTime();
                const juce::Point<float> down { ZnBendMap::xOf (0.5), (float) ZnBendMap::yOf (4) };
                return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { down.x, y },
                                         juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, bend, bend, now, down,
                                         now, 1, moved);
            };
            bend->mouseDown (ev ((float) ZnBendMap::yOf (4), false));
            bend->mouseDrag (ev (110.0f, true));
            bend->mouseUp (ev (110.0f, true));
        }
        (void) UiTest::render (*page);
    }

    /** A riff named name with one note, as a state of the processor. */
    juce::MemoryBlock stateWithRiff (const juce::String& name)
    {
        const ZnRiff kept = riff();
        riff().clear();
        riff().name = name;
        riff().measures = 3;
        add (2, 3, 3, 9);
        juce::MemoryBlock state;
        p->getStateInformation (state);
        riff() = kept;
        return state;
    }

    /** The sample riff written into the riff library (the browser lists it). */
    void writeLibraryRiff (const juce::String& name)
    {
        const juce::File folder (LocalAppInfo::getInstance().getRiffPath());
        folder.createDirectory();
        ZnRiff r;
        r.path = folder.getFullPathName();
        r.name = name;
        r.measures = 2;
        ZnRiffNote n;
        n.begin = 6; n.end = 7; n.string = 0; n.fret = 5; n.velocity = 100;
        r.stringNotes[0].push_back (n);
        ASSERT_TRUE (ZnRiffFile::saveRiff (r));
        libraryRiff = folder.getChildFile (name + ZnRiffFile::fileExtension);
    }

    juce::File scratch = juce::File::createTempFile ("riff-replace");
    juce::File libraryRiff;
};
} // namespace

TEST_F (RiffPageReplace, EveryWholeReplacementDropsTheNotePointersAndTheBendEditor)
{
    scratch.createDirectory();
    const auto midi = riff_files::RiffFixture::writeMidi (scratch.getChildFile ("in.mid"), { 50 });
    const auto restored = stateWithRiff ("Restored");
    const auto preset = scratch.getChildFile ("Preset.xml");
    {
        const auto state = stateWithRiff ("From Preset");
        p->setStateInformation (state.getData(), (int) state.getSize());
        p->saveStateToFile (preset.getFullPathName());
        ASSERT_TRUE (preset.existsAsFile());
    }
    writeLibraryRiff ("Replace Scenario");
    poll();   // the preset's restore above: its reload is done

    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    ZnDialogService::ScopedOverride use (dialogs);

    struct Case { const char* what; std::function<void()> replace; const char* name; };
    const std::vector<Case> cases {
        { "undo", [&] { page->map().editOperation (ZnRiffMapV2::undoOp); }, "Before" },
        { "New", [&] { dialogs.answers = { 1 }; page->fileOperation (ZnRiffFileOperations::fileNew); },
          ZnRiffFileOperations::untitledName },
        { "Clear All", [&] { page->map().editOperation (ZnRiffMapV2::clearAllOp); }, "Before" },
        { "dice roll", [&] {
              page->showDiceWindow();
              ASSERT_NE (page->getDiceWindow(), nullptr);
              page->getDiceWindow()->rollButton->triggerClick();
              UiTest::pumpMessages (10);
          }, "Before" },
        { "browser load", [&] {
              dialogs.answers = { 1, 1 };
              page->fileOperation (ZnRiffFileOperations::fileLoad);
              auto& body = *page->getFileOperations().getLoadWindow().body;
              body.manager.refreshContent();
              body.searchField->setText ("*", juce::dontSendNotification);
              body.doFiltering();
              for (int r = 0; r < (int) body.rows.size(); ++r)
                  if (body.rows[(size_t) r].path == libraryRiff.getFullPathName())
                      body.onRowDoubleClicked (r);
              UiTest::pumpMessages (10);
              page->getFileOperations().getLoadWindow().setVisible (false);
          }, "Replace Scenario" },
        { "MIDI import", [&] {
              dialogs.answers = { 1 };
              dialogs.files = { midi };
              page->fileOperation (ZnRiffFileOperations::fileImportMidi);
          }, nullptr },
        { "state restore", [&] { p->setStateInformation (restored.getData(), (int) restored.getSize()); }, "Restored" },
        { "global preset load", [&] {
              ASSERT_TRUE (PresetFileLoader::load (*p->parameterList.globalPresets_, preset.getFullPathName()));
          }, "From Preset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editAndSelect();
        c.replace();
        paintDeleteAndDrag();
        poll();
        EXPECT_EQ (page->getBendEditor(), nullptr);
        EXPECT_EQ (page->riffNameLabel.getText(), riff().name);
        if (c.name != nullptr)
            EXPECT_EQ (riff().name.removeCharacters ("*"), juce::String (c.name));
        const int steps = page->riffbox.getTotalSteps();
        EXPECT_EQ (page->map().getWidth(), steps <= 32 ? 1088 : 34 * steps + 1);
        for (auto* n : page->map().getSelection())
        {
            const auto& list = *riff().listForLane (n->string);
            EXPECT_TRUE (! list.empty() && n >= &list.front() && n <= &list.back()) << "a selected note outside the riff";
        }
        paintDeleteAndDrag();
        if (auto* dice = page->getDiceWindow())
            dice->closeButton->triggerClick();
        UiTest::pumpMessages (10);
    }
}

// A host restores a state on another thread while the page paints and takes
// input: the restore swaps the riff in under the lock the page holds, the
// page drops its note pointers at its next paint or input, the bend editor
// stops reading its note, and the page shows the restored riff at the poll.
TEST_F (RiffPageReplace, StateRestoreOnAnotherThreadWhileThePagePaintsAndTakesInput)
{
    const auto restored = stateWithRiff ("Restored elsewhere");
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        editAndSelect();
        std::atomic<bool> done { false };
        std::thread host ([&] {
            p->setStateInformation (restored.getData(), (int) restored.getSize());
            done = true;
        });
        int paints = 0;
        while (! done.load() || paints < 2)
        {
            (void) UiTest::render (page->map());
            if (auto* bend = page->getBendEditor())
                (void) UiTest::render (*bend);
            page->map().mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                     RiffMapFixture::cell (paints % 8, 1).toFloat(), {}, 1.0f, 0, 0, 0, 0,
                                                     &page->map(), &page->map(), juce::Time::getCurrentTime(),
                                                     RiffMapFixture::cell (0, 1).toFloat(), juce::Time::getCurrentTime(), 1,
                                                     false));
            page->velocityTextSlider.setValue (40 + paints % 50, juce::sendNotificationSync);
            ++paints;
        }
        host.join();
        // Before any poll: the next paint has dropped every pointer into the old notes.
        (void) UiTest::render (page->map());
        EXPECT_TRUE (page->map().getSelection().empty());
        EXPECT_EQ (riff().name, "Restored elsewhere");
        poll();
        EXPECT_EQ (page->getBendEditor(), nullptr);
        EXPECT_EQ (page->riffNameLabel.getText(), "Restored elsewhere");
        EXPECT_EQ (page->riffbox.getHistorySize(), 1);
        paintDeleteAndDrag();
    }
}

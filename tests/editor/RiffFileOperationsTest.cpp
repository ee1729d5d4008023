/*
 * Runs the riff menu's operations through perform() and checks the riff, the files and the
 * messages that result. Questions and file choosers are answered from the script in x.dialogs,
 * whose requests are cleared between cases so that messages() covers one case only. A choice in
 * the browser or a save in its window is followed by pumping the message loop before the result is
 * checked. Most cases keep a copy of the riff and compare it afterwards, and reloads counts the
 * calls to the callback given to the operations object.
 */
#include "RiffFileFixture.h"
#include "editor/ZnRiffFileOperations.h"
#include "foundation/ZnSafeXml.h"
#include "ui/ZnRiffLoadWindowV1.h"
#include "ui/ZnRiffSaveWindowV1.h"

#include <gtest/gtest.h>

using namespace riff_files;
using Ops = ZnRiffFileOperations;

namespace
{
struct RiffFileOperations : ::testing::Test
{
    void SetUp() override
    {
        // Skipping here leaves out the test body, but TearDown() still runs with ops null, which
        // reset() accepts.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        ops = std::make_unique<Ops> (*x.list, x.box, editor, [this] { ++reloads; });
    }

    void TearDown() override
    {
        // The operations object goes first, and messages still queued are delivered while the
        // list, riffbox and editor exist.
        ops.reset();
        UiTest::pumpMessages (10);
    }

    /** Puts the sample riff, edited (unsaved), into the list. */
    void editSample (const juce::String& name = "Groove")
    {
        // The order matters: the riff is put in place, the riffbox takes it up, and only then is
        // it marked as modified. The fatal check at the end leaves this helper only, not the test
        // that called it.
        x.riff() = RiffFixture::sampleRiff (x.riffFolder(), name);
        x.box.riffInital (false);
        x.box.riffModified();
        ASSERT_FALSE (x.riff().saved);
    }

    /** Lists the library and double-clicks the row of file in the browser. */
    void chooseInBrowser (const juce::File& file)
    {
        // Setting the search text without a notification does not filter by itself, so
        // doFiltering() is called explicitly and the rows are up to date before the loop reads
        // them.
        auto& body = *ops->getLoadWindow().body;
        body.manager.refreshContent();
        body.searchField->setText ("*", juce::dontSendNotification);
        body.doFiltering();
        for (int r = 0; r < (int) body.rows.size(); ++r)
            if (body.rows[(size_t) r].path == file.getFullPathName())
            {
                // The choice is passed on by a change message, so the loop is pumped before
                // returning. The caller can then check the riff at once.
                body.onRowDoubleClicked (r);
                UiTest::pumpMessages (10);
                return;
            }
        // Records a failure without stopping the test, so a file that is missing from the list is
        // named before the later checks fail.
        ADD_FAILURE() << "not listed: " << file.getFullPathName();
    }

    RiffFixture x;
    // A plain component in the editor's place. Tests look at whether it is enabled, since it is
    // disabled while the save window is open.
    juce::Component editor;
    std::unique_ptr<Ops> ops;
    int reloads = 0;
};
} // namespace

TEST_F (RiffFileOperations, SaveThenLoadGivesBackEveryStoredField)
{
    editSample();
    // The star marks an unsaved riff in its name. Saving has to remove it, both from the riff and
    // from the file name.
    x.riff().name = "Groove*";
    const auto before = x.riff();
    ops->perform (Ops::fileSave);

    const auto file = x.riffFolder().getChildFile ("Groove.briff");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (x.riff().saved);
    EXPECT_EQ (x.riff().name, "Groove");

    ops->perform (Ops::fileNew);   // saved: no question
    EXPECT_TRUE (x.riff().hasNoNotes());
    ops->perform (Ops::fileLoad);
    chooseInBrowser (file);

    // The copy was taken before saving, so the two things a save changes, the star and the saved
    // flag, are adjusted. Whatever operator== compares beyond these must have survived the file.
    auto expected = before;
    expected.name = "Groove";
    expected.saved = true;
    EXPECT_TRUE (x.riff() == expected);
    EXPECT_TRUE (x.messages().isEmpty()) << x.messages().joinIntoString ("|");
    EXPECT_TRUE (ops->getLoadWindow().isVisible());
    EXPECT_EQ ((*x.list->riffPresets_).getCurrentPresetInfo().path, file.getFullPathName());
}

TEST_F (RiffFileOperations, NewKeepsFolderTimingAndTempo)
{
    editSample();
    // Marked as saved so that New asks no question. An unanswered question would otherwise decide
    // the result.
    x.riff().setSaveState (true);
    ops->perform (Ops::fileNew);
    const auto& r = x.riff();
    EXPECT_TRUE (r.hasNoNotes());
    EXPECT_EQ (r.name, "Untitled Riff");
    // The sample has two measures, so this shows that the length is reset while the folder, time
    // signature, quantize and tempo below it are kept.
    EXPECT_EQ (r.measures, 1);
    EXPECT_EQ (r.path, x.riffFolder().getFullPathName());
    EXPECT_EQ (r.timeSignature, 3);
    EXPECT_EQ (r.quantize, 2);
    EXPECT_EQ (r.tempo, 97);
    EXPECT_TRUE (r.saved);
    // The history starts again with the empty riff as its one entry.
    EXPECT_EQ (x.box.getHistorySize(), 1);
    EXPECT_EQ (reloads, 1);
}

TEST_F (RiffFileOperations, UnsavedRiffIsOnlyReplacedAfterYes)
{
    const auto midi = RiffFixture::writeMidi (x.tree.folder ("in.mid"), { 45, 47, 48 });
    // Answer 1 is yes and 0 is no. A yes to Load does not replace the riff, because it only opens
    // the browser. A file is on offer in each case, so a refused import is due to the answer and
    // not to a missing file.
    struct Case { int operation; int answer; bool replaced; };
    for (const auto& c : { Case { Ops::fileNew, 0, false }, Case { Ops::fileNew, 1, true },
                           Case { Ops::fileLoad, 0, false }, Case { Ops::fileLoad, 1, false },
                           Case { Ops::fileImportMidi, 0, false }, Case { Ops::fileImportMidi, 1, true } })
    {
        SCOPED_TRACE (juce::String (c.operation) + " answered " + juce::String (c.answer));
        // Hidden again for each case, so the visibility checked at the end comes from this case
        // and not from an earlier one.
        ops->getLoadWindow().setVisible (false);
        editSample();
        const auto before = x.riff();
        x.dialogs.requests.clear();
        x.dialogs.answers = { c.answer };
        x.dialogs.files = { midi };
        reloads = 0;
        ops->perform (c.operation);

        const auto msgs = x.messages();
        // Fatal, because the next line reads the first message.
        ASSERT_EQ (msgs.size(), 1);
        EXPECT_EQ (msgs[0], Ops::unsavedQuestion);
        EXPECT_EQ (! (x.riff() == before), c.replaced);
        EXPECT_EQ (reloads, c.replaced ? 1 : 0);
        EXPECT_EQ (ops->getLoadWindow().isVisible(), c.operation == Ops::fileLoad && c.answer == 1);
    }
}

TEST_F (RiffFileOperations, ImportFillsTheRiffAndLeavesItUnsaved)
{
    x.riff().path = x.riffFolder().getFullPathName();
    x.riff().name = "Kept";
    const auto midi = RiffFixture::writeMidi (x.tree.folder ("in.mid"), { 45, 47, 48 });
    x.dialogs.files = { midi };
    ops->perform (Ops::fileImportMidi);

    ASSERT_EQ (x.dialogs.requests.size(), 1u);   // saved riff: no question
    EXPECT_EQ (x.dialogs.requests[0].file.patterns, "*.mid;*.midi");
    EXPECT_FALSE (x.dialogs.requests[0].file.save);
    EXPECT_FALSE (x.riff().hasNoNotes());
    EXPECT_FALSE (x.riff().saved);
    // The import changes the notes but keeps the name, with the star added for the unsaved state.
    EXPECT_EQ (x.riff().name, "Kept*");
    EXPECT_EQ (reloads, 1);
}

TEST_F (RiffFileOperations, ImportWhilePlayingAndCancelledChoicesChangeNothing)
{
    const auto midi = RiffFixture::writeMidi (x.tree.folder ("in.mid"), { 45, 47 });
    const auto before = x.riff();

    // An empty File is what the scripted chooser returns for a cancelled choice.
    x.dialogs.files = { juce::File() };   // cancelled chooser
    ops->perform (Ops::fileImportMidi);
    EXPECT_TRUE (x.riff() == before);

    double increment = 0.0;
    x.box.turnOn (1.0, 0.25, &increment, 0.0, false, false, false);
    ASSERT_TRUE (x.box.isPlaying());
    x.dialogs.files = { midi };
    // The menu and a dropped file reach the import by different routes, and both have to leave a
    // playing riff alone.
    ops->perform (Ops::fileImportMidi);
    ops->importMidiFile (midi, 0);   // a drop
    EXPECT_TRUE (x.riff() == before);
    EXPECT_EQ (reloads, 0);
    // Stopped before the menu ids below, so those are ignored for their own sake and not because
    // the riffbox is playing.
    x.box.turnOff();

    ops->perform (0);   // a dismissed menu
    ops->perform (7);
    EXPECT_TRUE (x.riff() == before);
    EXPECT_EQ (x.dialogs.requests.size(), 2u);
}

// Each bad file must leave the riff equal to its copy and give exactly one message with the right
// opening text. The riff is marked as saved beforehand, so a question about unsaved edits can't
// add a second one.
TEST_F (RiffFileOperations, HostileFilesAreRefusedWithAMessage)
{
    const auto folder = x.riffFolder();
    // The attribute text alone is one byte longer than the limit, so the file is too large however
    // little surrounds it.
    const auto big = juce::String::repeatedString ("x", (int) ZnRiffFile::maxFileBytes + 1);
    struct Case { const char* name; juce::String riffText; };
    // The nested case puts znMaxXmlNesting elements inside the root element, which makes it one
    // level deeper than that number. Its tags are balanced, so the depth is the only thing wrong
    // with its structure.
    const std::vector<Case> riffs {
        { "empty", "" },
        { "truncated", "<?xml version=\"1.0\"?>\n<Riff Author=\"A\" Measures=\"2\"><String ID=\"1\"><Note Begin=" },
        { "wrong kind", "<?xml version=\"1.0\"?>\n<Compressor Author=\"A\" Category=\"Rock\"/>" },
        { "over the cap", "<?xml version=\"1.0\"?>\n<Riff Author=\"" + big + "\"/>" },
        { "nested past the bound", "<?xml version=\"1.0\"?>\n<Riff Author=\"A\">" + juce::String::repeatedString ("<N>", znMaxXmlNesting)
                                       + juce::String::repeatedString ("</N>", znMaxXmlNesting) + "</Riff>" },
    };
    for (const auto& c : riffs)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".briff");
        x.writeRiff (folder, "Listed");   // so the library lists something valid too
        file.replaceWithText (c.riffText);
        editSample ("Mine");
        x.riff().setSaveState (true);
        const auto before = x.riff();
        x.dialogs.requests.clear();
        ops->perform (Ops::fileLoad);
        // The library lists only files it could read; load the path directly.
        PresetInfo info;
        // Built by hand in place of a row from the browser, with just the path and the name filled
        // in.
        info.path = file.getFullPathName();
        info.name = file.getFileNameWithoutExtension();
        auto& body = *ops->getLoadWindow().body;
        // The content loads first and the window then notifies synchronously, so the operations
        // object has handled the choice before the checks start.
        body.loadPreset (info);
        ops->getLoadWindow().sendSynchronousChangeMessage();

        EXPECT_TRUE (x.riff() == before);
        const auto msgs = x.messages();
        ASSERT_EQ (msgs.size(), 1);
        EXPECT_TRUE (msgs[0].startsWith (Ops::loadFailedText)) << msgs[0];
    }

    struct MidiCase { const char* name; juce::MemoryBlock bytes; };
    std::vector<MidiCase> midis;
    midis.push_back ({ "empty", {} });
    // The lengths are given explicitly because the data contains zero bytes, at which a length
    // taken from the string would stop.
    midis.push_back ({ "truncated", juce::MemoryBlock ("MThd\0\0\0\6\0\1\0\1\1\xe0MTrk\0\0\1\0\x90", 23) });
    midis.push_back ({ "wrong kind", juce::MemoryBlock ("RIFF\0\0\0\0WAVEfmt ", 16) });
    // One byte over the import limit, filled with zeros.
    midis.push_back ({ "over the cap", juce::MemoryBlock ((size_t) ZnRiffbox::maxImportFileBytes + 1, true) });
    for (const auto& c : midis)
    {
        SCOPED_TRACE (juce::String ("MIDI ") + c.name);
        const auto file = x.tree.folder ("hostile.mid");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        editSample ("Mine");
        x.riff().setSaveState (true);
        const auto before = x.riff();
        x.dialogs.requests.clear();
        x.dialogs.files = { file };
        ops->perform (Ops::fileImportMidi);

        EXPECT_TRUE (x.riff() == before);
        const auto msgs = x.messages();
        ASSERT_EQ (msgs.size(), 1);
        EXPECT_TRUE (msgs[0].startsWith (Ops::importFailedText)) << msgs[0];
    }
}

TEST_F (RiffFileOperations, FailedSaveIsReportedAndKeepsTheRiffUnsaved)
{
    editSample ("Blocked");
    // A folder with a file in it where the riff file should be: the write
    // cannot replace it.
    x.riffFolder().getChildFile ("Blocked.briff/inside").create();
    // Copied while the riff is unsaved, so the comparison after the failed save also shows that
    // neither the name nor the saved flag was touched.
    const auto before = x.riff();
    ops->perform (Ops::fileSave);
    EXPECT_TRUE (x.riff() == before);
    EXPECT_FALSE (x.riff().saved);
    auto msgs = x.messages();
    ASSERT_EQ (msgs.size(), 1);
    EXPECT_TRUE (msgs[0].startsWith (Ops::saveFailedText)) << msgs[0];
    // The failed write must not have removed the folder that was in its way.
    EXPECT_TRUE (x.riffFolder().getChildFile ("Blocked.briff").isDirectory());

    // A riff without folder is not written anywhere: Save goes to Save As.
    x.riff().path = {};
    ops->perform (Ops::fileSave);
    ASSERT_NE (ops->getSaveWindow(), nullptr);
    EXPECT_TRUE (ops->getSaveWindow()->isVisible());
    // The save window takes over input, so the editor stays disabled until it closes.
    EXPECT_FALSE (editor.isEnabled());
}

TEST_F (RiffFileOperations, BrowserLoadAsksOnlyAboutEditsSinceTheWindowOpened)
{
    const auto file = x.writeRiff (x.riffFolder(), "Other");
    // The questions are counted over the whole case: Load asks one, and choosing a riff asks
    // another only if the riff was edited in between.
    struct Case { const char* what; bool editAfterOpening; int answer; bool loaded; int questions; };
    for (const auto& c : { Case { "right after Load's question", false, 0, true, 1 },
                           Case { "edited after opening, No", true, 0, false, 2 },
                           Case { "edited after opening, Yes", true, 1, true, 2 } })
    {
        SCOPED_TRACE (c.what);
        editSample ("Mine");
        x.dialogs.requests.clear();
        // The first answer goes to Load's question and the second to the browser's. In the first
        // case the second answer is not needed.
        x.dialogs.answers = { 1, c.answer };
        ops->perform (Ops::fileLoad);
        if (c.editAfterOpening)
        {
            // Changing the field alone does not count as an edit. riffModified() reports it to the
            // riffbox.
            x.riff().tempo = 133;
            x.box.riffModified();
        }
        chooseInBrowser (file);
        // Choosing a file renames the riff in the list, so the name tells whether the load took
        // place.
        EXPECT_EQ (x.riff().name == "Other", c.loaded);
        EXPECT_EQ (x.messages().size(), c.questions);
    }
}

TEST_F (RiffFileOperations, ChoosingARiffInASubFolderTakesThatFolder)
{
    const auto sub = x.riffFolder().getChildFile ("Funk/Slap");
    const auto file = x.writeRiff (sub, "Deep");
    // The list starts with a saved riff, so Load opens the browser without a question and no
    // answer is scripted.
    ops->perform (Ops::fileLoad);
    chooseInBrowser (file);
    // The riff takes the folder of the chosen file, not the library's root, so a later Save writes
    // back to the same place.
    EXPECT_EQ (x.riff().path, sub.getFullPathName());
    EXPECT_EQ (x.riff().name, "Deep");
    EXPECT_TRUE (x.riff().saved);
    EXPECT_EQ (reloads, 1);
}

TEST_F (RiffFileOperations, ExportCopiesTheGeneratedFileWhereChosen)
{
    x.riff() = RiffFixture::sampleRiff (x.riffFolder(), "Out");
    // Humanising is switched off so the notes lie exactly on their steps and can be compared as
    // whole numbers.
    x.box.exportHumanise = false;
    x.box.riffInital (false);
    x.box.retime (false, 120.0);
    const auto target = x.tree.folder ("exports/out.mid");
    target.getParentDirectory().createDirectory();
    // The target already exists, so the export has to replace its content. The old text is no MIDI
    // file and would fail to parse below.
    target.replaceWithText ("old");
    x.dialogs.files = { target };
    ops->perform (Ops::fileExportMidi);

    ASSERT_EQ (x.dialogs.requests.size(), 1u);
    const auto& request = x.dialogs.requests[0].file;
    EXPECT_TRUE (request.save);
    EXPECT_EQ (request.title, "Export Midi");
    // The suggested file name comes from the riff's name.
    EXPECT_EQ (request.initialLocation.getFileName(), "Out.mid");
    EXPECT_TRUE (x.messages().isEmpty());

    juce::MidiFile midi;
    juce::FileInputStream in (target);
    ASSERT_TRUE (midi.readFrom (in));
    ASSERT_GE (midi.getNumTracks(), 1);
    std::vector<std::pair<int, int>> notes;   // (step, pitch) of the string notes
    const int tick = x.box.getTicksPerStep();
    // The notes are read from the last track of the file.
    const auto& track = *midi.getTrack (midi.getNumTracks() - 1);
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        // The pitch range leaves out notes outside 28 to 79. Dividing the rounded time by the
        // ticks per step gives the step, so a note one tick before step 6 would count as step 5.
        // The expected pitches are the open string plus the fret: 40 + 5 = 45 and 50 + 2 = 52.
        if (m.isNoteOn() && m.getNoteNumber() >= 28 && m.getNoteNumber() < 80)
            notes.emplace_back ((int) std::lround (m.getTimeStamp()) / tick, m.getNoteNumber());
    }
    // String 0 (E) fret 5 at step 0, string 2 (D) fret 2 at step 6.
    EXPECT_EQ (notes, (std::vector<std::pair<int, int>> { { 0, 45 }, { 6, 52 } }));
}

TEST_F (RiffFileOperations, ExportFailuresAreReportedAndNoOpsStayQuiet)
{
    x.riff() = RiffFixture::sampleRiff (x.riffFolder(), "Out");
    x.box.riffInital (false);
    x.box.retime (false, 120.0);
    struct Case { const char* what; juce::File target; bool reported; };
    // Taken from the riffbox before the loop, so one case can choose the very file that the export
    // copies from.
    const auto generated = juce::File (x.box.generateFile());
    for (const auto& c : { Case { "missing folder", x.tree.folder ("nowhere/out.mid"), true },
                           Case { "the generated file itself", generated, false },
                           Case { "cancelled", juce::File(), false } })
    {
        SCOPED_TRACE (c.what);
        x.dialogs.requests.clear();
        x.dialogs.files = { c.target };
        ops->perform (Ops::fileExportMidi);
        const auto msgs = x.messages();
        EXPECT_EQ (msgs.size(), c.reported ? 1 : 0);
        // The count above is checked without stopping the test, so it is tested again before the
        // first message is read.
        if (c.reported && msgs.size() == 1)
        {
            EXPECT_TRUE (msgs[0].startsWith (Ops::exportFailedText)) << msgs[0];
        }
    }
    EXPECT_TRUE (juce::File (x.box.generateFile()).existsAsFile());

    // An emptied riff is answered with its own message, which must be the only one.
    x.riff().clear();
    x.dialogs.requests.clear();
    ops->perform (Ops::fileExportMidi);
    EXPECT_EQ (x.messages(), juce::StringArray { Ops::nothingToExportText });
}

TEST_F (RiffFileOperations, SaveAsShowsTheRiffAndThePlayersTiming)
{
    editSample();
    // No key is stored as -1. The key box uses the key plus one, so this becomes id 0, nothing
    // selected.
    x.riff().key = -1;
    x.box.setTimeSignature (1);
    x.box.setQuantize (4);
    // The fraction is there to show that the host's tempo is cut and not rounded: 120.7 reads
    // "120". With sync off, the window shows the riff's own 97 instead.
    x.list->hostBpm_ = 120.7;
    struct Case { float sync; const char* bpm; };
    for (const auto& c : { Case { 1.0f, "120" }, Case { 0.0f, "97" } })
    {
        x.list->setParameter (R_Sync_Toggle, c.sync);
        // Set again after the toggle, so the window is compared with these values whatever the
        // parameter change did to the riffbox.
        x.box.setTimeSignature (1);
        x.box.setQuantize (4);
        // Becomes null by itself when the window is deleted. In the first pass there is no earlier
        // window, so the second pass is the one that proves the replacement.
        juce::Component::SafePointer<ZnRiffSaveWindowV1> previous (ops->getSaveWindow());
        ops->perform (Ops::fileSaveAs);
        auto* w = ops->getSaveWindow();
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (previous.getComponent(), nullptr);   // the earlier window is gone
        EXPECT_EQ (w->nameField_->getText(), "Groove");
        EXPECT_EQ (w->keyBox_->getSelectedId(), 0);
        EXPECT_EQ (w->signatureBox_->getText(), "3/4");
        EXPECT_EQ (w->quantizeBox_->getText(), "1/4");
        EXPECT_EQ (w->typeBox_->getText(), "Fill");
        // The category box also counts from one, so the sample's category 5 is id 6.
        EXPECT_EQ (w->categoryBox_->getSelectedId(), 6);
        EXPECT_EQ (w->chordField_->getText(), "Em7");
        EXPECT_EQ (w->bpmField_->getText(), c.bpm);
        EXPECT_EQ (w->getWidth(), 520);
        EXPECT_EQ (w->getHeight(), 406);
        EXPECT_TRUE (w->isOnDesktop());
        EXPECT_FALSE (editor.isEnabled());
    }
    // The rows below the base dialog's category row, 36 pixels apart.
    auto* w = ops->getSaveWindow();
    EXPECT_EQ (w->categoryBox_->getBounds(), juce::Rectangle<int> (122, 216, 200, 26));
    // The right-hand fields all end at x = 482: 422 + 60, 382 + 100, and for the full-width chord
    // field 122 + 360. The save button below keeps the same edge, 392 + 90.
    EXPECT_EQ (w->bpmField_->getBounds(), juce::Rectangle<int> (422, 216, 60, 26));
    EXPECT_EQ (w->signatureBox_->getBounds(), juce::Rectangle<int> (122, 252, 100, 26));
    EXPECT_EQ (w->quantizeBox_->getBounds(), juce::Rectangle<int> (382, 252, 100, 26));
    EXPECT_EQ (w->keyBox_->getBounds(), juce::Rectangle<int> (122, 288, 100, 26));
    EXPECT_EQ (w->typeBox_->getBounds(), juce::Rectangle<int> (382, 288, 100, 26));
    EXPECT_EQ (w->chordField_->getBounds(), juce::Rectangle<int> (122, 324, 360, 26));
    EXPECT_EQ (w->saveButton_->getBounds(), juce::Rectangle<int> (392, 358, 90, 20));

    // Closing without a save gives the editor back and changes nothing.
    const auto before = x.riff();
    // The handler is called directly with the window's own close button, which is how it tells the
    // buttons apart.
    ops->getSaveWindow()->buttonClicked (ops->getSaveWindow()->closeButton_.get());
    EXPECT_TRUE (editor.isEnabled());
    EXPECT_TRUE (x.riff() == before);
    EXPECT_EQ (reloads, 0);
}

TEST_F (RiffFileOperations, SaveInTheWindowWritesRetimesAndRemembersTheFolder)
{
    editSample();
    ops->perform (Ops::fileSaveAs);
    auto* w = ops->getSaveWindow();
    ASSERT_NE (w, nullptr);
    // The folder is set directly, in place of a choice made in the window.
    w->targetFolder_ = x.riffFolder().getFullPathName();
    w->nameField_->setText ("New One", juce::dontSendNotification);
    w->signatureBox_->setSelectedId (4);   // 6/8
    w->quantizeBox_->setSelectedId (4);    // 1/8
    w->keyBox_->setSelectedId (0);
    w->buttonClicked (w->saveButton_.get());
    // Gives the messages sent by the save time to arrive before the riff, the windows and the
    // library are checked.
    UiTest::pumpMessages (20);

    const auto file = x.riffFolder().getChildFile ("New One.briff");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (x.riff().saved);
    EXPECT_EQ (x.riff().name, "New One");
    EXPECT_EQ (x.riff().key, -1);
    // The selected id less one, 4 - 1 = 3. The key follows the same rule, so id 0 became -1 above.
    EXPECT_EQ (x.riff().timeSignature, 3);
    // A step of an eighth note is 240 ticks, half of a quarter note's 480. This shows that the
    // riffbox was retimed and not just the riff's fields changed.
    EXPECT_EQ (x.box.getTicksPerStep(), 240);
    EXPECT_EQ (reloads, 1);
    EXPECT_TRUE (editor.isEnabled());
    // The window is hidden and not deleted after a save, so the pointer can still be used here.
    EXPECT_FALSE (w->isVisible());
    EXPECT_EQ ((*x.list->riffPresets_).getCurrentPresetInfo().path, file.getFullPathName());
    // The folder has to be part of the saved state, so that it comes back with the session.
    const auto state = x.list->saveState();
    ASSERT_NE (state->getChildByName ("Riff-Path"), nullptr);
    EXPECT_EQ (state->getChildByName ("Riff-Path")->getStringAttribute ("Value"), x.riffFolder().getFullPathName());

    // The browser lists the new riff with what the window stored.
    auto& body = *ops->getLoadWindow().body;
    body.searchField->setText ("New One", juce::dontSendNotification);
    body.doFiltering();
    // Fatal, because the columns below are read from row 0.
    ASSERT_EQ (body.getNumRows(), 1);
    EXPECT_EQ (body.getColumnString (0, RiffPresetContent::signatureColumn), "6/8");
    EXPECT_EQ (body.getColumnString (0, RiffPresetContent::quantizeColumn), "1/8");
    EXPECT_EQ (body.getColumnString (0, RiffPresetContent::bpmColumn), "97");
    EXPECT_EQ (body.getColumnString (0, RiffPresetContent::typeColumn), "Fill");
    EXPECT_EQ (body.getColumnString (0, RiffPresetContent::keyColumn), "");

    // Starts as an empty riff, so the values checked below come from the file and not from the
    // riff in the list.
    ZnRiff read;
    ZnRiff given = x.riff();
    ASSERT_TRUE (ZnRiffFile::loadRiff (read, given));
    EXPECT_EQ (read.key, -1);
    EXPECT_EQ (read.quantize, 3);
}

TEST_F (RiffFileOperations, SaveWindowTakesOnlyATempoFrom1To999)
{
    // A fraction is cut, so "95.5" is stored as 95, and a leading space is ignored. Zero, negative
    // numbers, text, an empty field and 1000 are all refused.
    struct Case { const char* text; int stored; };   // 0: refused
    for (const auto& c : { Case { "95.5", 95 }, Case { " 100", 100 }, Case { "999", 999 }, Case { "1", 1 },
                           Case { "0", 0 }, Case { "-3", 0 }, Case { "abc", 0 }, Case { "1000", 0 }, Case { "", 0 } })
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        editSample ("Tempo");
        // Removes the file an earlier case wrote, so its existence below depends on this case
        // alone.
        x.riffFolder().getChildFile ("Tempo.briff").deleteFile();
        x.dialogs.requests.clear();
        ops->perform (Ops::fileSaveAs);
        auto* w = ops->getSaveWindow();
        w->targetFolder_ = x.riffFolder().getFullPathName();
        w->bpmField_->setText (c.text, juce::dontSendNotification);
        w->buttonClicked (w->saveButton_.get());
        UiTest::pumpMessages (10);

        EXPECT_EQ (x.riffFolder().getChildFile ("Tempo.briff").existsAsFile(), c.stored != 0);
        if (c.stored != 0)
        {
            EXPECT_EQ (x.riff().tempo, c.stored);
            EXPECT_TRUE (x.messages().isEmpty());
        }
        else
        {
            // Still the sample's tempo: a refused entry must not reach the riff.
            EXPECT_EQ (x.riff().tempo, 97);
            EXPECT_FALSE (x.riff().saved);
            EXPECT_EQ (x.messages(), juce::StringArray { ZnRiffSaveWindowV1::badTempoText });
            // The window stays open after a refusal, so the entry can be corrected.
            EXPECT_TRUE (w->isVisible());
        }
    }
}

TEST_F (RiffFileOperations, FailedWriteInTheSaveWindowKeepsTheRiff)
{
    editSample ("Kept");
    const auto before = x.riff();
    ops->perform (Ops::fileSaveAs);
    auto* w = ops->getSaveWindow();
    // This folder was not created, and the save does not create it, so the write fails.
    w->targetFolder_ = x.tree.folder ("missing/folder").getFullPathName();
    w->nameField_->setText ("Elsewhere", juce::dontSendNotification);
    w->buttonClicked (w->saveButton_.get());
    UiTest::pumpMessages (10);

    // The new name and folder must not reach the riff before the file is written. Here it is still
    // "Kept" and unsaved.
    EXPECT_TRUE (x.riff() == before);
    EXPECT_TRUE (w->isVisible());
    // The window is still open, so the editor stays disabled and no reload takes place.
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (reloads, 0);
    EXPECT_EQ (x.messages(), juce::StringArray { PresetSaveDialog::failedText });
}

/*
 * Tests the body of the preset browser: the folder tree, the filtered and sorted table, the star
 * ratings and the loading of a row. The rows are a copy of library entries that filtering
 * rebuilds, while stars, folder choices and library changes travel as messages, so many checks
 * come after a pump. Loading a row sets parameters at once and then tells the window through its
 * broadcaster. The tests call the body's handlers directly where they can, and lay out the table
 * first where they need real row components.
 */
#include "PresetUiFixture.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnTrace.h"
#include "ui/FXPresetContent.h"
#include "ui/FXPresetSaveDialog.h"
#include "ui/GlobalPresetContent.h"
#include "ui/TableRowComp.h"

#include <gtest/gtest.h>

using namespace preset_ui;

namespace
{
/** Stands in for the browser window: the body's drag target and the
    broadcaster it tells about a load. */
struct WindowStub : juce::Component, juce::ChangeBroadcaster
{
};

/** Compressor presets in three folders of the library:
    comp/z (Pop), comp/A/x1 (Rock), comp/A/x2 (Jazz), comp/B/y1 (Jazz). */
struct BrowserTest : ::testing::Test
{
    void SetUp() override
    {
        z = x.compressor ("z", -5.0f, "Pop");
        x1 = x.compressor ("A/x1", -10.0f, "Rock");
        x2 = x.compressor ("A/x2", -20.0f, "Jazz");
        y1 = x.compressor ("B/y1", -30.0f, "Jazz");
        // No preset is current at the start, so a row that gets selected later was selected by the
        // test's own action.
        lib().currentIndex = -1;
        body = std::make_unique<FXPresetContent> (&window, x.list.get(), Compressor, lib());
        body->doFiltering();
    }

    ZnPresetManager& lib() { return x.library (Compressor); }

    /** The stars widget the table made for a row, or null. */
    ZnStarsV1* starsAt (int row) const
    {
        // A table makes components just for rows that are on screen, so a test must give the body
        // a size first. The table owns the widget and may replace it on a refresh; fetch it again
        // after a sort or refill.
        if (auto* rc = dynamic_cast<TableRowComp*> (body->table->getComponentForRowNumber (row)))
            for (auto* c : rc->columnComponents)
                if (auto* s = dynamic_cast<ZnStarsV1*> (c))
                    return s;
        return nullptr;
    }

    juce::StringArray names() const
    {
        juce::StringArray n;
        for (const auto& r : body->rows)
            n.add (r.name);
        return n;
    }

    /** Types a search text as the field commits it. */
    void search (const juce::String& text) { body->searchField->setText (text, juce::sendNotificationSync); }

    void showFolder (const juce::String& relative)
    {
        // A relative "A" becomes comp/A; without a name the root folder comp is chosen. The body
        // learns of the choice through a message, hence the pump.
        body->tree.selectFolder (x.tree.folder ("comp" + (relative.isEmpty() ? juce::String() : "/" + relative)).getFullPathName());
        UiTest::pumpMessages (10);
    }

    /** Delivers the library's pending messages. */
    void pump() { UiTest::pumpMessages (20); }

    Fixture x;
    // Captions read as their keys (the golden pictures show them so).
    UiTest::NoTranslations none;
    WindowStub window;
    // Declared after x and window, so it is destroyed before them. It was built with pointers to
    // both, and reversing the order would leave it holding dead ones.
    std::unique_ptr<FXPresetContent> body;
    juce::File z, x1, x2, y1;
};

juce::String yearOf (const juce::File& f)
{
    return juce::String (f.getLastModificationTime().getYear());
}
} // namespace

TEST_F (BrowserTest, FiltersAndSearch)
{
    juce::StringArray traces;
    ZnTrace::ScopedOverride capture (true, [&] (const juce::String& line) { traces.add (line); });
    // Without a search text the current folder alone is listed. With one, the whole library is:
    // category 5 with "*" in folder A also finds y1, which lies in B. The results come in library
    // order, root presets before those of the folders.
    struct Case { int category; juce::String search; const char* folder; juce::StringArray expected; };
    const std::vector<Case> cases {
        { 1, "", "", { "z" } },
        { 1, "", "A", { "x1", "x2" } },
        { 1, "*", "", { "z", "x1", "x2", "y1" } },       // "*" lists the library, all pass
        { 5, "*", "A", { "x2", "y1" } },                 // category Jazz
        { 1, "X", "", { "x1", "x2" } },                  // name, ignoring case
        { 1, "jazz", "", { "x2", "y1" } },               // category equal to the search
        { 1, "me", "B", { "z", "x1", "x2", "y1" } },     // author
        { 1, yearOf (z), "", { "z", "x1", "x2", "y1" } },// the time text
        { 5, "", "", {} },                               // no Jazz preset in the root folder
    };
    for (const auto& c : cases)
    {
        showFolder (c.folder);
        body->categoryFilter->setSelectedId (c.category, juce::dontSendNotification);
        // Choosing the folder above may already have run a filter pass. Clearing here leaves the
        // lines of the one explicit pass below.
        traces.clear();
        body->searchField->setText (c.search, juce::dontSendNotification);
        body->doFiltering();
        EXPECT_EQ (names(), c.expected) << c.category << " '" << c.search << "' " << c.folder;
        // Must stop the test when it fails, because the next lines index the first and last trace.
        ASSERT_GE (traces.size(), 2);
        EXPECT_EQ (traces[0], "start to filtering preset files");
        EXPECT_EQ (traces[traces.size() - 1], "finishing filtering preset files:" + juce::String (c.expected.size()));
    }

    // A click on a folder lists that folder's matches of the search.
    search ("x");
    body->categoryFilter->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (names().size(), 2);
    // The search "x" stays in force, but a folder click narrows it to that folder. B holds y1,
    // which doesn't match, so the list is empty even though A has two matches.
    showFolder ("B");
    EXPECT_TRUE (names().isEmpty());
}

TEST_F (BrowserTest, HeaderClicksSortStablyAndReverse)
{
    SKIP_WITHOUT_DISPLAY();
    // Equal names in different case and equal ratings.
    for (const auto& [name, rating] : { std::pair { "b", 2 }, std::pair { "B", 4 }, std::pair { "a", 2 }, std::pair { "C", 2 } })
    {
        const auto f = x.compressor ("S/" + juce::String (name) + "x", -1.0f);
        // The presets are saved with a rating of 0, and the text is patched to the wanted number.
        // The library has already scanned the files by then, so it must be refreshed before the
        // new ratings show.
        f.replaceWithText (f.loadFileAsString().replace ("Rating=\"0\"", "Rating=\"" + juce::String (rating) + "\""));
    }
    lib().refreshContent();
    showFolder ("S");
    body->setBounds (0, 0, 1000, 420);
    auto& header = body->table->getHeader();
    // What a click on a sortable header does: that column, forwards, or
    // the other way round when it is already the sort column.
    const auto clickColumn = [&] (int id)
    {
        header.setSortColumnId (id, header.getSortColumnId() == id ? ! header.isSortedForwards() : true);
        // The header reports a new sort column asynchronously, so the rows are still in their old
        // order until messages run.
        UiTest::pumpMessages (20);
    };
    ASSERT_EQ (names().size(), 4);

    // Capitals come before small letters: B is 66, C 67, a 97 and b 98.
    clickColumn (1);
    EXPECT_EQ (names(), juce::StringArray ({ "Bx", "Cx", "ax", "bx" }));   // by code point
    clickColumn (1);
    EXPECT_EQ (names(), juce::StringArray ({ "bx", "ax", "Cx", "Bx" }));
    clickColumn (4);   // rating: the three 2s keep their order
    EXPECT_EQ (names(), juce::StringArray ({ "bx", "ax", "Cx", "Bx" }));
    // Backwards puts the 4 first but still keeps the three 2s as they were: bx, ax, Cx. Simply
    // reversing the finished list would give Cx, ax, bx and break the stable order.
    clickColumn (4);
    EXPECT_EQ (names(), juce::StringArray ({ "Bx", "bx", "ax", "Cx" }));
    clickColumn (3);   // one author: nothing moves
    EXPECT_EQ (names(), juce::StringArray ({ "Bx", "bx", "ax", "Cx" }));

    // The current preset's row is selected again wherever it went.
    lib().usePreset (x.tree.folder ("comp/S/ax.fxcompstate").getFullPathName(), false);
    clickColumn (1);
    // Column 1 was not the last sort column, so this click sorts forwards to Bx, Cx, ax, bx, and
    // the selection must land on row 2.
    EXPECT_EQ (body->table->getSelectedRow(), names().indexOf ("ax"));
}

TEST_F (BrowserTest, StarsRewriteTheFileOfTheirOwnRow)
{
    SKIP_WITHOUT_DISPLAY();
    showFolder ("A");
    body->setBounds (0, 0, 1000, 420);
    body->sortOrderChanged (1, false);   // x2, x1
    ASSERT_EQ (names(), juce::StringArray ({ "x2", "x1" }));
    const auto before1 = bytesOf (x1);

    auto* stars = starsAt (0);
    ASSERT_NE (stars, nullptr);
    // The rows change under the widget before the table refreshes it.
    std::reverse (body->rows.begin(), body->rows.end());
    stars->mouseDown (WidgetTest::press (*stars, WidgetTest::left, 2, 5));
    // Dragged far beyond the last star, where the rating is held at 5.
    stars->mouseDrag (UiTest::mouseEvent (*stars, { 400.0f, 5.0f }, WidgetTest::left, { 2.0f, 5.0f }));
    EXPECT_EQ (stars->rating, 5);
    UiTest::pumpMessages (20);   // the widget's change message

    const auto text = x2.loadFileAsString();
    EXPECT_TRUE (text.contains ("Rating=\"5\"")) << text;
    // The rewritten file has carriage return and line feed at its line ends.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_EQ (bytesOf (x1), before1);
    // The rewritten file still loads.
    x.list->setParameter (FX_Comp_Thres, 0.0f);
    ASSERT_TRUE (XRDPresetBinding::loadFXPreset (*x.list, x2.getFullPathName(), Compressor));
    EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -20.0f);

    // After a sort and a refill the widget of a row rewrites that row's file.
    body->sortOrderChanged (1, true);
    body->doFiltering();
    ASSERT_EQ (names(), juce::StringArray ({ "x1", "x2" }));
    auto* first = starsAt (0);
    ASSERT_NE (first, nullptr);
    first->mouseDown (WidgetTest::press (*first, WidgetTest::left, 2, 5));
    first->mouseDrag (UiTest::mouseEvent (*first, { 40.0f, 5.0f }, WidgetTest::left, { 2.0f, 5.0f }));
    UiTest::pumpMessages (20);
    // How many stars 40 pixels cover depends on the widget's layout, so the file is compared with
    // the widget's own rating. The 5 stored in x2 earlier must survive.
    EXPECT_TRUE (x1.loadFileAsString().contains ("Rating=\"" + juce::String (first->rating) + "\""));
    EXPECT_TRUE (x2.loadFileAsString().contains ("Rating=\"5\""));
}

TEST_F (BrowserTest, RatingsOnlyChangeTheRatingAttribute)
{
    const auto before = x1.loadFileAsString();
    body->changeRating (x1.getFullPathName(), 3);
    auto was = juce::parseXML (before);
    auto now = juce::parseXML (x1);
    ASSERT_NE (now, nullptr);
    EXPECT_EQ (now->getStringAttribute ("Rating"), "3");
    // Puts the old rating into the new document. If the two are then equal, the rating was the
    // single difference. The false below makes the order of the attributes count as well.
    now->setAttribute ("Rating", was->getStringAttribute ("Rating"));
    EXPECT_TRUE (now->isEquivalentTo (was.get(), false));

    // Outside 0..5 it is held in range.
    body->changeRating (x1.getFullPathName(), 17);
    EXPECT_TRUE (x1.loadFileAsString().contains ("Rating=\"5\""));
}

TEST_F (BrowserTest, UnreadableFilesKeepTheirBytes)
{
    showFolder ("A");
    struct Case { const char* what; juce::String text; };
    // Each text is refused for a different reason. The last is well formed and has the right root,
    // but 70000 comments of 16 characters make it over 1.1 million characters long, so its size
    // alone rules it out.
    const std::vector<Case> cases {
        { "no longer parses", "this is not a preset <<<" },
        { "another kind's preset", "<?xml version=\"1.0\"?>\n<Reverb Rating=\"1\"/>" },
        { "beyond the size cap", "<?xml version=\"1.0\"?>\n<Compressor Rating=\"1\">" + juce::String::repeatedString ("<!-- padding -->", 70000) + "</Compressor>" },
    };
    for (const auto& c : cases)
    {
        x1.replaceWithText (c.text);
        // Read after the damage, because the damaged bytes are what must be kept: a rating change
        // may not replace a file it can't understand.
        const auto bytes = bytesOf (x1);
        body->changeRating (x1.getFullPathName(), 4);
        EXPECT_EQ (bytesOf (x1), bytes) << c.what;
    }
}

TEST_F (BrowserTest, StarsShowTheStoredRatingWithinRange)
{
    showFolder ("A");
    // Fractions are cut off, not rounded, so 3.7 shows 3 stars. Values outside the range are held
    // at its ends: 9 becomes 5 and -2 becomes 0.
    struct Case { float stored; int stars; };
    for (const auto& c : { Case { 3.7f, 3 }, Case { 9.0f, 5 }, Case { -2.0f, 0 }, Case { 0.0f, 0 } })
    {
        body->rows[0].rating = c.stored;
        // Passing null asks for a new widget, and the caller owns what comes back.
        std::unique_ptr<juce::Component> cell (body->refreshComponentForCell (0, 4, false, nullptr));
        auto* stars = dynamic_cast<ZnStarsV1*> (cell.get());
        ASSERT_NE (stars, nullptr);
        EXPECT_EQ (stars->rating, c.stars) << c.stored;
    }
    // Column 1 is plain text and needs no widget. Folder A has two rows, so row 5 is out of range
    // and must give null, not a read past the end.
    EXPECT_EQ (body->refreshComponentForCell (0, 1, false, nullptr), nullptr);
    EXPECT_EQ (body->refreshComponentForCell (5, 4, false, nullptr), nullptr);
}

TEST_F (BrowserTest, DoubleClickAndReturnLoad)
{
    SKIP_WITHOUT_DISPLAY();
    ChangeCounter loads;
    // The body announces a load through the window it was given, so the listener sits there and
    // not on the body.
    window.addChangeListener (&loads);
    showFolder ("A");
    body->setBounds (0, 0, 1000, 420);
    body->table->updateContent();

    auto* row = body->table->getComponentForRowNumber (1);
    ASSERT_NE (row, nullptr);
    row->mouseDoubleClick (UiTest::mouseEvent (*row, { 20.0f, 10.0f }));
    // This pump has to come before the second load. Change messages still waiting are merged into
    // one, and the count would otherwise end at 1.
    UiTest::pumpMessages (20);
    EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -20.0f);
    EXPECT_EQ (lib().getCurrentPresetInfo().path, x2.getFullPathName());

    body->table->selectRow (0);
    EXPECT_TRUE (body->table->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr));
    // Checked before any pump: the load itself happens within the key press, and just the notice
    // of it is delayed.
    EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -10.0f);
    UiTest::pumpMessages (20);
    EXPECT_EQ (loads.count, 2);

    body->onRowDoubleClicked (7);   // outside the rows: nothing
    UiTest::pumpMessages (20);
    EXPECT_EQ (loads.count, 2);
    // The counter is a local and dies before the window, which belongs to the fixture, so it must
    // be taken off the list here.
    window.removeChangeListener (&loads);
}

TEST_F (BrowserTest, ARefusedPresetChangesNothingSendsNoChangeAndSaysWhy)
{
    ChangeCounter loads;
    window.addChangeListener (&loads);
    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    ZnDialogService::ScopedOverride use (dialogs);
    showFolder ("A");
    // Gives the refusals below something to preserve: x1 as current preset, a threshold of -10 and
    // one change message.
    body->onRowDoubleClicked (0);   // x1 loads: the current preset
    UiTest::pumpMessages (20);
    ASSERT_EQ (loads.count, 1);
    ASSERT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -10.0f);

    // Rows still list x2, but the file went bad (another kind's root, then
    // not XML at all) or went away since the library was scanned.
    const juce::String replacements[] = { "<XRD_STATE/>", "not a preset", "" };
    for (const auto& text : replacements)
    {
        if (text.isEmpty())
            ASSERT_TRUE (x2.deleteFile());
        else
            ASSERT_TRUE (x2.replaceWithText (text));
        // Cleared per attempt, so that exactly one message box can be demanded for each refusal.
        dialogs.requests.clear();
        body->onRowDoubleClicked (1);
        UiTest::pumpMessages (20);
        EXPECT_EQ (loads.count, 1) << text;
        EXPECT_FLOAT_EQ (x.list->getParameter (FX_Comp_Thres), -10.0f) << text;
        EXPECT_EQ (lib().getCurrentPresetInfo().path, x1.getFullPathName()) << text;
        ASSERT_EQ (dialogs.requests.size(), 1u) << text;
        EXPECT_TRUE (dialogs.requests[0].box.message.contains ("\"x2\" could not be loaded")) << text;
    }
    window.removeChangeListener (&loads);
}

TEST_F (BrowserTest, FolderButtonStoresTheFolderAndTheNextDialogOffersIt)
{
    // The folder is kept in the application's stored properties, outside the temporary tree. The
    // old value is read when the guard is built and written back when it is destroyed, even if an
    // ASSERT leaves the test early.
    struct KeyGuard
    {
        ~KeyGuard() { ZnProperty::setKey ("info", LocalAppInfo::getInstance().getAppName(), "CompPath", value); }
        juce::String value = ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "CompPath").toString();
    } keyGuard;
    const auto fresh = x.tree.folder ("elsewhere");
    // One subfolder, so the tree's root has one child after the switch where comp had two, A and
    // B.
    fresh.getChildFile ("Sub").createDirectory();
    x.compressor ("A/x1", -10.0f);   // current preset in the old folder
    ScriptedDialogService dialogs;
    dialogs.deliverSynchronously = true;
    ZnDialogService::ScopedOverride use (dialogs);

    // An empty file is how the chooser reports that the user cancelled.
    dialogs.files = { juce::File() };
    click (*body->folderButton);   // cancelled: nothing
    EXPECT_EQ (body->folderButton->getButtonText(), x.tree.folder ("comp").getFullPathName());

    dialogs.files = { fresh };
    click (*body->folderButton);
    // Two requests, since the cancelled one is recorded too.
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_TRUE (dialogs.requests[1].file.folder);
    EXPECT_EQ (dialogs.requests[1].file.title, "Select a folder where the presets are stored");
    EXPECT_EQ (ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "CompPath").toString(),
               fresh.getFullPathName());
    EXPECT_EQ (body->folderButton->getButtonText(), fresh.getFullPathName());
    EXPECT_EQ (body->tree.getCurrentFolder(), fresh.getFullPathName());
    ASSERT_EQ (body->tree.rootRow()->getNumSubItems(), 1);
    EXPECT_TRUE (body->rows.empty());

    FXPresetSaveDialog next (nullptr, x.list.get(), Compressor);
    // The stored folder wins over the folder of the current preset.
    EXPECT_EQ (next.targetFolder_, fresh.getFullPathName());
}

TEST_F (BrowserTest, LibraryMessagesKeepTableAndTreeInStep)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String folder;           // the tree's current folder afterwards ("" = comp)
        juce::StringArray rows;
        juce::String selected;         // the selected row's name, "" for none
    };
    const auto comp = x.tree.folder ("comp");
    // The leading number is the message the library sends. The cases run in order on one body and
    // build on each other: y2 and y3 are created along the way, and y3 is later moved to A and
    // back to B. Where a case clears the rows by hand, rows that stay empty prove that no refill
    // took place, since there are presets that would match.
    const std::vector<Case> cases {
        { "0 for a preset of the shown folder selects its row",
          [&] { showFolder ("A"); lib().usePreset (x2.getFullPathName(), true); }, "A", { "x1", "x2" }, "x2" },
        { "0 for a preset elsewhere moves the tree and lists that folder",
          [&] { lib().usePreset (y1.getFullPathName(), true); }, "B", { "y1" }, "y1" },
        { "x counts as 0", [&] { showFolder (""); lib().sendActionMessage ("x"); }, "B", { "y1" }, "y1" },
        { "1 for a folder not shown, no search: unchanged",
          [&] { showFolder ("A"); lib().fileCreated (PresetTree::write (comp.getChildFile ("B/y2.fxcompstate"))); },
          "A", { "x1", "x2" }, "" },
        { "1 while searching: from the whole library",
          [&] { search ("y"); lib().fileCreated (PresetTree::write (comp.getChildFile ("B/y3.fxcompstate"))); },
          "A", { "y1", "y2", "y3" }, "" },
        { "3 for the shown folder while searching: the folder's matches only",
          [&] { search ("y"); lib().fileCreated (x1); }, "A", {}, "" },
        { "4 while searching: nothing",
          [&] { search ("2"); body->rows.clear(); lib().moveFiles ({ x.tree.folder ("comp/B/y3.fxcompstate").getFullPathName() },
                                                                  x.tree.folder ("comp/A").getFullPathName()); },
          "A", {}, "" },
        { "4 without a search refills the shown folder",
          [&] { search (""); lib().moveFiles ({ x.tree.folder ("comp/A/y3.fxcompstate").getFullPathName() },
                                               x.tree.folder ("comp/B").getFullPathName()); },
          "A", { "x1", "x2" }, "" },
        { "2, 6 and 7 are ignored",
          [&] { body->rows.clear(); for (auto* m : { "2:x", "6", "7:" }) lib().sendActionMessage (m); }, "A", {}, "" },
    };
    for (const auto& c : cases)
    {
        c.act();
        // The first pump delivers the library's message. The second delivers what handling it sets
        // off, such as the tree's own notice of a new folder.
        pump();
        pump();
        EXPECT_TRUE (body->tree.getCurrentFolder().equalsIgnoreCase (comp.getFullPathName() + (c.folder.isEmpty() ? "" : "/" + c.folder)))
            << c.what << ": " << body->tree.getCurrentFolder();
        EXPECT_EQ (names(), c.rows) << c.what;
        // No selection is -1, which must not be used as an index into the rows.
        const int sel = body->table->getSelectedRow();
        EXPECT_EQ (sel >= 0 ? body->rows[(size_t) sel].name : juce::String(), c.selected) << c.what;
    }
}

TEST_F (BrowserTest, NewFoldersAppearUnderOpenParents)
{
    auto* root = body->tree.rootRow();
    // The root is open, so its two folders have rows. A is still closed and holds just presets, so
    // it starts without a toggle.
    ASSERT_EQ (root->getNumSubItems(), 2);   // A, B
    auto* a = body->tree.findTreeItem (root, "a");   // ignoring case
    ASSERT_NE (a, nullptr);
    EXPECT_FALSE (a->hasSubFolders);

    // A folder under a closed parent: no row, but the parent gets its toggle.
    lib().fileCreated (PresetTree::write (x.tree.folder ("comp/A/Deep/d.fxcompstate")));
    pump();
    EXPECT_EQ (a->getNumSubItems(), 0);
    EXPECT_TRUE (a->hasSubFolders);

    // Under the open root: a row at the node's place among its siblings.
    lib().fileCreated (PresetTree::write (x.tree.folder ("comp/Aa/n.fxcompstate")));
    pump();
    // Aa belongs between A and B, so the new row must be inserted at index 1 and not appended at
    // the end.
    ASSERT_EQ (root->getNumSubItems(), 3);
    EXPECT_EQ (dynamic_cast<PresetTreeItem*> (root->getSubItem (1))->name, "Aa");
}

TEST (GlobalBrowser, ListsTheRootAtOnceAndFiltersByType)
{
    Fixture x;
    auto& lib = x.library (Global);
    struct P { const char* name; const char* category; const char* type; };
    for (const auto& p : { P { "One", "Rock", "Slap" }, P { "Two", "Jazz", "Slap" }, P { "Three", "Jazz", "Strum" } })
        ASSERT_TRUE (XRDPresetBinding::saveGlobalPreset (*x.list, lib, x.tree.folder ("global/" + juce::String (p.name) + ".qelstate").getFullPathName(),
                                                         "Me", p.category, p.type));
    WindowStub window;
    GlobalPresetContent body (&window, x.list.get(), lib);
    // Read straight after construction without a call to doFiltering, so the constructor itself
    // must have filled the list.
    EXPECT_EQ (body.rows.size(), 3u);
    EXPECT_EQ (body.getWidth(), 1320);
    // Column 3 is the type here, while in the effect browser the same id is the author. Ids can't
    // be carried over from one table to the other.
    EXPECT_EQ (body.getColumnString (0, 3), body.rows[0].type);

    body.typeFilter->setSelectedId (6, juce::sendNotificationSync);   // "Slap", category "All"
    EXPECT_EQ (body.rows.size(), 2u);
    // Back to the entry that lets all types through, so the search below works on all three
    // presets.
    body.typeFilter->setSelectedId (1, juce::sendNotificationSync);
    body.searchField->setText ("strum", juce::sendNotificationSync);   // only in the type
    // Three has the type Strum, and neither the name nor the category of any of them contains the
    // text. The search therefore covers the type too, ignoring case.
    ASSERT_EQ (body.rows.size(), 1u);
    EXPECT_EQ (body.rows[0].name, "Three");
}

TEST_F (BrowserTest, EffectBrowserLook)
{
    // The table shows modification times, so they are pinned to keep the picture the same from run
    // to run. Months count from 0, which makes this January.
    for (auto* f : { &z, &x1, &x2, &y1 })
        f->setLastModificationTime (juce::Time (2026, 0, 15, 10, 30));
    lib().refreshContent();
    showFolder ("A");
    body->setSize (1000, 420);
    // The rows hold their own copy of the time, and that copy is what gets drawn, so it is pinned
    // as well.
    for (auto& r : body->rows)
        r.modTime = juce::Time (2026, 0, 15, 10, 30).toMilliseconds();
    body->table->updateContent();
    auto image = UiTest::render (*body);
    // The folder button shows a temporary path: leave its text out.
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillRect (body->folderButton->getBounds());
    EXPECT_TRUE (UiTest::matchesGolden (image, "preset-browser-fx"));
}

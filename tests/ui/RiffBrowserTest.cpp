/*
 * Checks the riff browser by writing riff files to a temporary library, building the browser over
 * it and comparing its rows and cell texts with expected ones. In the fixture, riff() must run
 * before open(), which rescans the library and then builds the body that the tests read. Searches
 * and filters notify synchronously, so the rows can be read straight after a change. A double
 * click reports through a change message to the window instead, so that test pumps the message
 * loop first.
 */
#include "PresetUiFixture.h"
#include "ui/RiffPresetContent.h"
#include "ui/ScopedEnglishTranslation.h"
#include "ui/ZnLookAndFeelV2.h"

#include <gtest/gtest.h>

using namespace preset_ui;

namespace
{
struct WindowStub : juce::Component, juce::ChangeBroadcaster
{
};

/** Riff files with the given root attributes, written straight into the
    riff library; each gets the modification time given. */
struct RiffBrowser : ::testing::Test
{
    // Months in juce::Time count from 0, so the default time is 3 March 2025, 04:05. Its shown
    // text holds no "12", which the search test relies on.
    juce::File riff (const juce::String& relative, const juce::String& attributes, juce::Time modified = juce::Time (2025, 2, 3, 4, 5))
    {
        const auto file = PresetTree::write (x.tree.folder ("riff/" + relative + ".briff"), attributes, "Riff");
        // Set after the write, which would otherwise leave the current time as the modification
        // time.
        file.setLastModificationTime (modified);
        return file;
    }

    // Write the riffs before calling this: the rescan picks them up, the body is built from the
    // library, and the search for "*" lists them all.
    void open()
    {
        (*x.list->riffPresets_).refreshContent();
        body = std::make_unique<RiffPresetContent> (&window, x.list.get(), (*x.list->riffPresets_));
        search ("*");
    }

    void search (const juce::String& text) { body->searchField->setText (text, juce::sendNotificationSync); }

    juce::StringArray names() const
    {
        juce::StringArray n;
        for (const auto& r : body->rows)
            n.add (r.name);
        return n;
    }

    // Members are destroyed in reverse order: the body goes first, while the window and the
    // parameter list it points to still exist.
    Fixture x;
    WindowStub window;
    std::unique_ptr<RiffPresetContent> body;
};
} // namespace

TEST_F (RiffBrowser, SearchMatchesEveryShownFieldIgnoringCase)
{
    riff ("Slow", "Author=\"Ana\" Tempo=\"120\" Key=\"E\" Quantize=\"1/16\" Time-Signature=\"4/4\" Type=\"Riff\" Category=\"Funk\"");
    riff ("Dated", "Author=\"Bo\" Tempo=\"90\" Type=\"Fill\" Category=\"Rock\"", juce::Time (2025, 11, 20, 8, 30));   // 12/20/2025
    riff ("Third", "Author=\"Cy\" Tempo=\"75\" Key=\"A#\" Quantize=\"1/8\" Time-Signature=\"6/8\" Type=\"ARP\" Category=\"Jazz\"");
    open();
    EXPECT_EQ (names().size(), 3);

    struct Case { const char* text; juce::StringArray expected; };
    // "12" finds Slow by its tempo 120 and Dated by its December date; "1/8" finds Third but not
    // Slow, whose quantize text is "1/16".
    for (const auto& c : { Case { "12", { "Dated", "Slow" } }, Case { "ana", { "Slow" } }, Case { "a#", { "Third" } },
                           Case { "6/8", { "Third" } }, Case { "arp", { "Third" } }, Case { "FUNK", { "Slow" } },
                           Case { "1/8", { "Third" } }, Case { "third", { "Third" } }, Case { "*", { "Dated", "Slow", "Third" } },
                           Case { "nothing", {} } })
    {
        SCOPED_TRACE (c.text);
        search (c.text);
        auto got = names();
        got.sort (false);
        EXPECT_EQ (got, c.expected);
    }
}

TEST_F (RiffBrowser, FiltersMatchTheFileTextExactlyApartFromCase)
{
    riff ("A", "Time-Signature=\"4/4\" Type=\"Riff\" Category=\"Rock\"");
    riff ("B", "Time-Signature=\"4/4 \" Type=\"riff\" Category=\"rock\"");
    riff ("C", "Time-Signature=\"4/4Tri\" Type=\"Fill\" Category=\"Pop\"");
    open();

    // The numbers are item ids of the three combo boxes. Id 1 leaves a filter open, and the
    // filters combine: signature 4 admits only A and type 3 only C, so 4, 3, 1 lists nothing.
    struct Case { int signature; int type; int category; juce::StringArray expected; };
    for (const auto& c : { Case { 4, 1, 1, { "A" } },          // "4/4": not "4/4 ", not "4/4Tri"
                           Case { 6, 1, 1, { "C" } },          // "4/4Tri"
                           Case { 1, 2, 1, { "A", "B" } },     // "Riff" and "riff"
                           Case { 1, 1, 2, { "A", "B" } },     // "Rock" and "rock"
                           Case { 1, 3, 3, { "C" } },
                           Case { 4, 3, 1, {} },
                           Case { 1, 1, 1, { "A", "B", "C" } } })
    {
        body->signatureFilter->setSelectedId (c.signature, juce::sendNotificationSync);
        body->typeFilter->setSelectedId (c.type, juce::sendNotificationSync);
        body->categoryFilter->setSelectedId (c.category, juce::sendNotificationSync);
        auto got = names();
        got.sort (false);
        EXPECT_EQ (got, c.expected) << body->signatureFilter->getText() << " " << body->typeFilter->getText()
                                    << " " << body->categoryFilter->getText();
    }
}

TEST_F (RiffBrowser, SortsByCodePointNumberAndTimeKeepingTies)
{
    // As numbers the tempos sort 9, 10, 60, 100; as text they would sort 10, 100, 60, 9. Month 0
    // is January, so the dates run from the 1st (Zed) to the 4th (sub/Alpha).
    riff ("bass", "Author=\"x\" Tempo=\"10\" Rating=\"2\"", juce::Time (2025, 0, 3, 0, 0));
    riff ("Zed", "Author=\"y\" Tempo=\"9\" Rating=\"5\"", juce::Time (2025, 0, 1, 0, 0));
    riff ("Alpha", "Author=\"x\" Rating=\"1\"", juce::Time (2025, 0, 2, 0, 0));   // no tempo: 60
    riff ("sub/Alpha", "Author=\"z\" Tempo=\"100\"", juce::Time (2025, 0, 4, 0, 0));
    open();
    juce::StringArray alphaAuthors;   // the library's order of the two "Alpha"
    for (const auto& r : body->rows)
        if (r.name == "Alpha")
            alphaAuthors.add (r.author);

    body->sortOrderChanged (RiffPresetContent::nameColumn, true);
    // Code points put capitals first: Z is 90 and b is 98, so Zed stands before bass.
    EXPECT_EQ (names(), (juce::StringArray { "Alpha", "Alpha", "Zed", "bass" }));
    EXPECT_EQ ((juce::StringArray { body->rows[0].author, body->rows[1].author }), alphaAuthors);

    struct Case { int column; bool forwards; juce::StringArray expected; };
    // Backwards by rating, Zed with 5 leads bass with 2, and the Alpha without a rating ranks
    // below both.
    for (const auto& c : { Case { RiffPresetContent::bpmColumn, true, { "Zed", "bass", "Alpha", "Alpha" } },
                           Case { RiffPresetContent::bpmColumn, false, { "Alpha", "Alpha", "bass", "Zed" } },
                           Case { RiffPresetContent::timeColumn, true, { "Zed", "Alpha", "bass", "Alpha" } },
                           Case { RiffPresetContent::ratingColumn, false, { "Zed", "bass", "Alpha", "Alpha" } },
                           Case { RiffPresetContent::nameColumn, false, { "bass", "Zed", "Alpha", "Alpha" } } })
    {
        SCOPED_TRACE (juce::String (c.column) + (c.forwards ? " forwards" : " backwards"));
        body->sortOrderChanged (c.column, c.forwards);
        EXPECT_EQ (names(), c.expected);
    }
    body->sortOrderChanged (RiffPresetContent::bpmColumn, true);
    // Row 2 is the Alpha without a Tempo attribute, after 9 and 10: its cell shows the default 60
    // it was sorted by.
    EXPECT_EQ (body->getColumnString (2, RiffPresetContent::bpmColumn), "60");
}

TEST_F (RiffBrowser, NameSortIsStableForEqualNames)
{
    // In path order the folders one, three, two would give first, third, second, which differs
    // from the order expected below.
    riff ("one/Same", "Author=\"first\"", juce::Time (2025, 0, 1, 0, 0));
    riff ("two/Same", "Author=\"second\"", juce::Time (2025, 0, 2, 0, 0));
    riff ("three/Same", "Author=\"third\"", juce::Time (2025, 0, 3, 0, 0));
    open();
    body->sortOrderChanged (RiffPresetContent::timeColumn, true);
    // All names are equal, so this sort must leave the order made by the time sort before it.
    body->sortOrderChanged (RiffPresetContent::nameColumn, true);
    juce::StringArray authors;
    for (const auto& r : body->rows)
        authors.add (r.author);
    EXPECT_EQ (authors, (juce::StringArray { "first", "second", "third" }));
}

TEST_F (RiffBrowser, CellsShowTheRiffFields)
{
    // A tempo of -5 is shown as written; the fallback to 60 is for a riff without the attribute.
    // Month 6 is July, hence 07/09/2025.
    riff ("Cells", "Author=\"Ana\" Tempo=\"-5\" Key=\"F#\" Quantize=\"1/32\" Time-Signature=\"7/4\" Type=\"Strum\" Category=\"Blues\"",
          juce::Time (2025, 6, 9, 14, 45));
    open();
    ASSERT_EQ (body->getNumRows(), 1);
    const juce::StringArray expected { "Cells", "07/09/2025 14:45", "Ana", "", "F#", "1/32", "7/4", "-5", "Strum", "Blues" };
    for (int column = 1; column <= 10; ++column)
        EXPECT_EQ (body->getColumnString (0, column), expected[column - 1]) << "column " << column;
    // With a single row, rows 1 and -1 are outside the list, and columns 0 and 11 lie just beyond
    // the ten columns; each gives empty text.
    for (const auto& [row, column] : { std::pair { 1, 1 }, std::pair { -1, 1 }, std::pair { 0, 0 }, std::pair { 0, 11 } })
        EXPECT_EQ (body->getColumnString (row, column), "");
    EXPECT_EQ (body->getRatingColumnID(), 4);

    auto& header = body->table->getHeader();
    EXPECT_EQ (header.getNumColumns (true), 10);
    EXPECT_EQ (header.getColumnName (8), "BPM");
    EXPECT_EQ (body->getWidth(), 1220);
    EXPECT_EQ (body->getHeight(), 420);
}

TEST_F (RiffBrowser, DoubleClickKeepsTheChoiceAndTellsTheWindow)
{
    const auto file = riff ("deep/Chosen", "Author=\"Ana\"");
    open();
    ChangeCounter counter;
    window.addChangeListener (&counter);
    ASSERT_EQ (body->getNumRows(), 1);
    const auto riffBefore = x.list->editedRiff_;
    body->onRowDoubleClicked (0);
    body->onRowDoubleClicked (5);   // no such row
    UiTest::pumpMessages (10);
    EXPECT_EQ (counter.count, 1);
    const auto choice = body->takeChoice();
    ASSERT_TRUE (choice.has_value());
    EXPECT_EQ (choice->path, file.getFullPathName());
    EXPECT_FALSE (body->takeChoice().has_value());
    // Nothing is read or renamed until the owner reads the file.
    EXPECT_TRUE (x.list->editedRiff_ == riffBefore);
    // The counter is local and the window outlives it, so the listener must come off before the
    // test ends.
    window.removeChangeListener (&counter);
}

// Each column's header text, in English and in the header's font, fits the
// room the look leaves it (4 pixels each side) at the browser's size.
TEST_F (RiffBrowser, EveryColumnHeaderFitsItsColumn)
{
    const UiTest::ScopedEnglishTranslation english;
    open();
    auto& header = body->table->getHeader();
    const auto font = ZnLookAndFeelWhite::smallTitleENFontInfo_.getFont();
    // An empty header would let the loop pass without measuring anything.
    ASSERT_GT (header.getNumColumns (true), 0);
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const int id = header.getColumnIdOfIndex (i, true);
        const auto text = juce::translate (header.getColumnName (id));
        EXPECT_LE (font.getStringWidthFloat (text), (float) (header.getColumnWidth (id) - 8)) << text;
    }
}

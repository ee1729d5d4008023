// Editing Tune and Gain in the sample editor through its value boxes: one
// row or every selected row, the complement databases, the sound, saving
// and loading through the tuning bar, the played sample's row and closing.
#include "SampleEditorFixture.h"
#include "HoldingDialogService.h"
#include "ui/ScriptedDialogService.h"

#include "foundation/ZnUtility.h"

#include <cmath>

using namespace sample_editor_test;

namespace
{
// Checks how tune and gain edits travel from a row's value box into the samples, on to the
// complement databases, into the rendered sound and through saving and loading. A test opens the
// window, finds rows by group, note, layer and cycle, drives a box by dragging or typing, and
// reads the samples' atomic values. Row numbers depend on the current filters, so they must be
// looked up again after a filter changes, while sample pointers stay usable. The unsaved flag in
// the parameter list links the edits with the tuning bar's name and the question asked on closing.
struct SampleEditorEditing : SampleEditorTest
{
    /** Selects rows alone (ctrl-clicks after the first). */
    void selectRows (std::initializer_list<int> which)
    {
        bool first = true;
        for (const int r : which)
        {
            // The last argument deselects the other rows, for the first row alone; the later ones
            // then add to the selection.
            table().selectRow (r, false, first);
            first = false;
        }
        // Catches a row passed twice or a -1 from rowOf. An ASSERT in a helper leaves the helper
        // and not the test, so the test goes on with the failure recorded.
        ASSERT_EQ (table().getNumSelectedRows(), (int) which.size());
    }

    void setTunes (std::initializer_list<std::pair<int, int>> rowTunes)
    {
        // Stores straight into the samples and past the editor, so the starting values are not
        // edits: no other selected row moves along.
        for (const auto& [r, tune] : rowTunes)
            sampleAt (r)->info.tune.store (tune);
        // The boxes are not told of a direct store, so the table has to refresh them before a test
        // reads or drags one.
        table().updateContent();
        table().repaint();
    }

    /** The rows at 79/45 (E string, fret 5) in layer, cycle order. */
    std::vector<int> someRows()
    {
        // r[0] and r[1] are the two cycles of layer 0, r[2] and r[3] those of layer 1. A missing
        // sample would give -1.
        return { rowOf (79, 45, 0, 0), rowOf (79, 45, 0, 1), rowOf (79, 45, 1, 0), rowOf (79, 45, 1, 1) };
    }
};

/** The Tunes of every sample of every loaded complement database. */
std::vector<int32_t> complementTunes (const ZnSampleEditor& e)
{
    // Lists follow one another in the result. With one complement database loaded, an index here
    // equals the position in that list, which the pairing test below relies on.
    std::vector<int32_t> tunes;
    for (const auto& list : e.complementLists)
        for (const auto* s : list)
            tunes.push_back (s->info.tune.load());
    return tunes;
}
} // namespace

TEST_F (SampleEditorEditing, DraggingASelectedRowMovesEverySelectedRowFromItsStart)
{
    openWindow();
    const auto r = someRows();
    struct Case
    {
        const char* what;
        int tunes[3];     // rows r[0], r[1], r[2]; the box is r[1]'s
        std::vector<float> moves;
        int expected[3];
    };
    // 100 pixels drag the whole range of 200 cents: 2 cents a pixel, upwards up.
    const Case cases[] {
        { "+15", { -95, 0, 90 }, { -7.5f }, { -80, 15, 100 } },
        { "+15 then back to 0", { -95, 0, 90 }, { -7.5f, -3.0f, 0.0f }, { -95, 0, 90 } },
        { "-15 held at the minimum", { -95, 0, 90 }, { 7.5f }, { -100, -15, 75 } },
        { "the box's own row held at 100, the others move by 30", { -95, 90, 0 }, { -15.0f }, { -65, 100, 30 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setTunes ({ { r[0], c.tunes[0] }, { r[1], c.tunes[1] }, { r[2], c.tunes[2] } });
        selectRows ({ r[0], r[1], r[2] });
        auto* box = valueBox (r[1], ZnSampleRows::tuneColumn);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getValue(), c.tunes[1]);
        dragBox (*box, c.moves);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (sampleAt (r[(size_t) i])->info.tune.load(), c.expected[i]) << "row " << i;
        // r[3] is neither selected nor given a value, so any change in it would come from the drag
        // reaching too far.
        EXPECT_EQ (sampleAt (r[3])->info.tune.load(), 0) << "an unselected row stays";
        EXPECT_TRUE (sampleEditor().dragStartValues.empty()) << "forgotten at the end of the drag";
        // A row outside the visible part of the table may have no box, so the shown value is
        // compared only if there is one.
        if (auto* shown = valueBox (r[0], ZnSampleRows::tuneColumn))
            EXPECT_EQ (shown->getValue(), c.expected[0]) << "the other row's box shows its value";
    }
}

TEST_F (SampleEditorEditing, TypedValuesInAnUnselectedAndInASelectedRow)
{
    openWindow();
    const auto r = someRows();
    setTunes ({ { r[0], 2 }, { r[1], -1 }, { r[2], 7 }, { r[3], 0 } });
    selectRows ({ r[0], r[1] });

    auto* unselected = valueBox (r[2], ZnSampleRows::tuneColumn);
    ASSERT_NE (unselected, nullptr);
    // The typed row is outside the selection, so the value goes to it alone although two other
    // rows are selected.
    typeInto (*unselected, "5");
    EXPECT_EQ (sampleAt (r[2])->info.tune.load(), 5);
    EXPECT_EQ (sampleAt (r[0])->info.tune.load(), 2);
    EXPECT_EQ (sampleAt (r[1])->info.tune.load(), -1);

    auto* selected = valueBox (r[0], ZnSampleRows::tuneColumn);
    ASSERT_NE (selected, nullptr);
    // In a selected row a typed value acts as a change for the others: 2 to 5 is +3, so the other
    // selected row goes from -1 to 2 and not to 5.
    typeInto (*selected, "5");
    EXPECT_EQ (sampleAt (r[0])->info.tune.load(), 5);
    EXPECT_EQ (sampleAt (r[1])->info.tune.load(), 2) << "moved by the typed change of 3";
    EXPECT_EQ (sampleAt (r[2])->info.tune.load(), 5);
    EXPECT_EQ (sampleAt (r[3])->info.tune.load(), 0);
}

TEST_F (SampleEditorEditing, AGainDeltaMovesByWholeTenthsWithinZeroToTwo)
{
    openWindow();
    const auto r = someRows();
    const float gains[3] { 1.0f, 0.5f, 1.9f };
    for (int i = 0; i < 3; ++i)
        sampleAt (r[(size_t) i])->info.gain.store (gains[i]);
    table().updateContent();
    selectRows ({ r[0], r[1], r[2] });
    auto* box = valueBox (r[0], ZnSampleRows::gainColumn);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->valueText(), "1.0");

    // The change is rounded to tenths before it is applied: 0.26 becomes 0.3, so 1.0 gives 1.3 and
    // not 1.26, and 0.5 gives 0.8. The third row would reach 2.2 and is held at 2.0.
    dragBox (*box, { -13.0f });   // 0.02 a pixel: a change of 0.26
    // Tenths have no exact float form, hence the tolerance; the limit 2.0 is exact and compared as
    // such.
    EXPECT_NEAR (sampleAt (r[0])->info.gain.load(), 1.3f, 1.0e-6f);
    EXPECT_NEAR (sampleAt (r[1])->info.gain.load(), 0.8f, 1.0e-6f);
    EXPECT_EQ (sampleAt (r[2])->info.gain.load(), 2.0f) << "held at the maximum";
    EXPECT_EQ (box->valueText(), "1.3");
}

TEST_F (SampleEditorEditing, TheFirstEditMarksTheTuningUnsaved)
{
    openWindow();
    auto& bar = *sampleEditor().tuningBar;
    EXPECT_EQ (bar.getDisplayedName(), "Default");
    auto* box = valueBox (someRows()[0], ZnSampleRows::tuneColumn);
    ASSERT_NE (box, nullptr);
    dragBox (*box, { -2.0f });
    EXPECT_FALSE (p->parameterList.sampleEditsSaved_);
    EXPECT_EQ (bar.getDisplayedName(), "*Default");
    // The second edit finds the tuning already marked, and the name must not gain a second star.
    dragBox (*box, { -2.0f });
    EXPECT_EQ (bar.getDisplayedName(), "*Default");
}

TEST_F (SampleEditorEditing, AnEditReachesTheComplementSampleWithTheSameCoordinatesOnly)
{
    openWindow();
    auto& e = sampleEditor();
    // The checks below index one list, so they need exactly one complement database.
    ASSERT_EQ (e.complementLists.size(), 1u);
    const auto& complement = e.complementLists[0];
    const auto& list = e.tuningBar->sampleList;
    // With lists of equal size, pairing by position could look right by accident; the difference
    // makes such a pairing fail.
    ASSERT_NE (complement.size(), list.size()) << "the lists differ, so positions do not pair";

    // Finds a complement sample by all four coordinates together and gives nullptr if there is
    // none.
    const auto complementAt = [&complement] (int group, int note, int layer, int cycle) -> ZnSample*
    {
        for (auto* s : complement)
            if (s->info.groupId == group && s->info.rootNote == note && s->info.velLayer == layer && s->info.cycle == cycle)
                return s;
        return nullptr;
    };

    struct Case { int group, note, layer, cycle; bool hasSibling; };
    const Case cases[] {
        { 79, 45, 0, 0, true },  { 78, 67, 1, 0, true },  { 76, 59, 0, 0, true },
        { 79, 45, 0, 1, true },    // second cycles have their DI takes too
        { 80, 35, 1, 1, true },
        { 24, 59, 0, 0, false },   // the complement's only harmonic is E3(64)
    };
    // The difference runs both ways: the complement holds a harmonic that the listed rows lack,
    // besides lacking the one in the last case.
    ASSERT_EQ (rowOf (24, 64, 0, 0), -1);
    ASSERT_NE (complementAt (24, 64, 0, 0), nullptr) << "the complement has a sample of its own";
    // Counts up before each use, so the cases type 11 to 16. A new value each time keeps an
    // earlier edit from being taken for the current one.
    int tune = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.group) + "/" + juce::String (c.note) + "/" + juce::String (c.layer) + "/" + juce::String (c.cycle));
        const int row = rowOf (c.group, c.note, c.layer, c.cycle);
        ASSERT_GE (row, 0);
        // The position in the full sample list, which is not the row number in the table.
        const auto position = (size_t) rows()[(size_t) row].position;
        auto* sibling = complementAt (c.group, c.note, c.layer, c.cycle);
        ASSERT_EQ (sibling != nullptr, c.hasSibling);
        // Taken before the edit and then changed at the sibling's index alone, so the later
        // comparison covers every complement sample and not just the sibling.
        auto expected = complementTunes (e);
        // The complement may be the shorter list, in which case there is no sample at this
        // position.
        const auto* samePosition = position < complement.size() ? complement[position] : nullptr;

        auto* box = valueBox (row, ZnSampleRows::tuneColumn);
        ASSERT_NE (box, nullptr);
        typeInto (*box, juce::String (++tune));
        EXPECT_EQ (sampleAt (row)->info.tune.load(), tune);
        if (sibling != nullptr)
        {
            EXPECT_EQ (sibling->info.tune.load(), tune);
            expected[(size_t) (std::find (complement.begin(), complement.end(), sibling) - complement.begin())] = tune;
        }
        EXPECT_EQ (complementTunes (e), expected) << "no other complement sample changes";
        if (samePosition != nullptr && samePosition != sibling)
            EXPECT_NE (samePosition->info.tune.load(), tune) << "not the sample at the same list position";
    }

    // Gain follows the same pairing.
    const int row = rowOf (79, 45, 1, 0);
    auto* box = valueBox (row, ZnSampleRows::gainColumn);
    ASSERT_NE (box, nullptr);
    typeInto (*box, "0.4");
    EXPECT_EQ (complementAt (79, 45, 1, 0)->info.gain.load(), 0.4f);
}

struct SampleEditorWithCommon : SampleEditorEditing
{
    // GoogleTest constructs the fixture before it calls SetUp, so the flag is already set when the
    // set-up code runs.
    SampleEditorWithCommon() { withCommon = true; }
};

TEST_F (SampleEditorWithCommon, ACommonDatabaseRowChangesNoComplement)
{
    openWindow();
    auto& e = sampleEditor();
    // Both rows have the same coordinates; the database name in the last argument tells them
    // apart.
    const int common = rowOf (79, 40, 0, 0, "QELCm");
    const int main = rowOf (79, 40, 0, 0);
    ASSERT_GE (common, 0) << "the common database is listed";
    ASSERT_GE (main, 0);
    const auto before = complementTunes (e);

    auto* box = valueBox (common, ZnSampleRows::tuneColumn);
    ASSERT_NE (box, nullptr);
    typeInto (*box, "-33");
    EXPECT_EQ (sampleAt (common)->info.tune.load(), -33);
    EXPECT_EQ (complementTunes (e), before);

    box = valueBox (main, ZnSampleRows::tuneColumn);
    ASSERT_NE (box, nullptr);
    // The same value typed in the main row is the counter-check: it shows that the complements
    // stayed unchanged above because of the row's database, not because no edit could reach them.
    typeInto (*box, "-33");
    EXPECT_NE (complementTunes (e), before) << "the main database's row does reach its complement";
}

namespace
{
/** The lag of the largest normalised autocorrelation of x[from, from + length)
    near `expected` samples (within 10 %), with parabolic interpolation. */
double strongestLag (const std::vector<float>& x, int from, int length, double expected)
{
    // The product sum is divided by the energy of both stretches, so a decaying note does not
    // favour short lags. Silence gives 0 instead of a division by zero.
    const auto correlation = [&] (int lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            xy += (double) x[(size_t) i] * x[(size_t) (i + lag)];
            xx += (double) x[(size_t) i] * x[(size_t) i];
            yy += (double) x[(size_t) (i + lag)] * x[(size_t) (i + lag)];
        }
        return xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
    };
    // For an expected lag of 900 this searches 810 to 991. The narrow range keeps out neighbouring
    // multiples of the period, which correlate nearly as well.
    const int lo = (int) (expected * 0.9), hi = (int) (expected * 1.1) + 1;
    int best = lo;
    // Lies below the lowest possible correlation of -1, so the first lag is always accepted.
    double bestValue = -2.0;
    for (int lag = lo; lag <= hi; ++lag)
        if (const double v = correlation (lag); v > bestValue)
        {
            bestValue = v;
            best = lag;
        }
    // Fits a parabola through the best lag and its two neighbours to place the peak between whole
    // samples. With 0.8, 1.0 and 0.9 the shift is 0.5 * -0.1 / -0.3, about +0.17, towards the
    // larger neighbour. Three equal values would make the denominator 0, and the whole lag is
    // kept.
    const double a = correlation (best - 1), b = bestValue, c = correlation (best + 1);
    const double denominator = a - 2.0 * b + c;
    return best + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}

/** Plays note for a second from the first cycle and returns the left channel. */
std::vector<float> renderNote (Qel2AudioProcessor& p, int note)
{
    // Starts both renderings at the same cycle, so that before and after can be compared on the
    // same take.
    ZnSamplePool::getInstance().resetCycle();
    std::vector<float> out;
    // The first 90 blocks are returned, 46080 samples or just over a second at 44100 Hz. The 40
    // blocks after the note-off are rendered but dropped; they give the note time to end before
    // the next rendering.
    for (int b = 0; b < 130; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (b == 90)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        midi.ensureSize (2048);
        p.processBlock (buffer, midi);
        if (b < 90)
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return out;
}
} // namespace

TEST_F (SampleEditorEditing, AnEditSoundsAtOnce)
{
    openWindow();
    constexpr int note = 67;
    const double period = 44100.0 / DemoInstrumentWriter::frequencyOfNote (note);
    // At 392 Hz a period is about 112.5 samples, and 50 cents change it by just 3.2. Over eight
    // periods the change is about 26 samples, which can be measured well within the 2 cents
    // allowed.
    constexpr int periods = 8;   // a long lag: finer than a sample per period
    const auto before = renderNote (*p, note);

    auto& e = sampleEditor();
    // Limits the rows to the played note, so that Select All covers whichever of its samples the
    // player picks.
    for (int i = 0; i < e.pitchFilter->getNumItems(); ++i)
        if (e.pitchFilter->getItemText (i) == ZnUtility::getNoteName (note))
            e.pitchFilter->setSelectedItemIndex (i, juce::sendNotificationSync);
    ASSERT_FALSE (rows().empty());
    clickChild (e, *e.selectAllButton);
    auto* box = valueBox (0, ZnSampleRows::tuneColumn);
    ASSERT_NE (box, nullptr);
    dragBox (*box, { -25.0f });   // +50 cents
    // Makes sure that every listed sample has the full 50 cents before the sound is measured; a
    // row held at a limit would spoil the comparison.
    for (size_t r = 0; r < rows().size(); ++r)
        ASSERT_EQ (sampleAt ((int) r)->info.tune.load(), 50) << "row " << r;

    const auto after = renderNote (*p, note);
    // Begins a quarter of a second into the note, after its attack.
    const int from = 11025, length = 8192;
    // The correlation reads up to one lag beyond the search range past the stretch, so the
    // recording has to be long enough for that.
    ASSERT_GT ((int) after.size(), from + length + (int) (periods * period * 1.1) + 2);
    const double lagBefore = strongestLag (before, from, length, periods * period);
    const double lagAfter = strongestLag (after, from, length, periods * period * std::pow (2.0, -50.0 / 1200.0));
    // A lag is inversely proportional to pitch, so the old lag divided by the new one is the
    // frequency ratio, and a raised pitch comes out positive.
    const double cents = 1200.0 * std::log2 (lagBefore / lagAfter);
    EXPECT_NEAR (cents, 50.0, 2.0);
}

TEST_F (SampleEditorEditing, SaveAndLoadThroughTheBarRestoreEveryValue)
{
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    openWindow();
    auto& e = sampleEditor();
    auto& bar = *e.tuningBar;

    // Edited values, saved.
    for (size_t r = 0; r < rows().size(); ++r)
    {
        // Tunes repeat every 41 rows and gains every 21, so the same pair returns only after 861
        // rows. Values restored to a wrong sample therefore show up. The ranges are -20 to 20
        // cents and 0 to 2.0.
        e.setSampleInfo ((double) ((int) r % 41) - 20.0, (int) r, ZnSampleRows::tuneColumn);
        e.setSampleInfo ((double) (float) (0.1 * (double) (r % 21)), (int) r, ZnSampleRows::gainColumn);
    }
    // Kept in the order of the sample list and not of the rows, because the filters set below
    // change the rows.
    std::vector<std::pair<int32_t, float>> saved;
    for (auto* s : bar.sampleList)
        saved.emplace_back (s->info.tune.load(), s->info.gain.load());
    const auto file = TestDataRoot::processRoot().getChildFile ("editor-tuning.QELFg");
    // A file left by an earlier run would end the wait below before this save has written
    // anything.
    file.deleteFile();
    dialogs.files.push_back (file);
    clickChild (bar, *bar.saveButton_);
    ASSERT_TRUE (UiTest::pumpUntil ([&file] { return file.existsAsFile(); }));
    UiTest::pumpMessages (20);
    EXPECT_TRUE (p->parameterList.sampleEditsSaved_);
    EXPECT_EQ (bar.getDisplayedName(), "editor-tuning");

    // Other values, then filters, then the file loaded again.
    for (auto* s : bar.sampleList)
    {
        s->info.tune.store (77);
        s->info.gain.store (1.5f);
    }
    // The direct stores above do not touch the flag. Clearing it by hand makes the load ask before
    // it gives up the edits, which the queued "Yes" answers.
    p->parameterList.sampleEditsSaved_ = false;
    const auto choose = [] (ZnSimpleComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
        // The loop does nothing if no item has this text, so the check keeps a misspelt filter
        // from passing unnoticed.
        ASSERT_EQ (box.getText(), text);
    };
    choose (*e.stringFilter, "4");
    choose (*e.articulationFilter, "Harmonic");
    choose (*e.pitchFilter, "E2(52)");
    ASSERT_EQ (rows().size(), 1u);

    dialogs.answers.push_back (1);   // "Yes": give up the unsaved edits
    dialogs.files.push_back (file);
    clickChild (bar, *bar.nameButton_);
    ASSERT_TRUE (UiTest::pumpUntil ([&bar] { return ! bar.isWaitingForAnswer(); }));
    UiTest::pumpMessages (20);

    ASSERT_EQ (bar.sampleList.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ (bar.sampleList[i]->info.tune.load(), saved[i].first) << i;
        EXPECT_EQ (bar.sampleList[i]->info.gain.load(), saved[i].second) << i;
    }
    // After loading, the articulation filter is back at "All" while string and pitch keep their
    // choice. The rows must follow as well: one harmonic before, five samples now.
    EXPECT_EQ (e.articulationFilter->getText(), "All");
    EXPECT_EQ (e.rows.articulationFilter, "All") << "the old text no longer filters";
    EXPECT_EQ (e.stringFilter->getText(), "4");
    EXPECT_EQ (e.pitchFilter->getText(), "E2(52)");
    ASSERT_EQ (rows().size(), 5u) << "the E string's sustain and harmonic samples of E2(52)";
    file.deleteFile();
}

TEST_F (SampleEditorEditing, APlayedNoteSelectsItsRowAloneAndScrollsToIt)
{
    openWindow();
    table().selectRow (0);
    // Puts the view at the top first, so that the row found in view later must have been scrolled
    // there.
    table().scrollToEnsureRowIsOnscreen (0);
    // Clears the last sample, so the pointer read below can come only from the note played here.
    p->instrument.lastMainSample.store (nullptr);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    processor_test::renderBlock (*p, midi);
    auto* played = p->instrument.lastMainSample.load();
    ASSERT_NE (played, nullptr);
    EXPECT_EQ (played->info.dbName, "QELFg") << "the main voice's sample, never a complement's";
    poll();

    ASSERT_EQ (table().getNumSelectedRows(), 1);
    const int row = table().getSelectedRow();
    EXPECT_EQ (sampleAt (row), played);
    EXPECT_GT (row, 30) << "a row below the first screen";
    const auto view = table().getViewport()->getViewArea();
    // Row edges in pixels are the row number times the row height. The top edge and the bottom
    // edge both have to lie inside the view, so a row cut in half fails.
    EXPECT_LE (view.getY(), row * table().getRowHeight());
    EXPECT_GE (view.getBottom(), (row + 1) * table().getRowHeight()) << "scrolled into view";

    // A note whose sample is not listed (filtered out) changes nothing.
    auto& e = sampleEditor();
    // Sets the filter in the row model itself, so filterList() has to be called for the table to
    // follow.
    e.rows.stringFilter = "5";
    e.filterList();
    table().selectRow (0);
    processor_test::playNote (*p, 67, 2);
    poll();
    EXPECT_EQ (table().getSelectedRow(), 0);
}

TEST_F (SampleEditorEditing, ClosingWithUnsavedEditsAsks)
{
    // This service holds a question until answer() is called, so the test can look at the window
    // before and after each reply.
    HoldingDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    auto& window = openWindow();
    const int row = someRows()[0];
    auto* box = valueBox (row, ZnSampleRows::tuneColumn);
    ASSERT_NE (box, nullptr);
    typeInto (*box, "12");
    ASSERT_FALSE (p->parameterList.sampleEditsSaved_);

    window.closeButtonPressed();
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_EQ (dialogs.boxes[0].message, juce::translate ("EditUnsavedWarning"));
    ASSERT_TRUE (dialogs.answer (0));   // "No"
    UiTest::pumpMessages (30);
    // Compares addresses: "No" must keep this very window, not close it and open another.
    ASSERT_EQ (editor->sampleEditorWindow_.get(), &window);
    EXPECT_EQ (sampleAt (row)->info.tune.load(), 12);
    EXPECT_EQ (sampleEditor().tuningBar->getDisplayedName(), "*Default");

    // Fetched while the window still exists, because sampleAt() goes through its rows. The sample
    // itself outlives the window and can be read after it has closed.
    auto* sample = sampleAt (row);
    window.closeButtonPressed();
    ASSERT_TRUE (dialogs.answer (1));   // "Yes"
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->sampleEditorWindow_ == nullptr; }));
    // "Yes" clears the unsaved state although no file was written; the edited values go on
    // sounding from memory.
    EXPECT_TRUE (p->parameterList.sampleEditsSaved_);
    EXPECT_EQ (sample->info.tune.load(), 12) << "the values stay in memory";
    EXPECT_FALSE (editor->editorButton_->getToggleState());
}

TEST_F (SampleEditorEditing, AHostStateRestoreClosesWithoutAskingAndKeepsTheValues)
{
    HoldingDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    openWindow();
    const int row = someRows()[0];
    // Read again after the restore, when the window and its rows are gone.
    auto* sample = sampleAt (row);
    auto* box = valueBox (row, ZnSampleRows::tuneColumn);
    ASSERT_NE (box, nullptr);
    typeInto (*box, "-7");

    juce::MemoryBlock state;
    p->getStateInformation (state);
    // The processor gets its own state back, so the restore brings no other instrument. Loading
    // must finish before poll() can let the editor react to it.
    p->setStateInformation (state.getData(), (int) state.getSize());
    p->waitForLoad();
    poll();
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->sampleEditorWindow_ == nullptr; }));
    EXPECT_TRUE (dialogs.boxes.empty()) << "no question";
    // Unlike the "Yes" on closing, a restore does not count as giving up the edits, so they still
    // stand as unsaved.
    EXPECT_FALSE (p->parameterList.sampleEditsSaved_) << "the flag keeps its value";
    EXPECT_EQ (sample->info.tune.load(), -7);
    EXPECT_FALSE (editor->editorButton_->getToggleState());
}

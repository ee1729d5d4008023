#pragma once

// The sample tune and gain editor on a generated instrument whose main
// database has tuning-enabled sustain groups of all five strings (76..80)
// and harmonic groups (21..24), a complement database that lacks the main
// database's harmonics but has a harmonic E3(64) of its own, and a common
// database ("QELCm") used while "HasCmInst" is on.
#include "EditorFixture.h"
#include "editor/RowTextSlider.h"
#include "editor/ZnSampleEditorWindowV1.h"
#include "engine/ZnSamplePool.h"
#include "ui/TableRowComp.h"

namespace sample_editor_test
{
using namespace editor_test;

/** Root notes written (each group keeps those it covers, else its first). */
inline const std::vector<int> writtenNotes { 35, 40, 45, 52, 59, 60, 67 };

/** The instrument folder, written once per process. */
inline juce::File tunableInstrument()
{
    static const juce::File folder = []
    {
        const auto dir = TestDataRoot::processRoot().getChildFile ("TunableInstrument");
        DemoInstrumentWriter::Options options;
        options.complements = 1;
        options.onlyNotes = writtenNotes;
        options.extraComplementGroups.push_back ({ 24, "Harmonic E", PluckSynth::Kind::harmonic, { 64 }, 1, 1, true, 4096, 1, 2 });
        EXPECT_EQ (DemoInstrumentWriter (options).write (dir), juce::String());

        DemoInstrumentWriter::Options common;
        common.small = true;
        common.complements = 0;
        common.product = "QELCm";
        EXPECT_EQ (DemoInstrumentWriter (common).write (dir), juce::String());
        return dir;
    }();
    return folder;
}

/** An editor on a processor that loaded the tunable instrument, with the
    settings put back when the test ends. */
struct SampleEditorTest : EditorTest
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        processor_test::installSmallInstrument();
        settings.set ("inst", "InstDir", tunableInstrument().getFullPathName());
        settings.set ("info", "NumComs", "1");
        settings.set ("info", "HasCmInst", withCommon ? "1" : "0");
        EditorTest::SetUp();
        ASSERT_EQ (p->getLoadStatus(), "Success");
        p->parameterList.setTuningPath ({});
        p->parameterList.sampleEditsSaved_ = true;
        open();
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        dropProcessor();
    }

    /** Destroys the editor and the processor (and the display flags' guard,
        which refers to the processor's parameter list). */
    void dropProcessor()
    {
        editor.reset();
        flags.reset();
        p.reset();
    }

    /** Opens the sample editor through the Editor button. */
    ZnSampleEditorWindowV1& openWindow()
    {
        clickChild (*editor, *editor->editorButton_);
        auto* window = editor->sampleEditorWindow_.get();
        if (window == nullptr)
            throw std::runtime_error ("no sample editor window");
        return *window;
    }

    ZnSampleEditor& sampleEditor() { return editor->sampleEditorWindow_->editor; }
    ZnTableListBoxV1& table() { return *sampleEditor().table; }
    const std::vector<ZnSampleRows::Row>& rows() { return sampleEditor().rows.rows; }

    /** The row showing the sample of these coordinates in database db, or -1. */
    int rowOf (int group, int note, int layer, int cycle, const std::string& db = "QELFg")
    {
        for (size_t r = 0; r < rows().size(); ++r)
        {
            const auto& info = rows()[r].sample->info;
            if (info.groupId == group && info.rootNote == note && info.velLayer == layer && info.cycle == cycle
                && info.dbName == db)
                return (int) r;
        }
        return -1;
    }

    ZnSample* sampleAt (int row) { return rows()[(size_t) row].sample; }

    /** Scrolls row into view and clicks its Articulation cell with mods. */
    void clickRow (int row, juce::ModifierKeys mods = {})
    {
        table().scrollToEnsureRowIsOnscreen (row);
        auto& editorComp = sampleEditor();
        const auto cell = table().getCellPosition (1, row, true);
        clickAt (editorComp, editorComp.getLocalPoint (&table(), cell.getCentre()), mods);
    }

    /** The value box of row in column (7 Tune, 8 Gain), scrolled into view. */
    RowTextSlider* valueBox (int row, int column)
    {
        table().scrollToEnsureRowIsOnscreen (row);
        auto* rowComp = dynamic_cast<TableRowComp*> (table().getComponentForRowNumber (row));
        if (rowComp == nullptr)
            return nullptr;
        for (auto* cell : rowComp->columnComponents)
            if (auto* box = dynamic_cast<RowTextSlider*> (cell); box != nullptr && box->column == column)
                return box;
        return nullptr;
    }

    /** A press on box, then vertical moves by each of the offsets (pixels,
        negative upwards), then the release. */
    void dragBox (RowTextSlider& box, const std::vector<float>& offsets)
    {
        auto* peer = box.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto start = peer->getComponent().getLocalPoint (&box, box.getLocalBounds().getCentre()).toFloat();
        const auto send = [peer] (juce::Point<float> at, juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        send (start, {});
        send (start, down);
        for (const float dy : offsets)
            send (start.translated (0.0f, dy), down);
        send (start.translated (0.0f, offsets.empty() ? 0.0f : offsets.back()), {});
        juce::Thread::sleep (1);
    }

    /** A click on box, then text typed into its editor and Return. */
    void typeInto (RowTextSlider& box, const juce::String& text)
    {
        clickAt (box, box.getLocalBounds().getCentre());
        auto* label = box.valueEditor.get();
        ASSERT_NE (label, nullptr);
        auto* field = label->getCurrentTextEditor();
        ASSERT_NE (field, nullptr) << "the click opened no text editor";
        field->setText (text, false);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (UiTest::pumpUntil ([label] { return ! label->isBeingEdited(); })) << "Return commits";
    }

    processor_test::SettingsGuard settings;
    bool withCommon = false;
};
} // namespace sample_editor_test

// No row of the sample editor outlives its sample, and the window survives
// being opened and closed in every order a user and a host can give.
#include "SampleEditorFixture.h"
#include "HoldingDialogService.h"
#include "presets/ZnPresetManager.h"
#include "ui/PresetFileLoader.h"

using namespace sample_editor_test;

namespace
{
struct SampleEditorLifetime : SampleEditorTest
{
    /** What a user and the controller do next: a paint of the window and
        a played-notes tick selecting the last played sample. */
    void paintAndSelect (Qel2AudioProcessor& processor, Qel2AudioProcessorEditor& view)
    {
        if (auto* window = view.sampleEditorWindow_.get())
        {
            const auto picture = window->editor.createComponentSnapshot (window->editor.getLocalBounds());
            EXPECT_TRUE (picture.isValid());
        }
        processor.controller.raiseGuiFlag (ZnPluginController::fretboardNotesChanged);
        processor.controller.processGuiUpdate();
        if (auto* window = view.sampleEditorWindow_.get())
            for (const auto& row : window->editor.rows.rows)
                EXPECT_FALSE (row.sample->info.groupName.empty());   // read: caught when freed
    }
};
} // namespace

TEST_F (SampleEditorLifetime, NoRowOutlivesItsSample)
{
    struct Case
    {
        const char* what;
        std::function<void (SampleEditorLifetime&)> act;
        bool freesTheDatabase;
    };
    const Case cases[] {
        { "a new instrument folder",
          [] (SampleEditorLifetime& t)
          {
              EXPECT_TRUE (t.p->setInstDir (processor_test::installSmallInstrument().getFullPathName()));
              t.p->waitForLoad();
          },
          true },
        { "a host state restore",
          [] (SampleEditorLifetime& t)
          {
              juce::MemoryBlock state;
              t.p->getStateInformation (state);
              t.p->setStateInformation (state.getData(), (int) state.getSize());
              t.p->waitForLoad();
          },
          false },
        { "a global preset from the header's bar",
          [] (SampleEditorLifetime& t)
          {
              const auto file = TestDataRoot::processRoot().getChildFile ("editor-lifetime.qelstate");
              t.p->saveStateToFile (file.getFullPathName());
              EXPECT_TRUE (PresetFileLoader::load (*t.p->parameterList.globalPresets_, file.getFullPathName()));
              t.p->waitForLoad();
              file.deleteFile();
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settings.set ("inst", "InstDir", tunableInstrument().getFullPathName());
        if (p == nullptr)
        {
            p = processor_test::makeReady();
            open();
        }
        openWindow();
        ASSERT_FALSE (rows().empty());
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 59, (juce::uint8) 100), 0);
        processor_test::renderBlock (*p, midi);

        c.act (*this);
        if (c.freesTheDatabase)
            EXPECT_TRUE (editor->sampleEditorWindow_ == nullptr || editor->sampleEditorWindow_->editor.rows.rows.empty())
                << "closed before the free";
        paintAndSelect (*p, *editor);
        UiTest::pumpUntil ([this] { return editor->sampleEditorWindow_ == nullptr; });
        EXPECT_EQ (editor->sampleEditorWindow_, nullptr);
        EXPECT_TRUE (UiTest::pumpUntil ([] { return ZnSampleEditorWindowV1::openWindowCount() == 0; }));
        dropProcessor();
    }
}

TEST_F (SampleEditorLifetime, AnotherInstanceFreesADatabaseThisOneDoesNotHold)
{
    // An instance whose own load failed holds nothing of the pool, yet its
    // window lists the samples another instance loaded later.
    dropProcessor();
    settings.set ("inst", "InstDir", TestDataRoot::processRoot().getChildFile ("no-instrument").getFullPathName());
    auto failed = std::make_unique<Qel2AudioProcessor>();
    failed->waitForLoad();
    ASSERT_NE (failed->getLoadStatus(), "Success");
    settings.set ("inst", "InstDir", tunableInstrument().getFullPathName());
    auto holder = std::make_unique<Qel2AudioProcessor>();
    holder->waitForLoad();
    ASSERT_EQ (holder->getLoadStatus(), "Success");

    auto view = openEditor (*failed);
    ASSERT_NE (view, nullptr);
    showOnDesktop (*view, 40, 40);
    clickChild (*view, *view->editorButton_);
    ASSERT_NE (view->sampleEditorWindow_, nullptr);
    ASSERT_FALSE (view->sampleEditorWindow_->editor.rows.rows.empty());

    holder.reset();   // the last holder: the pool frees the databases
    EXPECT_TRUE (view->sampleEditorWindow_ == nullptr || view->sampleEditorWindow_->editor.rows.rows.empty())
        << "closed before the free";
    paintAndSelect (*failed, *view);
    UiTest::pumpUntil ([&view] { return view->sampleEditorWindow_ == nullptr; });
    EXPECT_EQ (view->sampleEditorWindow_, nullptr);
    view.reset();
    failed.reset();
}

TEST_F (SampleEditorLifetime, OpenAndCloseCycles)
{
    HoldingDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE (cycle);
        if (editor == nullptr)
            open();
        auto& window = openWindow();
        const int kind = cycle % 5;
        if (kind == 0)
        {
            clickChild (*editor, *editor->editorButton_);   // saved: closes at once
        }
        else if (kind == 1)
        {
            // Unsaved: the question, "No", then "Yes".
            window.editor.setSampleInfo (3.0, 0, ZnSampleRows::tuneColumn);
            p->parameterList.sampleEditsSaved_ = false;
            window.closeButtonPressed();
            ASSERT_TRUE (dialogs.answer (0));
            window.closeButtonPressed();
            ASSERT_TRUE (dialogs.answer (1));
        }
        else if (kind == 2)
        {
            // The host closes the editor while the question is open; the
            // answer comes afterwards.
            p->parameterList.sampleEditsSaved_ = false;
            window.closeButtonPressed();
            editor.reset();
            ASSERT_TRUE (dialogs.answer (cycle % 2));
            p->parameterList.sampleEditsSaved_ = true;
            continue;
        }
        else if (kind == 3)
        {
            // A state load (flag 19) while the question is open.
            p->parameterList.sampleEditsSaved_ = false;
            window.closeButtonPressed();
            p->controller.raiseGuiFlag (ZnPluginController::stateLoaded);
            poll();
            ASSERT_TRUE (dialogs.answer (1));
            p->parameterList.sampleEditsSaved_ = true;
        }
        else
        {
            editor.reset();   // the host closes the editor with the window open
            continue;
        }
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return editor->sampleEditorWindow_ == nullptr; }));
    }
    editor.reset();
    UiTest::pumpMessages (30);
    EXPECT_EQ (ZnSampleEditorWindowV1::openWindowCount(), 0);
    EXPECT_TRUE (dialogs.pending.empty());
}

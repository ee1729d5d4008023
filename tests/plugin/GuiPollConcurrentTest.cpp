// The controller's GUI poll on the message thread, with an open editor,
// while an audio thread renders notes and key switches that raise the GUI
// update flags and post note messages for the fretboard.
#include "tests/plugin/ProcessorFixture.h"
#include "plugin/TorvellEditorFactory.h"
#include "plugin/ZnGuiUpdateTarget.h"

#include <atomic>
#include <thread>

namespace
{
/** An editor that only counts the flag work the poll hands it and reads
    the sounding-note list as the fretboard does. */
class CountingEditor : public juce::AudioProcessorEditor, public ZnGuiUpdateTarget
{
public:
    explicit CountingEditor (Qel2AudioProcessor& p) : juce::AudioProcessorEditor (&p) { setSize (100, 100); }

    void guiFlagRaised (int flag, const std::vector<ZnCtrlExt>& soundingNotes) override
    {
        ++served[(size_t) flag];
        for (const auto& note : soundingNotes)
            shownNotes += note.showOnFretboard ? 1 : 0;
    }

    std::array<int, ZnPluginController::numGuiFlags> served {};
    int shownNotes = 0;
};
} // namespace

TEST (GuiPollConcurrent, ThePollWithAnEditorOpenRacesNothingOnTheAudioThread)
{
    auto p = processor_test::makeReady();
    p->setNonRealtime (false);
    TorvellEditorFactory::set ([] (Qel2AudioProcessor& owner) -> juce::AudioProcessorEditor* { return new CountingEditor (owner); });
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    auto* counting = dynamic_cast<CountingEditor*> (editor.get());
    ASSERT_NE (counting, nullptr);

    std::atomic<bool> stop { false };
    std::thread audio ([&p, &stop]
                       {
                           // Key switches (articulation flag) and notes (note messages, fretboard flag).
                           const int keys[] = { 25, 40, 24, 45, 26, 43 };
                           for (int block = 0; ! stop.load(); ++block)
                           {
                               juce::MidiBuffer midi;
                               const int key = keys[block % 6];
                               midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
                               midi.addEvent (juce::MidiMessage::noteOff (1, key), 300);
                               processor_test::renderBlock (*p, midi);
                               std::this_thread::sleep_for (std::chrono::milliseconds (1));
                           }
                       });
    for (int poll = 0; poll < 300; ++poll)
    {
        p->controller.processGuiUpdate();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    stop.store (true);
    audio.join();
    p->controller.processGuiUpdate();

    EXPECT_GT (counting->served[ZnPluginController::articulationChanged], 0);
    EXPECT_GT (counting->served[ZnPluginController::fretboardNotesChanged], 0);
    editor.reset();
    TorvellEditorFactory::set (nullptr);
}

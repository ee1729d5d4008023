// What the MIDI page sets, heard through processBlock: MIDI guitar mode's
// string channels (and the invert button), and the velocity-layer
// thresholds that the threshold editor changes in the instrument.
#include "settings/SettingsWindowFixture.h"

#include "engine/ZnSample.h"

using namespace settings_test;

namespace
{
struct MidiPageAudioTest : SettingsWindowTest
{
    MidiPage& page() { return window()->midiPage; }

    /** Plays a note on channel (1..16) with velocity through processBlock,
        then lets it go; returns the forced string after the note-on. */
    int playOnChannel (int channel, int note = 40, int velocity = 100)
    {
        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), 0);
        processor_test::renderBlock (*p, on);
        const int string = list().forcedString.load();
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (channel, note), 0);
        for (int b = 0; b < 4; ++b)
        {
            processor_test::renderBlock (*p, off);
            off.clear();
        }
        return string;
    }

    /** The velocity layer of the sample a note of this velocity starts. */
    int layerOfVelocity (int velocity)
    {
        p->instrument.lastMainSample.store (nullptr);
        playOnChannel (1, 40, velocity);
        const auto* sample = p->instrument.lastMainSample.load();
        return sample != nullptr ? sample->info.velLayer : -1;
    }
};
} // namespace

TEST_F (MidiPageAudioTest, GuitarModePlaysTheStringWhoseChannelTheBoxesChose)
{
    openWindow();
    showTab (1);
    if (! page().guitarModeBox.getToggleState())
        click (page().guitarModeBox);
    ASSERT_TRUE (list().midiGuitarMode.load());
    for (int k = 0; k < 4; ++k)
        page().channelBoxes[(size_t) k]->setSelectedId (5 + k, juce::sendNotificationSync);   // channels 5..8

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (playOnChannel (5 + k), k) << "channel " << 5 + k;

    click (page().invertButton);
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return list().midiOutChannels[0].load() == 7; }));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (playOnChannel (5 + k), 3 - k) << "inverted, channel " << 5 + k;
}

TEST_F (MidiPageAudioTest, TheThresholdEditorChangesTheLayerANoteOfAVelocityPlays)
{
    openWindow();
    showTab (1);
    auto& bar = *page().thresholds;
    ASSERT_EQ (p->instrument.getLayerThreshold (1), 63);
    // The small instrument's sustain notes have two layers, split at the
    // second threshold: 80 is loud.
    EXPECT_EQ (layerOfVelocity (80), 0);

    // Drag the second handle left, to a higher threshold than 80.
    const int handleX = bar.thumbPosition (1) + 5;
    const auto from = window()->getLocalPoint (&bar, juce::Point<int> (handleX, 5));
    dragThroughWindow (*window(), from, from + juce::Point<int> (-60, 0));
    const int moved = p->instrument.getLayerThreshold (1);
    ASSERT_GT (moved, 80);
    ASSERT_LT (moved, p->instrument.getLayerThreshold (0));
    EXPECT_EQ (layerOfVelocity (80), 1);

    // The next saved state holds the new values.
    const auto state = list().saveState();
    std::map<int, int> layers;
    for (auto* e : state->getChildWithTagNameIterator ("Layer"))
        layers[e->getIntAttribute ("ID")] = e->getIntAttribute ("Value");
    EXPECT_EQ (layers, (std::map<int, int> { { 1, p->instrument.getLayerThreshold (0) }, { 2, moved }, { 3, 31 } }));

    // A control-click puts the defaults back, and 80 is loud again.
    const auto middle = window()->getLocalPoint (&bar, juce::Point<int> (5, 5));
    controlClick (*window(), middle);
    EXPECT_EQ (p->instrument.getLayerThresholds(), (std::array<int32_t, 3> { 95, 63, 31 }));
    EXPECT_EQ (layerOfVelocity (80), 0);
}

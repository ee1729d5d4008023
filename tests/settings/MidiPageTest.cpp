// The MIDI page through the settings window: the options it reads when it
// opens, what each click writes and mirrors, the threshold editor, and the
// audio thread playing by what the page set.
#include "settings/SettingsWindowFixture.h"

#include "foundation/XRDParametersEnum.h"
#include "riffbox/XRDRiffbox.h"

using namespace settings_test;

namespace
{
struct MidiPageTest : SettingsWindowTest
{
    // Valid only while the settings window is open, since window() is null once it has closed.
    MidiPage& page() { return window()->midiPage; }
    void openMidi()
    {
        openWindow();
        showTab (1);
    }
    // Reads the boxes from left to right. The leftmost box, index 0, belongs to midiGuitarChannel4
    // and the rightmost to midiGuitarChannel1, so the order is the reverse of the key numbers. An
    // id is the MIDI channel itself, 1 to 16.
    std::array<int, 4> boxIds()
    {
        std::array<int, 4> ids {};
        for (int k = 0; k < 4; ++k)
            ids[(size_t) k] = page().channelBoxes[(size_t) k]->getSelectedId();
        return ids;
    }
    // Sets the boxes one after another, each with a synchronous notification, so the page has
    // handled all four choices when this returns.
    void selectChannels (std::array<int, 4> ids)
    {
        for (int k = 0; k < 4; ++k)
            page().channelBoxes[(size_t) k]->setSelectedId (ids[(size_t) k], juce::sendNotificationSync);
    }
};
} // namespace

// Every row opens a fresh window on its own settings and closes it again, so the boxes show what
// was read on opening and nothing left from the row before.
TEST_F (MidiPageTest, StoredOptionsShowWhenThePageOpens)
{
    using Ids = std::array<int, 4>;
    struct Row
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> stored;
        // False runs the row without a settings file, which must give the same defaults as a file
        // without keys.
        bool withFile;
        bool midiOut, channelMode, guitarMode;
        Ids boxes;
    };
    // These options are off unless the text is the expected word in any letter case: "TRUE"
    // switches MIDI out on, while "yes" and an empty text do not. A channel outside 1 to 16, or
    // one that is no number, leaves the box at its default: 0, 17 and "abc" for midiGuitarChannel3
    // all show 3 in the second box.
    const Row rows[] = {
        { "no keys", {}, true, false, false, false, { 4, 3, 2, 1 } },
        { "no file", {}, false, false, false, false, { 4, 3, 2, 1 } },
        { "names in other letter case", { { "midiOut", "TRUE" }, { "midiExportMode", "CHANNEL" }, { "midiGuitarMode", "True" } },
          true, true, true, true, { 4, 3, 2, 1 } },
        { "FALSE and other texts", { { "midiOut", "FALSE" }, { "midiExportMode", "" }, { "midiGuitarMode", "yes" } },
          true, false, false, false, { 4, 3, 2, 1 } },
        { "channel 0", { { "midiGuitarChannel3", "0" } }, true, false, false, false, { 4, 3, 2, 1 } },
        { "channel 17", { { "midiGuitarChannel3", "17" } }, true, false, false, false, { 4, 3, 2, 1 } },
        { "channel abc", { { "midiGuitarChannel3", "abc" } }, true, false, false, false, { 4, 3, 2, 1 } },
        { "channels 16 and 1", { { "midiGuitarChannel4", "16" }, { "midiGuitarChannel1", "1" } }, true, false, false,
          false, { 16, 3, 2, 1 } },
        { "all four", { { "midiGuitarChannel4", "5" }, { "midiGuitarChannel3", "6" }, { "midiGuitarChannel2", "7" },
                        { "midiGuitarChannel1", "8" } }, true, false, false, false, { 5, 6, 7, 8 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TemporarySettings settings (row.stored, row.withFile);
        readSettings (settings);
        openMidi();
        EXPECT_EQ (page().midiOutBox.getToggleState(), row.midiOut);
        EXPECT_EQ (page().channelModeRadio.getToggleState(), row.channelMode);
        // The two radios show one option between them, so the key-switch radio must be on exactly
        // when the channel radio is off.
        EXPECT_EQ (page().keySwitchModeRadio.getToggleState(), ! row.channelMode);
        EXPECT_EQ (page().guitarModeBox.getToggleState(), row.guitarMode);
        EXPECT_EQ (boxIds(), row.boxes);
        click (window()->closeButton);
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
    }
}

// The rows depend on their order: each click starts from the state the row before left behind, so
// moving or removing one changes what the later ones should expect.
TEST_F (MidiPageTest, EachClickWritesItsKeyAndSetsItsMirror)
{
    // Sets the starting state before the page opens. Export mode 1 is the key-switch mode, stored
    // as "strman"; 0 is the channel mode, stored as "channel".
    list().midiOut_ = false;
    list().midiGuitarMode = false;
    list().midiExportMode_ = 1;
    openMidi();
    auto& riff = *list().riffPlayer_;
    struct Row
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<const char*, const char*>> written;
        std::function<bool()> mirrored;
    };
    // A click on a radio that is already on switches over to the other one, so the key-switch
    // radio clicked while on stores "channel". Channels are stored from 1 but mirrored from 0: 10
    // in the leftmost box is written as "10" to midiGuitarChannel4 and held as 9 in
    // midiOutChannels[0].
    const Row rows[] = {
        { "MIDI out on", [&] { click (page().midiOutBox); }, { { "midiOut", "true" } },
          [&] { return list().midiOut_.load(); } },
        { "MIDI out off", [&] { click (page().midiOutBox); }, { { "midiOut", "false" } },
          [&] { return ! list().midiOut_.load(); } },
        { "guitar mode on", [&] { click (page().guitarModeBox); }, { { "midiGuitarMode", "true" } },
          [&] { return list().midiGuitarMode.load(); } },
        { "channel radio", [&] { click (page().channelModeRadio); }, { { "midiExportMode", "channel" } },
          [&] { return list().midiExportMode_ == 0 && list().exportByChannel_ && riff.midiExportMode == 0; } },
        { "channel radio again turns it off", [&] { click (page().channelModeRadio); }, { { "midiExportMode", "strman" } },
          [&] { return list().midiExportMode_ == 1 && ! list().exportByChannel_ && riff.midiExportMode == 1; } },
        { "key-switch radio while on", [&] { click (page().keySwitchModeRadio); }, { { "midiExportMode", "channel" } },
          [&] { return list().midiExportMode_ == 0 && riff.midiExportMode == 0; } },
        { "10 in the leftmost box", [&] { page().channelBoxes[0]->setSelectedId (10, juce::sendNotificationSync); },
          { { "midiGuitarChannel4", "10" } }, [&] { return list().midiOutChannels[0].load() == 9; } },
    };
    // The export mode rows also look at the riff player's own copy of the mode, because the page
    // has to keep it in step with the list.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.act();
        for (const auto& [key, value] : row.written)
            EXPECT_EQ (stored (key), value) << key;
        EXPECT_TRUE (row.mirrored());
        EXPECT_NE (page().channelModeRadio.getToggleState(), page().keySwitchModeRadio.getToggleState())
            << "the radios are never both on or both off";
    }

    // With the settings file missing nothing is written; the mirror still changes.
    {
        MissingInfoFile missing;
        ASSERT_TRUE (missing.moved);
        // MIDI out was left off by the second row, so this click turns it on in memory.
        click (page().midiOutBox);
        EXPECT_TRUE (list().midiOut_.load());
        EXPECT_FALSE (missing.file.exists());
    }
    // With the file back in place the key still has the "false" of the second row, which shows
    // that the click above was not saved later either.
    EXPECT_EQ (stored ("midiOut"), "false");
}

// Covers both outcomes of the invert button: four different channels are reversed across boxes,
// keys and mirrors, while four equal ones leave the stored keys alone.
TEST_F (MidiPageTest, InvertReversesTheChannelsAndAllEqualWritesNothing)
{
    openMidi();
    selectChannels ({ 1, 2, 3, 4 });
    click (page().invertButton);
    // The result does not have to be there when the click returns, so the test waits for a key
    // that must change: the rightmost box had stored "4" for midiGuitarChannel1 and the reversal
    // makes it "1".
    ASSERT_TRUE (UiTest::pumpUntil ([this] { return stored ("midiGuitarChannel1") == "1"; }));
    EXPECT_EQ (boxIds(), (std::array<int, 4> { 4, 3, 2, 1 }));
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ (stored ("midiGuitarChannel" + juce::String (s)), juce::String (s));
    // The leftmost box now shows channel 4, which is 3 counted from zero, and the rightmost shows
    // 1, which is 0.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (list().midiOutChannels[k].load(), 3 - k);

    selectChannels ({ 7, 7, 7, 7 });
    // Overwrites the keys behind the page's back with a text it would never write. Had they stayed
    // at "7", writing the same 7 again could not be told from writing nothing.
    for (int s = 1; s <= 4; ++s)
        ZnProperty::setKey ("info", product(), "midiGuitarChannel" + juce::String (s), "untouched");
    click (page().invertButton);
    // There is no change to wait for here, so a fixed stretch of messages gives a late write the
    // time to appear.
    UiTest::pumpMessages (50);
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ (stored ("midiGuitarChannel" + juce::String (s)), "untouched");
}

TEST_F (MidiPageTest, AutoOffVelocitySwitchAndVelocitySensitivityDrag)
{
    openMidi();
    // The starting state is read rather than assumed, and the two clicks end where they began. On
    // is sent as 1 and off as -1, so a box that was on must send -1 and then 1.
    const bool wasOn = page().autoOffVelocityBox.getToggleState();
    click (page().autoOffVelocityBox);
    click (page().autoOffVelocityBox);
    EXPECT_EQ (sent (Auto_Off_Velocity), (std::vector<float> { wasOn ? -1.0f : 1.0f, wasOn ? 1.0f : -1.0f }));

    auto& slider = page().velocitySlider;
    // The point is given in the slider's own coordinates and converted to the window's, because
    // the drag goes through the window as a user's would.
    const auto from = window()->getLocalPoint (&slider, juce::Point<int> (250, 13));
    dragThroughWindow (*window(), from, from + juce::Point<int> (-100, 0));
    EXPECT_FALSE (sent (Vel_Sensitivity).empty());
    // The drag sends values but must open and close no host gesture, unlike the Riffbox page's
    // sliders.
    EXPECT_EQ (gestures (Vel_Sensitivity), std::make_pair (0, 0)) << "342 is not a host parameter";
    // The number beside the slider is compared after a poll, when it must agree with the parameter
    // the drag left in the list.
    poll();
    EXPECT_EQ (page().velocityValue.getValue(), list().getParameter (Vel_Sensitivity));
}

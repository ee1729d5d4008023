// The Riffbox page through the settings window: the stored options it shows,
// what its boxes write and mirror, the metronome sound and the slider pairs'
// gestures.
#include "settings/SettingsWindowFixture.h"

#include "foundation/XRDParametersEnum.h"
#include "riffbox/XRDRiffbox.h"

using namespace settings_test;

namespace
{
struct RiffboxPageTest : SettingsWindowTest
{
    // Needs an open settings window, so it is called only after openRiffbox() and before the
    // window closes.
    RiffboxPage& page() { return window()->riffboxPage; }
    void openRiffbox()
    {
        openWindow();
        showTab (3);
    }
};
} // namespace

// Reads the settings anew for each row and closes the window at the end of it, so each page is
// built from that row's keys alone.
TEST_F (RiffboxPageTest, StoredOptionsShowWhenThePageOpens)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> stored;
        bool humanise, stringForce, autoScroll;
        const char* noteDisplay;
    };
    // The three switches are on by default and only "false", in any letter case, turns them off;
    // "no" and "0" leave them on. The note display name is matched without regard to case and
    // shown in its own spelling, so "pitch & fret" becomes "Pitch & Fret", and an unknown name
    // such as "Colour" gives "Pitch".
    const Row rows[] = {
        { "no keys", {}, true, true, true, "Pitch" },
        { "FALSE in capitals", { { "riffDoesExportHum", "FALSE" }, { "riffAutoScroll", "False" } }, false, true, false, "Pitch" },
        { "no and a digit stay on", { { "riffDoesExportStrF", "no" }, { "riffAutoScroll", "0" } }, true, true, true, "Pitch" },
        { "a name in other letter case", { { "riffNoteDisp", "pitch & fret" } }, true, true, true, "Pitch & Fret" },
        { "an unknown name", { { "riffNoteDisp", "Colour" } }, true, true, true, "Pitch" },
        { "off velocity", { { "riffNoteDisp", "Off Velocity" } }, true, true, true, "Off Velocity" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TemporarySettings settings (row.stored);
        readSettings (settings);
        openRiffbox();
        EXPECT_EQ (page().exportHumaniseBox.getToggleState(), row.humanise);
        EXPECT_EQ (page().exportStringForceBox.getToggleState(), row.stringForce);
        EXPECT_EQ (page().autoScrollBox.getToggleState(), row.autoScroll);
        EXPECT_EQ (page().noteDisplayBox.getText(), row.noteDisplay);
        click (window()->closeButton);
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return window() == nullptr; }));
    }
}

TEST_F (RiffboxPageTest, BoxesWriteTheirKeysAndSetTheMirrorsAndTheRiffPlayer)
{
    // All three options start on, so that the first click on each box has to turn it off. This
    // comes before the page opens, so that the boxes start in agreement with it.
    list().exportHumanise_ = list().exportStringForce_ = list().autoScroll_ = true;
    openRiffbox();
    auto& riff = *list().riffPlayer_;
    // The riff player keeps its own copies of the two export options. They are set to true as
    // well, so that the rows can only pass if the clicks carry the change over to the player.
    riff.exportHumanise = true;
    riff.exportStringNotes = true;
    struct Row
    {
        const char* what;
        std::function<void()> act;
        const char* key;
        const char* value;
        std::function<bool()> mirrored;
        // True only for the note display row; for the others the flag must stay down, so the check
        // below works in both directions.
        bool raisesNoteDisplayFlag;
    };
    // The second auto scroll row relies on the first having turned the option off, so the two must
    // stay in this order. In the note display box the ids start at 1 and the stored type at 0, so
    // id 6, "Off Velocity", gives type 5.
    const Row rows[] = {
        { "export humanisation off", [&] { click (page().exportHumaniseBox); }, "riffDoesExportHum", "false",
          [&] { return ! list().exportHumanise_ && ! riff.exportHumanise.load(); }, false },
        { "export string force off", [&] { click (page().exportStringForceBox); }, "riffDoesExportStrF", "false",
          [&] { return ! list().exportStringForce_ && ! riff.exportStringNotes.load(); }, false },
        { "auto scroll off", [&] { click (page().autoScrollBox); }, "riffAutoScroll", "false",
          [&] { return ! list().autoScroll_; }, false },
        { "auto scroll on", [&] { click (page().autoScrollBox); }, "riffAutoScroll", "true",
          [&] { return list().autoScroll_; }, false },
        { "note display", [&] { page().noteDisplayBox.setSelectedId (6, juce::sendNotificationSync); }, "riffNoteDisp",
          "Off Velocity", [&] { return list().riffNoteDisplayType_ == 5; }, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        poll();   // clears any flag raised before
        row.act();
        EXPECT_EQ (stored (row.key), row.value);
        EXPECT_TRUE (row.mirrored());
        EXPECT_EQ (p->controller.isGuiFlagRaised (ZnPluginController::riffNoteDisplayChanged), row.raisesNoteDisplayFlag);
    }

    {
        MissingInfoFile missing;
        ASSERT_TRUE (missing.moved);
        // The first row left humanisation off, so this click turns it on both in the list and in
        // the riff player, although there is no file to write to.
        click (page().exportHumaniseBox);
        EXPECT_TRUE (list().exportHumanise_);
        EXPECT_TRUE (riff.exportHumanise.load());
        EXPECT_FALSE (missing.file.exists());
    }
    // The file is back and still holds the "false" written by the first row, so the click in
    // between changed only the values in memory.
    EXPECT_EQ (stored ("riffDoesExportHum"), "false");
}

TEST_F (RiffboxPageTest, MetronomeSoundAndSliderPairs)
{
    openRiffbox();
    page().metronomeBox.setSelectedId (4, juce::sendNotificationSync);   // "Slap Left"
    // Choosing an entry sends exactly one value, the id less one: id 4 goes out as 3.0. The list
    // must hold the same value without waiting for a poll.
    EXPECT_EQ (sent (R_Metronome_Snd), (std::vector<float> { 3.0f }));
    EXPECT_EQ (list().getParameter (R_Metronome_Snd), 3.0f);

    // The slider is held as a pointer to a member, so the table needs no open page;
    // page().*row.slider finds the real slider in the current window.
    struct Row { const char* what; ZnSliderH RiffboxPage::*slider; int id; };
    const Row rows[] = {
        { "metronome velocity", &RiffboxPage::metronomeVelocitySlider, R_Metronome_Vel },
        { "swing", &RiffboxPage::swingSlider, R_Swing },
        { "velocity humanisation", &RiffboxPage::velocityHumaniseSlider, R_Vel_Hum },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& slider = page().*row.slider;
        // The drag starts near the slider's left end, at 20, and runs 140 to the right, converted
        // to window coordinates first because the mouse events go through the window.
        const auto from = window()->getLocalPoint (&slider, juce::Point<int> (20, 13));
        dragThroughWindow (*window(), from, from + juce::Point<int> (140, 0));
        EXPECT_FALSE (sent (row.id).empty());
        // A drag may send many values, but the host must see it as one gesture with a single begin
        // and a single end.
        EXPECT_EQ (gestures (row.id), std::make_pair (1, 1));
    }
    poll();
    EXPECT_EQ (page().swingValue.getValue(), list().getParameter (R_Swing));

    // A value changed from the host shows at the next poll.
    auto* host = dynamic_cast<juce::RangedAudioParameter*> (p->hostParameter (R_Swing));
    // The cast is needed for convertTo0to1(), which belongs to the ranged parameter type. The test
    // stops here if the parameter is of another kind, as the next line dereferences it.
    ASSERT_NE (host, nullptr);
    // The host side works with values from 0 to 1, so the wanted swing of 7 is converted by the
    // parameter's own range before it is set.
    host->setValueNotifyingHost (host->convertTo0to1 (7.0f));
    poll();
    // Both the number and the slider must show exactly 7 in real units, so the conversion to the
    // host's range and back may not leave a rounding error.
    EXPECT_EQ (page().swingValue.getValue(), 7.0);
    EXPECT_EQ (page().swingSlider.getValue(), 7.0);
}

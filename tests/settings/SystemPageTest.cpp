// The System page through the settings window: switches, slider gestures,
// the voice and memory figures, and Browse through the scripted folder
// chooser to another instrument folder.
#include "settings/SettingsWindowFixture.h"

#include "engine/ZnSamplePool.h"
#include "foundation/XRDParametersEnum.h"
#include "ui/ScriptedDialogService.h"

using namespace settings_test;

namespace
{
struct SystemPageTest : SettingsWindowTest
{
    // Dereferences window(), which is null until openWindow() has run, so each test opens the
    // window before calling this.
    SystemPage& page() { return window()->systemPage; }
};

/** Renders blocks until the instrument's voice count satisfies done. */
bool renderUntilVoices (SpyProcessor& p, const std::function<bool (int)>& done, juce::MidiBuffer first = {})
{
    // The limit of 400 blocks turns a voice count that never satisfies done into a failed
    // assertion instead of an endless loop.
    for (int block = 0; block < 400; ++block)
    {
        processor_test::renderBlock (p, first);
        // The events belong to the first block alone; without the clear, the same note-on or
        // note-off would be sent again with every block.
        first.clear();
        if (done (p.instrument.activeVoiceCount.load()))
            return true;
    }
    return false;
}
} // namespace

TEST_F (SystemPageTest, SwitchesSendPlusAndMinusOneNeverZero)
{
    openWindow();
    // A pointer to member lets one loop drive all three switches; it is bound to the page only
    // after the window exists.
    struct Row { const char* what; FXStateButton SystemPage::*control; int id; };
    const Row rows[] = {
        { "poly bender", &SystemPage::polyBendSwitch, Poly_Bender_Tog },
        { "pedal noise", &SystemPage::pedalNoiseSwitch, Pedal_Noise_Tog },
        { "auto mod", &SystemPage::autoModSwitch, Auto_Mod_Tog },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& control = page().*row.control;
        const bool wasOn = control.getToggleState();
        click (control);
        click (control);
        // A switch that was on must send -1 and then 1, one that was off 1 and then -1. Two clicks
        // therefore cover both directions and leave the switch as it was found.
        const float first = wasOn ? -1.0f : 1.0f;
        EXPECT_EQ (sent (row.id), (std::vector<float> { first, -first }));
        EXPECT_EQ (control.getToggleState(), wasOn);
    }
}

TEST_F (SystemPageTest, ADragIsOneHostGestureOnlyForPublishedParameters)
{
    openWindow();
    // The expected pair counts gesture begins and ends: { 1, 1 } means the whole drag is bracketed
    // once, { 0, 0 } that the host sees no gesture although values are still sent.
    struct Row { const char* what; ZnSliderH SystemPage::*slider; int id; std::pair<int, int> gestures; };
    const Row rows[] = {
        { "bend range (published)", &SystemPage::bendRangeSlider, Bend_Range, { 1, 1 } },
        { "master tune (not published)", &SystemPage::masterTuneSlider, Master_Tune, { 0, 0 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& slider = page().*row.slider;
        // dragThroughWindow takes points in the coordinates of the component it is given, here the
        // window, so the slider's point (40, 13) is converted first. The drag then goes 120 pixels
        // right in four steps of 30.
        const auto from = window()->getLocalPoint (&slider, juce::Point<int> (40, 13));
        dragThroughWindow (*window(), from, from + juce::Point<int> (120, 0));
        EXPECT_FALSE (sent (row.id).empty()) << "the drag changed nothing";
        EXPECT_EQ (gestures (row.id), row.gestures);
    }
    // The value box beside the bend slider shows the dragged value at the next poll.
    poll();
    EXPECT_EQ (page().bendRangeValue.getValue(), list().getParameter (Bend_Range));
}

TEST_F (SystemPageTest, MemoryTextHasTwoDecimalsAndNoSpace)
{
    struct Row { float megabytes; const char* text; };
    for (const auto& row : { Row { 0.0f, "0.00MB" }, Row { 3.5f, "3.50MB" }, Row { 1234.25f, "1234.25MB" } })
        EXPECT_EQ (SystemPage::memoryText (row.megabytes), row.text);
}

TEST_F (SystemPageTest, FiguresAndTheMaxVoicesLockFollowTheEngineWithinOneTick)
{
    // SetUp switches the processor to non-realtime rendering; this test switches it back before
    // the window opens.
    p->setNonRealtime (false);
    openWindow();
    auto& sys = page();
    EXPECT_EQ (sys.voicesLabel.getText(), "0");
    EXPECT_TRUE (sys.maxVoicesSlider.isEnabled());
    EXPECT_TRUE (sys.maxVoicesValue.active);
    // The figure is a sum: the memory of this instrument's voices plus that of the sample pool.
    EXPECT_EQ (sys.memoryLabel.getText(),
               SystemPage::memoryText (p->instrument.voiceMemory.load() + ZnSamplePool::memoryUsage()));

    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    ASSERT_TRUE (renderUntilVoices (*p, [] (int v) { return v > 0; }, on));
    // The clock starts once a voice is sounding, so the time measured below is the page's own
    // delay and not the rendering before it.
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (UiTest::pumpUntil ([&sys] { return ! sys.maxVoicesSlider.isEnabled(); }, 2000));
    // The 2000 ms above only bounds the wait; this is the real limit, one timer interval plus 300
    // ms of slack.
    EXPECT_LE (juce::Time::getMillisecondCounter() - start, (juce::uint32) SystemPage::timerMs + 300);
    EXPECT_FALSE (sys.maxVoicesValue.active) << "the value shows \"--\"";
    // No block is rendered since the voice started, so the count still stands at what the page
    // read. It is compared with the engine's figure because one note may start more than one
    // voice.
    EXPECT_EQ (sys.voicesLabel.getText(), juce::String (p->instrument.activeVoiceCount.load()));

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
    ASSERT_TRUE (renderUntilVoices (*p, [] (int v) { return v == 0; }, off));
    ASSERT_TRUE (UiTest::pumpUntil ([&sys] { return sys.maxVoicesSlider.isEnabled(); }, 2000));
    EXPECT_TRUE (sys.maxVoicesValue.active);
    EXPECT_EQ (sys.voicesLabel.getText(), "0");
}

TEST_F (SystemPageTest, BrowseLoadsAnotherFolderRefusesTheSameOneAndCancelChangesNothing)
{
    ScriptedDialogService dialogs;
    // Declared after dialogs, so it is destroyed first and the override ends while the scripted
    // service still exists.
    ZnDialogService::ScopedOverride useDialogs (dialogs);
    ScopedTempDir other;
    DemoInstrumentWriter::Options options;
    options.small = true;
    options.complements = 1;
    options.onlyNotes = { 40 };   // fewer recordings: another memory figure
    ASSERT_TRUE (DemoInstrumentWriter (options).write (other.get()).isEmpty());

    openWindow();
    auto& sys = page();
    const auto original = sys.folderLabel.getText();
    EXPECT_EQ (original, ZnProperty::readKey ("inst", product(), "InstDir").toString());
    const auto memoryBefore = sys.memoryLabel.getText();

    // Cancel: nothing changes.
    click (sys.browseButton);
    UiTest::pumpMessages (30);
    // Nothing was queued in dialogs.files, so this first request comes back without a folder, as a
    // cancel does.
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_TRUE (dialogs.requests[0].file.folder);
    EXPECT_EQ (dialogs.requests[0].file.title, "Select New Path");
    EXPECT_EQ (dialogs.requests[0].file.initialLocation, juce::File (original));
    EXPECT_EQ (sys.folderLabel.getText(), original);

    // Another folder: stored, loaded, shown.
    dialogs.files.push_back (other.get());
    click (sys.browseButton);
    UiTest::pumpMessages (30);
    // The load has to finish before the pool's files are checked, or the list could still be that
    // of the old folder.
    p->waitForLoad();
    EXPECT_EQ (sys.folderLabel.getText(), other.path());
    EXPECT_EQ (ZnProperty::readKey ("inst", product(), "InstDir").toString(), other.path());
    const auto files = ZnSamplePool::getInstance().getDBFiles ("QELFg");
    // An empty list would let the loop below pass without checking a single path.
    ASSERT_FALSE (files.empty());
    for (const auto& f : files)
        EXPECT_TRUE (juce::File (f->path).isAChildOf (other.get())) << f->path;
    // The memory label follows at a later tick, so the test waits for it. The one-note instrument
    // makes the figure differ from memoryBefore.
    ASSERT_TRUE (UiTest::pumpUntil ([&sys, &memoryBefore] { return sys.memoryLabel.getText() != memoryBefore; }, 2000));

    // The same folder again: refused with its message; the label stays.
    dialogs.files.push_back (other.get());
    // The label already holds this folder's path, so a rewrite with the same text would go
    // unnoticed; the marker text exposes it.
    sys.folderLabel.setText ("shown", juce::dontSendNotification);
    click (sys.browseButton);
    UiTest::pumpMessages (30);
    // Four requests so far: the cancelled chooser, the accepted one, the chooser for the repeated
    // folder and, at index 3, the message box.
    ASSERT_EQ (dialogs.requests.size(), 4u);
    EXPECT_EQ (dialogs.requests[3].kind, "message");
    EXPECT_EQ (dialogs.requests[3].box.message, "This is the same path as existed.");
    EXPECT_EQ (sys.folderLabel.getText(), "shown");
}

// The control module's riff and tab players inside the processor: their
// links, the controller's tab commands and the host transport steps; then
// the same under the real-time detector (ProcessorPlayersRealtime): notes
// while a player runs, the tab following the host through jumps and loops,
// riff play switched on and off between blocks. Those blocks run in audio
// spans (renderBlock) of a processor rendering in real time, with the host's
// MIDI buffers reserved ahead, as a plug-in wrapper's are.
#include "ProcessorFixture.h"

#include "foundation/XRDParametersEnum.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "tests/StuckWatch.h"

#include <limits>
#include <map>
#include <set>

using namespace processor_test;

namespace
{
const juce::String demoTab = guitarProFixtures().getChildFile ("Demo v5.gp5").getFullPathName();

/** A play head the test moves by hand. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, denominator });
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return info;
    }
    bool playing = false;
    double ppq = 0.0;
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
};

ZnTabPlayer& tabOf (Qel2AudioProcessor& p) { return p.ctrlModule.getPlayers()->tabPlayer; }

/** A processor at 48 kHz on a play head the test moves, the demo song loaded. */
struct TabProcessor
{
    TabProcessor() { p->setPlayHead (&head); }
    ~TabProcessor() { p->setPlayHead (nullptr); }

    std::unique_ptr<Qel2AudioProcessor> p = makeReady (48000.0);
    ScriptedPlayHead head;
    const bool loaded = p->parameterList.loadTabFile_ (demoTab);
    ZnTabPlayer& tab = tabOf (*p);
};
} // namespace

TEST (ProcessorPlayers, PlayersAreBuiltAndLinked)
{
    auto p = makeReady();
    auto* players = p->ctrlModule.getPlayers();
    ASSERT_NE (players, nullptr);
    EXPECT_EQ (p->parameterList.riffPlayer_, &players->riffPlayer);
    EXPECT_EQ (p->parameterList.tabPlayer_, &players->tabPlayer);
    EXPECT_EQ (p->controller.tabPlayer, &players->tabPlayer);
    EXPECT_EQ (p->parameterList.dispatchTargets_, static_cast<XRDDispatchTargets*> (&p->controller));
    EXPECT_EQ (players->tabPlayer.exportChannels, p->parameterList.midiOutChannels);
    EXPECT_EQ (&players->clockGate(), &p->instrument.clockGate);
}

TEST (ProcessorPlayers, TabFilesLoadThroughTheListHook)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    auto p = makeReady();
    ASSERT_TRUE (p->parameterList.loadTabFile_);
    EXPECT_FALSE (p->parameterList.loadTabFile_ ("/nonexistent/none.gp5"));
    EXPECT_EQ (tabOf (*p).getSong(), nullptr);
    ASSERT_TRUE (p->parameterList.loadTabFile_ (demoTab));
    EXPECT_NE (tabOf (*p).getSong(), nullptr);
}

TEST (ProcessorPlayers, ControllerTabCommandsMoveTheTabPlayer)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    auto p = makeReady();
    ASSERT_TRUE (p->parameterList.loadTabFile_ (demoTab));
    auto& tab = tabOf (*p);
    ASSERT_TRUE (tab.jumpToBeat (0, 0));

    struct Case { int type; int measure; int expectedMeasure; };
    const Case cases[] {
        { 24, -1, 1 },   // next measure
        { 24, -1, 2 },
        { 23, -1, 1 },   // previous measure
        { 20, 3, 3 },    // jump to (3, 0)
        { 21, -1, 0 },   // to the start
    };
    for (const auto& c : cases)
    {
        ZnCtrlMsg message;
        message.type = c.type;
        message.ext.expression.measure = c.measure;
        message.ext.expression.beat = 0;
        ASSERT_TRUE (p->controller.postCtrlMsg (message));
        juce::MidiBuffer midi;
        renderBlock (*p, midi);
        EXPECT_EQ (tab.measureIndex, c.expectedMeasure) << "command " << c.type;
    }
}

TEST (ProcessorPlayers, HostFollowingStartsTheTabAndHostStopEndsIt)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    for (const bool following : { true, false })
    {
        TabProcessor f;
        ASSERT_TRUE (f.loaded);
        auto& p = f.p;
        auto& head = f.head;
        auto& tab = f.tab;

        juce::MidiBuffer midi;
        renderBlock (*p, midi);
        p->setParameterFromGUI (T_Playback_Toggle, following ? 1.0f : 0.0f, nullptr);
        if (! following)
        {
            p->setParameterFromGUI (T_Play_Toggle, 1.0f, nullptr);
        }
        head.playing = true;
        for (int b = 0; b < 400; ++b)
        {
            renderBlock (*p, midi);
            head.ppq += 512.0 / 48000.0 * 2.0;
        }
        EXPECT_TRUE (tab.isOn) << "following " << following << " playback " << p->parameterList.getParameter (T_Playback_Toggle)
                               << " hostPlaying " << p->parameterList.hostPlaying_.load() << " track " << (tab.getTrack() != nullptr);
        EXPECT_GT (p->parameterList.getParameter (T_Play_Toggle), 0.5f);
        EXPECT_GT (tab.measureIndex, 0);

        head.playing = false;
        renderBlock (*p, midi);
        EXPECT_FALSE (tab.isOn) << "following " << following;
        EXPECT_LT (p->parameterList.getParameter (T_Play_Toggle), 0.5f);
        // Without following the tab goes back to the start; with it, it stays.
        if (following)
            EXPECT_GT (tab.measureIndex, 0);
        else
            EXPECT_EQ (tab.measureIndex, 0);
    }
}

TEST (ProcessorPlayers, HostTransportPastItsRangesCountsAsNotReported)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    // Following on, a score loaded, the tab stopped: the host's position is
    // matched to the tab's bars every block. A bar count past 2^53 (a
    // position below -2^55, about -3.603e16, in 4/4) no longer moves when one
    // is added, so a walk from there that counted bars as doubles never ended.
    const StuckWatch watch (120.0, "a host position far from the track kept the audio thread in its bar walk");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double ppq, bpm;
        int numerator, denominator;
        double position, tempo;   // as taken
        int takenDenominator, measure;   // the measure the tab starts at, -1: none
    };
    const Case cases[] = {
        { -3.6e16, 120.0, 4, 4, 0.0, 120.0, 4, 0 },
        { -3.61e16, 120.0, 4, 4, 0.0, 120.0, 4, 0 },
        { -1.0e300, 120.0, 1, 256, 0.0, 120.0, 256, 0 },   // the shortest host bar
        { 1.0e300, 120.0, 4, 4, 0.0, 120.0, 4, 0 },
        { nan, 120.0, 4, 4, 0.0, 120.0, 4, 0 },
        { -inf, 120.0, 4, 4, 0.0, 120.0, 4, 0 },
        { inf, 120.0, 4, 4, 0.0, 120.0, 4, 0 },
        { -1.0e7, 120.0, 1, 256, -1.0e7, 120.0, 256, -1 },   // in range: kept, and no bar of the tab
        { 8.0, 0.0, 4, 4, 8.0, 120.0, 4, 2 },
        { 8.0, -1.0, 4, 4, 8.0, 120.0, 4, 2 },
        { 8.0, 1.0e9, 4, 4, 8.0, 120.0, 4, 2 },
        { 8.0, nan, 4, 4, 8.0, 120.0, 4, 2 },
        { 8.0, inf, 4, 4, 8.0, 120.0, 4, 2 },
        { 8.0, 999.0, 4, 4, 8.0, 999.0, 4, 2 },   // in range: kept
        { 8.0, 90.0, 0, 0, 8.0, 90.0, 4, 2 },
        { 8.0, 90.0, 1000, 3, 8.0, 90.0, 4, 2 },
        { 8.0, 90.0, 4, 0, 8.0, 90.0, 4, 2 },
        { 8.0, 90.0, -3, 8, 8.0, 90.0, 4, 2 },
        { 8.0, 90.0, 2, 2, 8.0, 90.0, 2, 2 },   // in range: kept (bar 2 of 2/2 starts at 8 too)
    };
    TabProcessor f;
    ASSERT_TRUE (f.loaded);
    juce::MidiBuffer midi;
    f.p->setParameterFromGUI (T_Playback_Toggle, 1.0f, nullptr);
    for (const auto& c : cases)
    {
        const auto row = juce::String (c.ppq) + " at " + juce::String (c.bpm) + " bpm in " + juce::String (c.numerator) + "/"
                       + juce::String (c.denominator);
        f.head.ppq = c.ppq;
        f.head.bpm = c.bpm;
        f.head.numerator = c.numerator;
        f.head.denominator = c.denominator;
        float peak = 0.0f;
        for (const bool playing : { false, true, true })
        {
            f.head.playing = playing;
            peak = std::max (peak, renderBlock (*f.p, midi));
            midi.clear();
        }
        EXPECT_LT (peak, 100.0f) << row << ": finite";
        EXPECT_EQ (f.p->parameterList.hostPosition_.load(), c.position) << row;
        EXPECT_EQ (f.p->parameterList.hostBpm_.load(), c.tempo) << row;
        EXPECT_DOUBLE_EQ (f.p->parameterList.qnIncrement_, c.tempo / 60.0 / 48000.0) << row;
        EXPECT_EQ (f.p->parameterList.timeSigDenominator_.load(), c.takenDenominator) << row;
        EXPECT_EQ (f.tab.isOn, c.measure >= 0) << row;
        if (c.measure >= 0)
            EXPECT_EQ (f.tab.getPlayMeasure(), c.measure) << row;
        f.head.playing = false;
        renderBlock (*f.p, midi);
        midi.clear();
        EXPECT_FALSE (f.tab.isOn) << row;
    }
}

TEST (ProcessorPlayers, DestroyingWhileTheTabPlaysIsClean)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    auto p = makeReady();
    ScriptedPlayHead head;
    head.playing = true;
    p->setPlayHead (&head);
    ASSERT_TRUE (p->parameterList.loadTabFile_ (demoTab));
    p->setParameterFromGUI (T_Play_Toggle, 1.0f, nullptr);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
        renderBlock (*p, midi);
    EXPECT_TRUE (tabOf (*p).isOn);
    p->setPlayHead (nullptr);
    p.reset();
}

//==============================================================================
// Under the real-time detector

namespace
{
constexpr int blockFrames = 512;
constexpr double blockQuarters = blockFrames / 44100.0 * 2.0;

/** Renders one block with midi (reserved first) and moves the head on while it plays. */
void renderStep (Qel2AudioProcessor& p, ScriptedPlayHead& head, juce::MidiBuffer& midi)
{
    renderBlock (p, midi, blockFrames);
    midi.clear();
    if (head.playing)
        head.ppq += blockQuarters;
}

juce::MidiBuffer reservedMidi()
{
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    return midi;
}

ZnRiffbox& riffOf (Qel2AudioProcessor& p) { return p.ctrlModule.getPlayers()->riffPlayer; }

/** A processor with the demo song loaded and a riff of two notes, its head playing. */
struct PlayingProcessor
{
    PlayingProcessor()
    {
        p->setNonRealtime (false);   // streamed voices count an underrun instead of waiting
        p->setPlayHead (&head);
        EXPECT_TRUE (p->parameterList.loadTabFile_ (demoTab));
        auto& riff = riffOf (*p);
        riff.addNote (0, 0, 3, 100);
        riff.addNote (2, 1, 5, 100);
        riff.riffModified();
        head.playing = true;
        for (int b = 0; b < 4; ++b)
            renderStep (*p, head, midi);
    }
    ~PlayingProcessor() { p->setPlayHead (nullptr); }

    std::unique_ptr<Qel2AudioProcessor> p = makeReady();
    ScriptedPlayHead head;
    juce::MidiBuffer midi = reservedMidi();
};
} // namespace

TEST (ProcessorPlayersRealtime, NotesPlayedWhileAPlayerRuns)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    for (const int player : { T_Play_Toggle, R_Play_Toggle })
    {
        PlayingProcessor f;
        f.p->setParameterFromGUI (player, 1.0f, nullptr);
        realtime_check::reset();
        for (int b = 0; b < 60; ++b)
        {
            if (b % 6 == 0)
                f.midi.addEvent (juce::MidiMessage::noteOn (1, 40 + b % 12, (juce::uint8) 100), 17);
            if (b % 6 == 3)
                f.midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (b - 3) % 12), 300);
            renderStep (*f.p, f.head, f.midi);
        }
        EXPECT_TRUE (realtime_check::noViolation()) << "player " << player;
        EXPECT_TRUE (player == T_Play_Toggle ? tabOf (*f.p).isPlaying() : riffOf (*f.p).isPlaying()) << player;
    }
}

TEST (ProcessorPlayersRealtime, TabFollowsTheHostThroughABackwardJumpAndALoop)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    PlayingProcessor f;
    f.p->setParameterFromGUI (T_Playback_Toggle, 1.0f, nullptr);
    f.p->setParameterFromGUI (T_Loop_Toggle, 1.0f, nullptr);
    f.head.ppq = 0.0;
    realtime_check::reset();

    // Play into the third measure, jump back to the start of the second, then
    // cycle over measures 1..2 as a host loop does.
    while (f.head.ppq < 9.0)
        renderStep (*f.p, f.head, f.midi);
    EXPECT_TRUE (tabOf (*f.p).isPlaying());
    EXPECT_EQ (tabOf (*f.p).getPlayMeasure(), 2);
    f.head.ppq = 4.0;
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        while (f.head.ppq < 8.0)
            renderStep (*f.p, f.head, f.midi);
        f.head.ppq = 4.0;
    }
    renderStep (*f.p, f.head, f.midi);
    EXPECT_TRUE (realtime_check::noViolation());
    EXPECT_TRUE (tabOf (*f.p).isPlaying());
    EXPECT_EQ (tabOf (*f.p).getPlayMeasure(), 1);
}

TEST (ProcessorPlayersRealtime, RiffPlaySwitchedOnAndOffBetweenBlocks)
{
    REQUIRE_GUITAR_PRO_FIXTURES();
    PlayingProcessor f;
    realtime_check::reset();
    for (int round = 0; round < 4; ++round)
    {
        f.p->setParameterFromGUI (R_Play_Toggle, 1.0f, nullptr);
        for (int b = 0; b < 12; ++b)
            renderStep (*f.p, f.head, f.midi);
        EXPECT_TRUE (riffOf (*f.p).isPlaying()) << round;
        f.p->setParameterFromGUI (R_Play_Toggle, 0.0f, nullptr);
        renderStep (*f.p, f.head, f.midi);
        EXPECT_FALSE (riffOf (*f.p).isPlaying()) << round;
    }
    EXPECT_TRUE (realtime_check::noViolation());
    EXPECT_EQ (f.p->instrument.getDroppedClocks(), 0);
    EXPECT_EQ (f.p->instrument.getDroppedMidiOut(), 0);
}

// The riff export takes its MIDI settings from the processor: in channel
// mode each string's notes go out on that string's channel of the MIDI
// settings page; in key-switch mode every string stays on channel 1 and is
// told apart by its string-force key switch.
TEST (ProcessorPlayers, RiffExportWritesEachStringOnItsChannel)
{
    struct Case { const char* mode; int channels[4]; };   // channels of string lists 0..3
    const Case cases[] { { "channel", { 3, 5, 7, 9 } }, { "strman", { 1, 1, 1, 1 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        SettingsGuard settings;
        settings.set ("info", "midiExportMode", c.mode);
        // "midiGuitarChannel1" is the highest string's (list 3).
        for (int list = 0; list < 4; ++list)
            settings.set ("info", "midiGuitarChannel" + juce::String (4 - list), juce::String (3 + 2 * list));
        auto p = makeReady();
        auto& riff = riffOf (*p);
        constexpr int openNotes[4] { 40, 45, 50, 55 }, frets[4] { 3, 5, 7, 9 };
        for (int list = 0; list < 4; ++list)
            ASSERT_NE (riff.addNote (2 * list, list, frets[list], 100), nullptr);
        riff.riffModified();

        ScopedTempDir maker;
        const juce::File file (riff.generateFileIn (maker.get()));
        ASSERT_TRUE (file.existsAsFile());
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        std::map<int, std::set<int>> channelsOfNote;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* e : *midi.getTrack (t))
                if (e->message.isNoteOnOrOff())
                    channelsOfNote[e->message.getNoteNumber()].insert (e->message.getChannel());
        for (int list = 0; list < 4; ++list)
            EXPECT_EQ (channelsOfNote[openNotes[list] + frets[list]], std::set<int> { c.channels[list] })
                << "string list " << list;
        // Key switches stay on channel 1.
        for (int keySwitch = 24; keySwitch <= 31; ++keySwitch)
            if (channelsOfNote.count (keySwitch) != 0)
                EXPECT_EQ (channelsOfNote[keySwitch], std::set<int> { 1 }) << "key switch " << keySwitch;
        const bool stringForce = std::string (c.mode) != "channel";
        EXPECT_EQ (channelsOfNote.count (100) != 0, stringForce) << "string-force key switches only in key-switch mode";
    }
}

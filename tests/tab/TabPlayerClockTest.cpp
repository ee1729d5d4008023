// The tab player's clock, advance through the song and transport.
#include "TabPlayerFixture.h"

#include "plugin/VQLocalPluginController.h"

#include <numeric>

using namespace tabplay;

namespace
{
/** The measure index of each struck note in a song of quarters (4m) layout. */
std::vector<int> playedMeasures (const PlayerFixture& f)
{
    // Integer division undoes the layout: frets 4 to 7 all give measure 1. Neighbouring equal
    // results are merged, so a measure that is repeated straight after itself appears once, and
    // the tests avoid that case.
    std::vector<int> measures;
    for (int fret : f.playedFrets())
        if (measures.empty() || measures.back() != fret / 4)
            measures.push_back (fret / 4);
    return measures;
}

/** A transport command as the processor sends it: queued on a controller
    wired to the player, then the controller's audio-thread step. */
void sendCommand (PlayerFixture& f, const ZnCtrlMsg& message)
{
    VQLocalPluginController controller;
    controller.tabPlayer = &f.player;
    // A fatal assertion returns from this helper only; the calling test carries on with its own
    // checks.
    ASSERT_TRUE (controller.postCtrlMsg (message));
    controller.processProcUpdate();
}

// Measure i gets frets 4i to 4i + 3, which lets playedMeasures tell from a fret which measure it
// came from.
std::vector<ZnTabMeasure> quarterMeasures (int count)
{
    std::vector<ZnTabMeasure> m;
    for (int i = 0; i < count; ++i)
        m.push_back (quarters (4 * i));
    return m;
}
} // namespace

TEST (TabPlayerClock, BeatLengths)
{
    // Lengths are in quarters of 960 ticks. A triplet eighth is 480 * 2 / 3 = 320 ticks, and a
    // double-dotted 64th is 60 * 1.75 = 105. The two swung eighths, 0.75 and 0.25, still add up to
    // one quarter. An invalid value or tuplet gives 0, so there must be no division by either.
    struct Case { int value; bool dotted, doubleDotted; int enters, times, feel; double quarters; };
    const Case cases[] = {
        { 4, false, false, 1, 1, 0, 1.0 },          // quarter
        { 4, true, false, 1, 1, 0, 1.5 },           // dotted
        { 4, false, true, 1, 1, 0, 1.75 },          // double-dotted
        { 8, false, false, 3, 2, 0, 320.0 / 960 },  // eighth triplet
        { 64, false, true, 1, 1, 0, 105.0 / 960 },  // double-dotted 64th
        { 8, false, false, 1, 1, 1, 0.75 },         // swung long eighth
        { 8, false, false, 1, 1, 2, 0.25 },         // swung short eighth
        { 0, false, false, 1, 1, 0, 0.0 },          // invalid value
        { 4, false, false, 0, 1, 0, 0.0 },          // invalid tuplet
    };
    for (const auto& c : cases)
    {
        ZnTabBeat b;
        b.voices[0].duration.value = c.value;
        b.voices[0].duration.dotted = c.dotted;
        b.voices[0].duration.doubleDotted = c.doubleDotted;
        b.voices[0].duration.enters = c.enters;
        b.voices[0].duration.times = c.times;
        b.tripletFeelPart = c.feel;
        EXPECT_DOUBLE_EQ (ZnTabPlayer::beatLength (b), c.quarters) << c.value << " " << c.feel;
    }
}

TEST (TabPlayerClock, BeatsFireAtTheHostTimeOfTheirTabTime)
{
    // playedTempo: the song's tempo as the player takes it, 1..999, 120 for
    // none, whatever made the song.
    struct Case { double bpm, rate; bool sync; int songTempo, playedTempo; };
    const Case cases[] = {
        { 120, 44100, true, 60, 60 },   { 120, 48000, true, 60, 60 },   { 90, 44100, true, 120, 120 },
        { 90, 48000, true, 120, 120 },  { 120, 44100, false, 60, 60 },  { 90, 48000, false, 120, 120 },
        { 120, 44100, false, 999, 999 }, { 120, 44100, false, 1000, 999 }, { 90, 48000, false, 10000000, 999 },
        { 120, 44100, false, 0, 120 },  { 90, 48000, false, -5, 120 },  { 120, 44100, true, 10000000, 999 },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        f.engine.setTempo (c.bpm, c.rate);
        f.engine.setParameterFromAudio (40, c.sync ? 1.0f : -1.0f);
        // A dotted quarter, an eighth triplet and quarters, to sum unequal lengths.
        f.install (song ({ measure ({ beat (4, { note (4, 0) }, true), beat (8, { note (4, 1) }, false, 3, 2),
                                      beat (8, { note (4, 2) }), beat (4, { note (4, 3) }), beat (4, { note (4, 4) }) }),
                           quarters (5) },
                         c.songTempo));
        f.start();
        // Host quarters per tab quarter. Synced, the two are the same and the song's tempo has no
        // effect; otherwise host 120 against a song at 60 gives 2, and against 999 about 0.12.
        const double ratio = c.sync ? 1.0 : c.bpm / c.playedTempo;
        // Lengths in tab quarters of the first eight beats: the five of the first measure, then
        // three of the second. The eighth beat is due at the sum of the seven before it, 6.33
        // quarters.
        const double lengths[] = { 1.5, 1.0 / 3, 0.5, 1, 1, 1, 1, 1 };
        // rate * 60 / bpm is the frames in a host quarter, so this runs 12 tab quarters; the whole
        // song lasts about 8.33.
        f.engine.run ((long) (12 * ratio * c.rate * 60 / c.bpm));

        // Replay of the clock: position grows by the increment each frame.
        std::vector<long> expected;
        // position counts host quarters and due counts tab quarters, which is why due is scaled by
        // the ratio when they are compared.
        double position = 0.0, due = 0.0;
        for (long frame = 1; expected.size() < 8; ++frame)
        {
            // The increment is added before the comparison, as the first beat, due at 0, must fire
            // on frame 1 and not on frame 0.
            position += f.engine.list->qnIncrement_;
            if (position >= due * ratio)
            {
                expected.push_back (frame);
                // The beat has just been pushed, so size() - 1 is its own index, and its length
                // sets when the next one is due.
                due += lengths[expected.size() - 1];
            }
        }
        const auto got = f.engine.noteOnFrames();
        ASSERT_GE (got.size(), 8u) << c.bpm << " " << c.rate;
        // One frame of tolerance allows for rounding where a beat falls right on a frame boundary;
        // the first beat is checked exactly below.
        for (size_t k = 0; k < 8; ++k)
            EXPECT_NEAR ((double) got[k], (double) expected[k], 1.0) << "beat " << k << " at " << c.bpm << "/" << c.rate;
        EXPECT_EQ (got[0], 1);
    }
    // Sync off at tab tempo 60, host 120: one tab quarter is two host quarters.
    PlayerFixture f;
    f.engine.setParameterFromAudio (40, -1.0f);
    f.install (song ({ quarters (0) }, 60));
    f.start();
    f.engine.run (100000);
    const auto got = f.engine.noteOnFrames();
    ASSERT_GE (got.size(), 2u);
    EXPECT_NEAR ((double) (got[1] - got[0]), 44100.0, 1.0);
}

TEST (TabPlayerClock, RepeatsEndingsAndTheEnd)
{
    // The pairs hold a zero-based measure and a value. A close value counts the extra passes, so 1
    // plays the section twice and 2 three times. A mask has one bit for each pass: 1 for the first
    // ending, 2 for the second. In the "endings" case measure 3 sounds on the first pass and sends
    // playback back to 1; on the second pass it is skipped and 4 follows 2. A close without an
    // open goes back to measure 0.
    struct Case { const char* name; std::vector<std::pair<int, int>> opens; std::vector<std::pair<int, int>> closes;
                  std::vector<std::pair<int, int>> masks; int measures; std::vector<int> order; };
    const Case cases[] = {
        { "repeat 2-3", { { 1, 1 } }, { { 2, 1 } }, {}, 4, { 0, 1, 2, 1, 2, 3 } },
        { "close count 2", { { 1, 1 } }, { { 2, 2 } }, {}, 4, { 0, 1, 2, 1, 2, 1, 2, 3 } },
        { "endings", { { 1, 1 } }, { { 3, 1 } }, { { 3, 1 }, { 4, 2 } }, 6, { 0, 1, 2, 3, 1, 2, 4, 5 } },
        { "close without open", {}, { { 1, 1 } }, {}, 3, { 0, 1, 0, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto measures = quarterMeasures (c.measures);
        for (auto [m, v] : c.opens) measures[(size_t) m].header.repeatOpen = v != 0;
        for (auto [m, v] : c.closes) measures[(size_t) m].header.repeatClose = v;
        for (auto [m, v] : c.masks) measures[(size_t) m].header.repeatAlternative = v;
        f.install (song (std::move (measures)));
        f.start();
        // Time for 12 measures at 120 bpm. The longest order has 8, so each song must have stopped
        // by itself before the checks.
        f.engine.run (22050L * 4 * 12);
        EXPECT_EQ (playedMeasures (f), c.order) << c.name;
        EXPECT_FALSE (f.player.isOn) << c.name;
        EXPECT_LE (f.engine.list->getParameter (337), 0.0f) << c.name;
    }
}

TEST (TabPlayerClock, EndOfSongStopsOrLoops)
{
    // Parameter 41 chooses between the two outcomes. The song is eight quarters long, so its last
    // beat is struck near frame 154351 and the end falls near 176401.
    for (bool loop : { false, true })
    {
        PlayerFixture f;
        f.engine.setParameterFromAudio (41, loop ? 1.0f : -1.0f);
        f.install (song ({ quarters (0), quarters (4) }));
        f.start();
        f.engine.run (22050L * 8 - 10);   // the last beat sounds its whole quarter
        EXPECT_EQ (f.playedFrets().size(), 8u);
        EXPECT_TRUE (f.player.isOn);
        // Ten frames short of the end plus twenty crosses it. When looping, the ninth strike is
        // fret 0 again, with no gap.
        f.engine.run (20);
        if (loop)
        {
            EXPECT_TRUE (f.player.isOn);
            EXPECT_EQ (f.playedFrets().size(), 9u);
            EXPECT_EQ (f.playedFrets().back(), 0);
            continue;
        }
        // A stop at the end takes the player off the engine's clocks, turns parameter 337 off and
        // goes back to the first beat, ready for the next start.
        EXPECT_FALSE (f.player.isOn);
        EXPECT_FALSE (f.engine.contains (&f.player));
        EXPECT_LE (f.engine.list->getParameter (337), 0.0f);
        EXPECT_EQ (f.player.measureIndex, 0);
        EXPECT_EQ (f.player.beatIndex, 0);
        EXPECT_TRUE (f.player.positioned);
        // The last beat's note ends at the stop: nothing hangs in MIDI out.
        EXPECT_FALSE (f.engine.callsWith ("ctrl t1 s0 f7").empty());
    }
}

// The replay works only if the player draws its random numbers in the same order: for each beat
// one for the velocity, then one for the offset of the beat after it. The fixture resets the
// generator when it is built, so both sequences start from the same state.
TEST (TabPlayerClock, SwingMovesEachBeatIndependently)
{
    PlayerFixture f;
    f.engine.setParameterFromAudio (44, 100.0f);
    f.install (song ({ quarters (0), quarters (4) }));
    f.start();
    f.engine.run (22050L * 8);
    // Same generator replayed: beat k is offset by its own draw, at most 100 ticks.
    ZnUtility::resetRandom();
    const auto got = f.engine.noteOnFrames();
    ASSERT_GE (got.size(), 6u);
    double hits = 0.0;
    for (size_t k = 0; k < 6; ++k)
    {
        // hits is replaced on each pass and not summed, so an early or late beat does not push the
        // later ones. Beat 0 has no draw before it and falls on frame 1.
        const double expected = ((double) k + hits) * 22050.0 + 1.0;
        EXPECT_NEAR ((double) got[k], expected, 2.0) << k;
        ZnUtility::nextRandom();   // the beat's velocity
        const uint64_t r = ZnUtility::nextRandom();
        // The remainder is 0 to 200, so the offset is -100 to 100 ticks, at most about 2297 frames
        // either way. The cast to a signed type comes before the subtraction, as an unsigned
        // result below zero would wrap.
        hits = (double) ((int64_t) (r % 201) - 100) / 960.0;
        EXPECT_LE (std::abs (hits), 100.0 / 960.0);
    }
}

TEST (TabPlayerClock, StartSetsTunersAndStopRestoresSettings)
{
    // A tuner gets the string's pitch minus the standard one: drop D has 26 on string 4 against
    // 28, so -2. In "three down" every string is 3 below standard, and the tuners are expected to
    // stay at 0.
    struct Case { const char* name; std::vector<int> tuning; std::vector<float> tuners; };   // strings 1..4; 311..308
    const Case cases[] = {
        { "standard", { 43, 38, 33, 28 }, { 0, 0, 0, 0 } },
        { "drop D", { 43, 38, 33, 26 }, { 0, 0, 0, -2 } },
        { "E flat", { 42, 37, 32, 27 }, { -1, -1, -1, -1 } },
        { "three down", { 40, 35, 30, 25 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto s = song ({ quarters (0) });
        for (int i = 0; i < 4; ++i)
            s->tracks[0].strings[(size_t) i].value = c.tuning[(size_t) i];
        f.install (std::move (s));
        f.engine.setParameterFromAudio (308, 0.0f);
        f.start();
        // Tuner ids run against the string order: 311 is string 1 and 308 is string 4.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (f.engine.list->getParameter (311 - i), c.tuners[(size_t) i]) << c.name << " string " << i + 1;
        // Playing needs its own values in 314, 315 and 316; the checks after the stop expect 316
        // at 2 and 315 at 1 again.
        EXPECT_EQ (f.engine.list->getParameter (314), 0.0f);
        EXPECT_EQ (f.engine.list->getParameter (315), 0.0f);
        EXPECT_EQ (f.engine.list->getParameter (316), 12.0f);

        f.engine.run (100);
        f.engine.setParameterFromAudio (337, 0.0f);
        EXPECT_FALSE (f.player.isOn);
        EXPECT_EQ (f.engine.list->getParameter (316), 2.0f);
        EXPECT_EQ (f.engine.list->getParameter (19), 0.0f);
        EXPECT_EQ (f.engine.list->getParameter (20), 0.0f);
        EXPECT_EQ (f.engine.list->getParameter (315), 1.0f);
        // The tuners go back to 0 whatever the song's tuning was, so the next use of the
        // instrument does not inherit it.
        for (int id = 308; id <= 311; ++id)
            EXPECT_EQ (f.engine.list->getParameter (id), 0.0f) << c.name;
        EXPECT_FALSE (f.engine.callsWith ("ctrl t5").empty());
    }
}

TEST (TabPlayerClock, StopAndResumeReplaysTheSoundingBeat)
{
    PlayerFixture f;
    f.install (song ({ quarters (0), quarters (4) }));
    f.start();
    // Beats are struck near frames 1, 22051 and 44101, so the stop at 44200 comes 99 frames into
    // beat 2.
    f.engine.run (22050L * 2 + 100);   // beats 0, 1, 2 struck; 2 sounds
    f.engine.setParameterFromAudio (337, 0.0f);
    // The stop ends the sounding note.
    EXPECT_FALSE (f.engine.callsWith ("ctrl t1 s0 f2").empty());
    f.start();
    f.engine.run (10);
    // Fret 2 appears twice because a resume strikes the interrupted beat again rather than going
    // on to beat 3.
    EXPECT_EQ (f.playedFrets(), (std::vector<int> { 0, 1, 2, 2 }));
    // After a jump, the jumped-to beat plays.
    ZnCtrlMsg jump;
    // Code 20 carries its target in the message. Measure 1, beat 2 has fret 4 + 2 = 6, and it is
    // sent while the song is playing.
    jump.type = 20;
    jump.ext.expression.measure = 1;
    jump.ext.expression.beat = 2;
    sendCommand (f, jump);
    f.engine.run (10);
    EXPECT_EQ (f.playedFrets().back(), 6);
}

// The rows show what each code does: 21 goes to the first measure and 26 to the last, 23 and 24
// move by one measure, 22 and 25 go to the nearest marker before or after. The search for a marker
// leaves out the current measure, so 22 from measure 1 stays there although it has a marker. A
// code with nowhere to go leaves the beat alone as well.
TEST (TabPlayerClock, TransportCodes)
{
    // From beat 2 of measureBefore; a move lands on beat 0, no move stays on 2.
    struct Case { int code; int measureBefore; int measureAfter; int beatAfter; };
    // Markers on measures 1 and 3 of five.
    const Case cases[] = {
        { 21, 3, 0, 0 }, { 22, 3, 1, 0 }, { 22, 1, 1, 2 }, { 22, 0, 0, 2 }, { 23, 2, 1, 0 }, { 23, 0, 0, 2 },
        { 24, 2, 3, 0 }, { 24, 4, 4, 2 }, { 25, 1, 3, 0 }, { 25, 3, 3, 2 }, { 26, 1, 4, 0 },
        { 17, 2, 2, 2 }, { 27, 2, 2, 2 },   // not transport codes
    };
    for (const auto& c : cases)
    {
        PlayerFixture f;
        auto measures = quarterMeasures (5);
        measures[1].header.markerName = "AVerse";
        measures[3].header.markerName = "AChorus";
        f.install (song (std::move (measures)));
        // Starting on beat 2 makes a move, which lands on beat 0, differ from no move even when
        // the measure is the same.
        ASSERT_TRUE (f.player.jumpToBeat (c.measureBefore, 2));
        ZnCtrlMsg message;
        message.type = c.code;
        sendCommand (f, message);
        EXPECT_EQ (f.player.measureIndex, c.measureAfter) << "code " << c.code << " from " << c.measureBefore;
        EXPECT_EQ (f.player.beatIndex, c.beatAfter) << "code " << c.code << " from " << c.measureBefore;
    }

    // Out-of-track jumps and codes without a song change nothing.
    PlayerFixture f;
    // Without a song, codes 18 to 26 must leave the player off and send nothing to the engine, so
    // the number of recorded calls may not grow.
    const auto callsBefore = f.engine.calls.size();
    for (int code = 18; code <= 26; ++code)
    {
        ZnCtrlMsg command;
        command.type = code;
        command.ext.expression.measure = 0;
        sendCommand (f, command);
        EXPECT_FALSE (f.player.isOn) << "code " << code;
        EXPECT_EQ (f.engine.calls.size(), callsBefore) << "code " << code;
    }
    ZnCtrlMsg play;
    play.type = 18;
    EXPECT_FALSE (f.player.jumpToBeat (0, 0));
    f.install (song ({ quarters (0) }));
    // The song has one measure of four beats, so the first two pairs are one past the end of each
    // index and the others are negative.
    for (auto [m, b] : std::vector<std::pair<int, int>> { { 1, 0 }, { 0, 4 }, { -1, 0 }, { 0, -1 } })
        EXPECT_FALSE (f.player.jumpToBeat (m, b));
    // With a song installed, code 18 now starts the player and 19 stops it, which shows that the
    // codes were refused above for lack of a song.
    sendCommand (f, play);
    EXPECT_TRUE (f.player.isOn);
    play.type = 19;
    sendCommand (f, play);
    EXPECT_FALSE (f.player.isOn);
}

TEST (TabPlayerClock, PlayWithoutSongReadsOffAndTrackChoiceKeepsPlayableTracks)
{
    PlayerFixture f;
    // The start request writes 1 to parameter 337, and the player has to put it back, or the
    // switch would read on with nothing playing.
    f.start();
    EXPECT_FALSE (f.player.isOn);
    EXPECT_LE (f.engine.list->getParameter (337), 0.0f);

    auto s = song ({ quarters (0), quarters (4), quarters (8) });
    // Track 0 is copied by value, so the later push_back calls cannot leave these variables
    // referring to moved storage. The finished list is bass, six-string guitar, percussion and a
    // bass with one measure.
    auto guitar = s->tracks[0];
    guitar.strings.push_back ({ 5, 23 });
    guitar.strings.push_back ({ 6, 18 });
    auto drums = s->tracks[0];
    drums.percussion = true;
    auto shortBass = s->tracks[0];
    shortBass.measures.resize (1);
    s->tracks.push_back (guitar);
    s->tracks.push_back (drums);
    s->tracks.push_back (shortBass);
    f.install (std::move (s));
    // A position away from the start shows that a refused track keeps the current measure.
    f.player.jumpToBeat (2, 1);

    struct Case { int request; int expected; int measure; };
    // Tracks 1 and 2 are refused for their strings and percussion, 7 and -1 because no such track
    // exists. Track 3 is accepted but has no measure 2, so the position goes to measure 0. It
    // comes last because the cases share one player, and a change of track would alter the result
    // of those after it.
    const Case cases[] = { { 1, 0, 2 }, { 2, 0, 2 }, { 7, 0, 2 }, { -1, 0, 2 }, { 3, 3, 0 } };
    for (const auto& c : cases)
    {
        f.engine.setParameterFromAudio (339, (float) c.request);
        EXPECT_EQ (f.player.trackIndex, c.expected) << c.request;
        // The parameter is written back with the track really in use, so a refused request does
        // not stay visible.
        EXPECT_EQ (f.engine.list->getParameter (339), (float) c.expected) << c.request;
        EXPECT_EQ (f.player.measureIndex, c.measure) << c.request;
    }
    EXPECT_EQ (f.player.beatIndex, 0);
    EXPECT_TRUE (f.player.positioned);
}

TEST (TabPlayerClock, MeasuresWithoutBeatsAreSkippedAndTheSongStillEnds)
{
    PlayerFixture f;
    auto measures = quarterMeasures (4);
    measures[0].beats.clear();
    measures[2].beats.clear();
    f.install (song (std::move (measures)));
    // Choosing the track already moves past the empty first measure; the start position is the
    // first measure that has beats.
    EXPECT_EQ (f.player.measureIndex, 1);
    f.start();
    f.engine.run (22050L * 12);
    EXPECT_EQ (playedMeasures (f), (std::vector<int> { 1, 3 }));
    EXPECT_FALSE (f.player.isOn);
    // The return to the start after the end also lands on measure 1, not on the empty measure 0.
    EXPECT_EQ (f.player.measureIndex, 1);
}

TEST (TabPlayerClock, BeatsCloserThanAStrikeRingOnInTheBeatBeforeThem)
{
    // Two measures of `count` beats each, a 64th in `enters`:1 (one tick at
    // 60:1), host 120 at 48 kHz. A beat that begins within 60 / 999 / 16 s
    // (a 64th at the highest tempo) of the beat struck before it, in its
    // measure, is not struck; every struck beat and the second measure
    // sound at their own tab time. Beat 0 of a measure is always struck.
    struct Case { int songTempo; int enters; int count; std::vector<int> struckBeats; };
    // Frets do not matter here; every lists the indices 0 to 31 for the case where no beat is left
    // out.
    std::vector<int> every (32);
    std::iota (every.begin(), every.end(), 0);
    const Case cases[] = {
        { 999, 1, 32, every },                         // 64ths at 999: 3.75 ms apart, all struck
        { 999, 60, 120, { 0, 60 } },                   // one tick: every 60th
        { 120, 60, 120, { 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112 } },   // 0.52 ms: every 8th
        { 999, 7, 40, { 0, 8, 16, 24, 32 } },          // a 64th in 7:1, 8 ticks: 0.5 ms
    };
    // The limit is about 3.754 ms, measured from the last struck beat. At 120 one tick lasts 0.521
    // ms: seven make 3.65 and are too close, eight make 4.17, so every eighth beat is struck. At
    // 999 a 7:1 beat lasts 0.5005 ms and again the eighth, at 4.004 ms, is the first far enough
    // away.
    for (const auto& c : cases)
    {
        PlayerFixture f;
        f.engine.setTempo (120.0, 48000.0);
        // Sync is off so that the song's tempo sets the spacing of the beats.
        f.engine.setParameterFromAudio (40, -1.0f);
        std::vector<ZnTabMeasure> measures;
        for (int m = 0; m < 2; ++m)
        {
            std::vector<ZnTabBeat> beats;
            for (int k = 0; k < c.count; ++k)
                beats.push_back (beat (64, { note (4, k % 2) }, false, c.enters, 1));
            measures.push_back (measure (std::move (beats)));
        }
        f.install (song (std::move (measures), c.songTempo));
        f.start();
        // The integer division is intended: beat lengths are whole ticks, so a 64th in 7:1 is 60 /
        // 7 = 8 ticks and not 8.57.
        const double beatQuarters = (60 / c.enters) / 960.0;
        // Host quarters per tab quarter, times half a second for a host quarter at 120, times the
        // sample rate. At 999 this is about 2883 frames.
        const double framesPerTabQuarter = 120.0 / c.songTempo * 0.5 * 48000.0;
        f.engine.run ((long) (2 * c.count * beatQuarters * framesPerTabQuarter) + 10);

        std::vector<double> expected;
        for (int m = 0; m < 2; ++m)
            for (int k : c.struckBeats)
                expected.push_back (1.0 + (m * c.count + k) * beatQuarters * framesPerTabQuarter);
        const auto got = f.engine.noteOnFrames();
        EXPECT_EQ (got.size(), expected.size()) << c.songTempo << " " << c.enters;
        // Different sizes would make the loop below read past the end of expected; the other cases
        // still run.
        if (got.size() != expected.size())
            continue;
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR ((double) got[k], expected[k], 1.0) << "strike " << k << " at " << c.songTempo << " " << c.enters;
    }
}

// What a musician plays reaches the processor's audio callback without an
// allocation, a blocking lock, file I/O or a sleep: notes, key switches,
// wheels (pitch and modulation) and pedal, riff play and the tab following the host.
#include "realtime/RealTimeProcessorFixture.h"

#include "engine/ZnModControl.h"
#include "foundation/XRDParametersEnum.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "riffbox/ZnRiffFile.h"

using namespace realtime_test;

namespace
{
constexpr int sustainPedal = 64, modulationWheel = 1;
// Articulation keys: 24 sustain and 26 palm mute are held keys (both held
// give sustain palm-muted), 25 natural harmonics, 27 slide, 28 legato slide.
// Effect and replay keys: 80 an effect sound, 83 replays the last note.
// The riff play toggle key: velocity 64 and up turns riff play on.
constexpr int sustainKey = 24, harmonicsKey = 25, palmMuteKey = 26, slideKey = 27, legatoKey = 28;
constexpr int effectKey = 80, replayKey = 83, riffToggleKey = 106;

/** Loads the factory riff into the edited riff and hands it to the player,
    as the editor does; message thread. */
bool loadFactoryRiff (Qel2AudioProcessor& p)
{
    ZnRiff given;
    given.path = juce::File (juce::String (TORVELL_SOURCE_DIR)).getChildFile ("resources/riffs").getFullPathName();
    given.name = "Groove n12 100";
    if (! ZnRiffFile::loadRiff (p.parameterList.editedRiff_, given))
        return false;
    p.ctrlModule.getPlayers()->riffPlayer.riffInital (true);
    return true;
}

struct Scenario
{
    const char* name;
    void (*play) (RealTimeProcessor& f);
};

/** The modulation wheel raised before a note, moved while notes sound,
    lowered and raised again, with another note started under it. */
void moveTheModulationWheel (RealTimeProcessor& f)
{
    const auto& modulation = *f.p->parameterList.modControl_;
    f.render ({ { f.cc (modulationWheel, 127), 0 }, { f.on (40), 10 } }, 4);
    EXPECT_FALSE (modulation.modulatedVoices.empty()) << "the wheel modulates the note";
    f.render ({ { f.on (45), 0 }, { f.cc (modulationWheel, 64), 100 } }, 4);
    for (const int value : { 0, 90, 20, 127, 0, 100 })
        f.render ({ { f.cc (modulationWheel, value), 0 }, { f.cc (modulationWheel, (value + 64) / 2), 128 } }, 2);
    f.render ({ { f.on (43), 0 }, { f.off (40), 1 } }, 8);
    f.render ({ { f.off (43), 0 }, { f.off (45), 0 }, { f.cc (modulationWheel, 0), 0 } }, 4);
}

const Scenario scenarios[] = {
    { "notes: overlapping, a chord, releases in the same block as starts",
      [] (RealTimeProcessor& f)
      {
          EXPECT_GT (f.render ({ { f.on (40), 0 }, { f.on (45, 60), 100 } }, 6), 0.001f) << "the notes sound";
          f.render ({ { f.off (40), 10 }, { f.on (43, 127), 10 }, { f.on (47, 30), 11 }, { f.on (52), 200 } }, 6);
          f.render ({ { f.off (43), 0 }, { f.off (45), 0 }, { f.off (47), 5 }, { f.off (52), 255 }, { f.on (41), 255 } }, 6);
          f.render ({ { f.off (41), 0 } }, 4);
      } },
    { "key switches: articulation keys, held keys, effect and replay keys around notes",
      [] (RealTimeProcessor& f)
      {
          f.render ({ { f.on (harmonicsKey), 0 }, { f.on (40), 20 } }, 4);
          f.render ({ { f.off (40), 0 }, { f.off (harmonicsKey), 50 } }, 4);
          f.render ({ { f.on (palmMuteKey), 0 }, { f.on (sustainKey), 1 }, { f.on (45), 2 } }, 4);   // both held
          f.render ({ { f.off (palmMuteKey), 0 }, { f.on (47), 30 }, { f.off (45), 31 } }, 4);
          f.render ({ { f.off (sustainKey), 0 }, { f.off (47), 0 } }, 4);
          f.render ({ { f.on (legatoKey), 0 }, { f.on (43), 1 }, { f.on (45), 128 } }, 4);   // a legato slide
          f.render ({ { f.off (43), 0 }, { f.off (45), 0 }, { f.off (legatoKey), 1 }, { f.on (sustainKey), 2 } }, 4);
          f.render ({ { f.on (52), 0 }, { f.on (slideKey), 128 } }, 4);   // slides out of a sounding note
          f.render ({ { f.off (slideKey), 0 }, { f.off (52), 0 }, { f.on (effectKey), 10 }, { f.on (replayKey), 20 } }, 6);
          f.render ({ { f.off (effectKey), 0 }, { f.off (replayKey), 0 } }, 4);
      } },
    { "pitch bend: sweeps through both thresholds while a note sounds",
      [] (RealTimeProcessor& f)
      {
          f.render ({ { f.on (40), 0 } }, 2);
          for (const int value : { 8192, 12000, 16383, 8192, 2000, 0, 8192 })
              f.render ({ { f.bend (value), 0 }, { f.bend ((value + 8192) / 2), 128 } }, 2);
          f.render ({ { f.off (40), 0 } }, 2);
      } },
    { "modulation wheel, staged mode (the default)", moveTheModulationWheel },
    { "modulation wheel, continuous mode",
      [] (RealTimeProcessor& f)
      {
          f.p->setParameterFromGUI (Auto_Mod_Tog, 0.0f, nullptr);
          f.p->parameterList.drainDeferredChanges();
          moveTheModulationWheel (f);
      } },
    { "sustain pedal: press, notes released under it, release",
      [] (RealTimeProcessor& f)
      {
          f.render ({ { f.cc (sustainPedal, 127), 0 }, { f.on (40), 10 } }, 4);
          f.render ({ { f.off (40), 0 }, { f.on (43), 100 } }, 4);
          f.render ({ { f.off (43), 0 }, { f.cc (sustainPedal, 0), 50 } }, 4);
          f.render ({ { f.cc (sustainPedal, 127), 0 }, { f.cc (sustainPedal, 0), 1 } }, 4);
      } },
    { "riff play: the toggle key on, playing through the riff, off",
      [] (RealTimeProcessor& f)
      {
          ASSERT_TRUE (loadFactoryRiff (*f.p));
          f.head.bpm = 200.0;
          f.render ({}, 2);   // the player takes the riff
          f.render ({ { f.on (riffToggleKey, 100), 0 } }, 1);
          EXPECT_GT (f.p->parameterList.getParameter (R_Play_Toggle), 0.5f) << "riff play is on";
          // Two measures at 200 BPM: about 2.4 s, played once through and into its repeat.
          EXPECT_GT (f.render ({}, (int) (3.0 * RealTimeProcessor::rate / RealTimeProcessor::blockFrames)), 0.001f)
              << "the riff sounds";
          f.render ({ { f.on (riffToggleKey, 20), 0 } }, 4);
          EXPECT_LT (f.p->parameterList.getParameter (R_Play_Toggle), 0.5f) << "riff play is off";
      } },
    { "riff re-timed while it plays: signature, quantize, tempo and measures changed between blocks",
      [] (RealTimeProcessor& f)
      {
          ASSERT_TRUE (loadFactoryRiff (*f.p));
          f.head.bpm = 200.0;
          f.render ({}, 2);
          f.render ({ { f.on (riffToggleKey, 100), 0 } }, 1);
          auto& list = f.p->parameterList;
          auto& riff = list.editedRiff_;
          auto& player = f.p->ctrlModule.getPlayers()->riffPlayer;
          for (int change = 0; change < 24; ++change)
          {
              // What the riff page does on the message thread: the riff's
              // timing changes, the player is re-timed through the clock
              // gate, the changed riff is posted.
              riff.timeSignature = change % 4 == 0 ? 1 : 2;
              riff.quantize = 1 + change % 3;
              riff.tempo = 60 + 20 * (change % 5);
              riff.measures = 1 + change % 3;
              const bool sync = change % 2 == 0;
              list.instrument_->clockGate.run (player.retimeCommand (sync, f.head.bpm));
              player.riffModified();
              f.render ({}, 3);
          }
          EXPECT_TRUE (player.isPlaying()) << "play goes on through every re-timing";
          f.render ({ { f.on (riffToggleKey, 20), 0 } }, 4);
      } },
};
} // namespace

TEST (RealTimeAudioPath, WhatAMusicianPlaysNeverMakesTheAudioThreadWait)
{
    REQUIRE_REALTIME_DETECTOR();
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);
        RealTimeProcessor f;
        s.play (f);
        EXPECT_TRUE (realtime_check::noViolation()) << s.name;
    }
}

TEST (RealTimeAudioPath, TheTabFollowingTheHostThroughJumpsAndLoopsNeverMakesTheAudioThreadWait)
{
    REQUIRE_REALTIME_DETECTOR();
    REQUIRE_GUITAR_PRO_FIXTURES();
    RealTimeProcessor f;
    // Message thread: the tab is loaded and set to follow the host.
    ASSERT_TRUE (f.p->parameterList.loadTabFile_ (guitarProFixtures().getChildFile ("Demo v5.gp5").getFullPathName()));
    f.p->setParameterFromGUI (T_Playback_Toggle, 1.0f, nullptr);
    f.head.bpm = 240.0;
    f.render();

    // Each step places the host (or lets it run on) and renders.
    struct Move { const char* what; double ppq; bool playing; int blocks; };
    constexpr double runOn = -1.0;
    const Move moves[] = {
        { "the host starts at the beginning", 0.0, true, 120 },
        { "the host jumps back", 1.0, true, 60 },
        { "the host jumps forward", 12.0, true, 60 },
        { "loop pass 1 from bar 5", 16.0, true, 90 },   // 90 blocks at 240 BPM: about 2 beats
        { "loop pass 2", 16.0, true, 90 },
        { "loop pass 3", 16.0, true, 90 },
        { "the host stops", runOn, false, 4 },
        { "the host starts again mid-song", 8.0, true, 40 },
        { "the host stops again", runOn, false, 4 },
    };
    for (const auto& m : moves)
    {
        if (m.ppq != runOn)
            f.head.ppq = m.ppq;
        f.head.playing = m.playing;
        f.render ({}, m.blocks);
        EXPECT_TRUE (realtime_check::noViolation()) << m.what;
        realtime_check::reset();
    }
    EXPECT_GT (f.p->ctrlModule.getPlayers()->tabPlayer.measureIndex, 0) << "the tab followed the host into the song";
    EXPECT_GT (f.notesOut, 0) << "the tab played its notes";
}

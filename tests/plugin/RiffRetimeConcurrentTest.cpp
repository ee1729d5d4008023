// The riff re-timed and edited on the message thread while an audio thread
// plays it block after block: the hand-over through the clock gate and the
// snapshot queue is the only road between them.
#include "tests/plugin/ProcessorFixture.h"
#include "foundation/XRDParametersEnum.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "riffbox/ZnRiffFile.h"
#include "riffbox/ZnRiffReplacement.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using namespace processor_test;

TEST (RiffRetimeConcurrent, RetimingWhileTheRiffPlaysOnAnAudioThread)
{
    constexpr int blockFrames = 256;
    auto p = makeReady (44100.0);
    p->setNonRealtime (false);
    p->prepareToPlay (44100.0, blockFrames);
    auto& list = p->parameterList;
    auto& player = p->ctrlModule.getPlayers()->riffPlayer;

    ZnRiff given;
    given.path = juce::File (juce::String (TORVELL_SOURCE_DIR)).getChildFile ("resources/riffs").getFullPathName();
    given.name = "Groove n12 100";
    ASSERT_TRUE (ZnRiffFile::loadRiff (list.editedRiff_, given));
    player.riffInital (true);
    realtime_check::reset();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (int block = 0; ! stop.load(); ++block)
        {
            midi.clear();
            if (block == 0)   // the riff play key, velocity 64 and up: play on
                midi.addEvent (juce::MidiMessage::noteOn (1, 106, (juce::uint8) 100), 0);
            buffer.clear();
            {
                const realtime_check::AudioSpan span;
                p->processBlock (buffer, midi);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockFrames; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });
    auto waitBlocks = [&blocks] (int more) {
        const int target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    waitBlocks (4);
    EXPECT_TRUE (player.isPlaying());

    // The page's re-timing: the edited riff's timing changes, the player
    // takes it through the clock gate, the riff is posted; a signature or
    // quantize change also rewinds the player's step tables. Each edit holds
    // the riff's owner, as the page's handlers do (ZnRiffMapV2::lockRiff).
    auto& riff = list.editedRiff_;
    for (int change = 0; change < 40; ++change)
    {
        {
            const std::lock_guard<std::recursive_mutex> owner (ZnRiffReplacement::lock());
            riff.timeSignature = change % 4 == 0 ? 1 : 2;
            riff.quantize = 1 + change % 3;
            riff.tempo = 60 + 20 * (change % 5);
            riff.measures = 1 + change % 3;
            list.instrument_->clockGate.run (player.retimeCommand (change % 2 == 0, 120.0));
            player.riffModified();
            if (change % 5 == 0)   // the sync button: the dispatch's re-timing
                p->setParameterFromGUI (R_Sync_Toggle, change % 2 == 0 ? 1.0f : 0.0f, nullptr);
        }
        waitBlocks (1);
    }
    waitBlocks (4);
    stop = true;
    audio.join();

    EXPECT_TRUE (player.isPlaying()) << "play goes on through every re-timing";
    EXPECT_TRUE (finite.load());
    EXPECT_TRUE (realtime_check::noViolation());
}

// A state restore and a tab load on the message thread while an audio thread
// renders blocks at real-time pace with notes playing.
#include "tests/plugin/PacedAudioThread.h"
#include "foundation/XRDParametersEnum.h"
#include "plugin/XRDCtrlModulePlayers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace processor_test;

namespace
{
constexpr double hostRate = PacedAudioThread::rate;
constexpr int blockFrames = PacedAudioThread::blockFrames;

/** The loudest block before or after the restore, leaving out the first
    `skip` blocks of that side. */
float loudest (const std::vector<BlockRecord>& blocks, bool afterRestore, int skip = 0)
{
    float peak = 0.0f;
    for (const auto& b : blocks)
        if (b.afterRestore == afterRestore && skip-- <= 0)
            peak = std::max (peak, b.peak);
    return peak;
}
} // namespace

TEST (ProcessorConcurrent, StateRestoreAndTabLoadWhileBlocksRunAtRealTimePace)
{
    installSmallInstrument();
    SettingsGuard settings;
    settings.set ("info", "NumComs", "0");
    auto p = makeReady (hostRate);
    p->setNonRealtime (false);   // streamed voices never wait for the disk
    p->prepareToPlay (hostRate, blockFrames);

    // The state to come back to: quiet, with a riff synchronised to the host.
    p->setParameterFromGUI (M_Master_Vol, 0.2f, nullptr);
    p->setParameterFromGUI (R_Sync_Toggle, 1.0f, nullptr);
    juce::MemoryBlock saved;
    p->getStateInformation (saved);
    p->setParameterFromGUI (M_Master_Vol, 1.8f, nullptr);
    p->setParameterFromGUI (R_Sync_Toggle, 0.0f, nullptr);
    // One complement more in the settings: the restore's switch loads it and
    // rebuilds the voices while blocks run.
    settings.set ("info", "NumComs", "1");

    const auto tab = guitarProFixtures().getChildFile ("Demo v5.gp5");
    realtime_check::reset();
    PacedAudioThread audio (*p);
    audio.waitForBlocks (24);

    p->setStateInformation (saved.getData(), (int) saved.getSize());
    const bool tabLoaded = tab.existsAsFile() && p->parameterList.loadTabFile_ (tab.getFullPathName());
    p->waitForLoad();
    audio.markRestored();
    audio.waitForBlocks (24);
    audio.stop();
    EXPECT_TRUE (realtime_check::noViolation());

    const auto& blocks = audio.blocks();
    int silenced = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto& b = blocks[i];
        EXPECT_LT (b.peak, 4.0f) << "block " << i << " is not a bounded signal";
        if (b.silenced)
        {
            ++silenced;
            EXPECT_EQ (b.peak, 0.0f) << "block " << i << " was refused but not silent";
            EXPECT_FALSE (b.sentMidi) << "block " << i;
            EXPECT_FALSE (b.afterRestore) << "block " << i << ": the gate stayed closed after the restore";
        }
    }
    RecordProperty ("silencedBlocks", silenced);

    EXPECT_EQ (p->loadStatus, "Success");
    const auto& held = p->getHeldDatabases();
    EXPECT_NE (std::find (held.begin(), held.end(), "QELFgVaz1"), held.end()) << "the restore's switch loaded the complement";
    EXPECT_FLOAT_EQ (p->parameterList.getParameter (M_Master_Vol), 0.2f);
    EXPECT_EQ (p->parameterList.getParameter (R_Sync_Toggle), 1.0f);
    if (tab.existsAsFile())
    {
        EXPECT_TRUE (tabLoaded);
        EXPECT_NE (p->ctrlModule.getPlayers()->tabPlayer.getSong(), nullptr);
    }

    // The master volume glides to the restored value over about 1,000
    // frames, so it is heard from the third block after the restore on.
    const float before = loudest (blocks, false);
    const float after = loudest (blocks, true, 2);
    EXPECT_GT (before, 0.001f) << "notes were heard before the restore";
    EXPECT_GT (after, 0.0005f) << "notes are heard after the restore";
    EXPECT_LT (after, before * 0.5f) << "the restored master volume is heard";
}

TEST (ProcessorConcurrent, AThreadThatRenderedOfflineFillsNoAudioQueueOnceAnotherRendersInRealTime)
{
    // A host bounces offline on its own thread, then plays in real time on
    // an audio thread, while its own thread goes on sending notes (an
    // on-screen keyboard, a MIDI input). Its events must take the editor's
    // queue: the audio side's is filled by the rendering thread alone.
    auto p = makeReady (hostRate);
    playNote (*p, 40, 4);
    EXPECT_TRUE (p->parameterList.audioThreads_.isAudioThread());

    p->setNonRealtime (false);
    EXPECT_FALSE (p->parameterList.audioThreads_.isAudioThread()) << "switching to real time forgets the offline thread";

    auto noteOff = [] (int key)
    {
        ZnMidiEvent event;
        const uint8_t bytes[] { 0x80, (uint8_t) key, 0 };
        ZnMidiEvent::fromBytes (bytes, 3, 0, false, event);
        return event;
    };
    constexpr int posts = 2000;
    std::atomic<bool> hostDone { false };
    std::atomic<bool> hostThreadCounted { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        while (! hostDone.load())
        {
            // Before each block the host's parameter changes post on this
            // thread, as the VST3 wrapper applies them.
            for (int i = 0; i < 4; ++i)
                p->controller.postMidiEvent (noteOff (60 + i));
            buffer.clear();
            midi.clear();
            p->processBlock (buffer, midi);
        }
    });
    for (int i = 0; i < posts; ++i)
    {
        while (! p->controller.postMidiEvent (noteOff (41)))
            std::this_thread::yield();
        if (p->parameterList.audioThreads_.isAudioThread())
            hostThreadCounted = true;
    }
    hostDone = true;
    audio.join();
    EXPECT_FALSE (hostThreadCounted.load());
}

TEST (ProcessorConcurrent, AHostThreadPreparesAndRestoresWhileTheMessageThreadDoesTheEffectsWorkItLeft)
{
    // A host without an editor calls in on a thread of its own, which is
    // not the message thread: its parameter changes leave their effects
    // work (impulse responses, filter designs, gain tables) to the message
    // thread's timers, and so does a block's new tempo (the delay's
    // re-timing), while the same thread goes on re-rating the rack and
    // restoring states. The two must never work on the rack at once.
    auto p = makeReady (hostRate);
    p->setNonRealtime (false);   // in real time the timer does the work left
    juce::MemoryBlock saved;
    p->getStateInformation (saved);

    const int ids[] { FX_Reverb_IRType, FX_Reverb_PreDelay, FX_Reverb_Size, FX_EQ_Freq3, FX_EQ_Gain3, FX_Comp_Ratio };
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
    {
        for (int round = 0; round < 24; ++round)
        {
            for (const int id : ids)
                p->parameterList.setParameter (id, p->parameterList.convertFromNormValue (id, (float) (round % 5) / 4.0f));
            p->controller.postHostTempo (round % 2 == 0 ? 100.0 : 140.0, round % 2 == 0 ? 4 : 8);
            p->prepareToPlay (round % 2 == 0 ? 48000.0 : hostRate, blockFrames);
            if (round % 6 == 5)
                p->setStateInformation (saved.getData(), (int) saved.getSize());
        }
        hostDone = true;
    });
    runMessageLoopUntil ([&] { return hostDone.load(); });
    host.join();

    // What the host changed last, after its last restore, reaches the rack.
    p->parameterList.drainDeferredChanges();
    EXPECT_EQ (p->fxModule.reverb.getIRType(), (int) p->parameterList.getParameter (FX_Reverb_IRType));
    EXPECT_EQ (p->fxModule.compressor.getRatio(), p->parameterList.getParameter (FX_Comp_Ratio));
}

namespace
{
/** An offline render on a host thread of its own: the host switches the
    effects rack (FX-Bypassed) to each of switches in turn, before the given
    block (before the preparation when atBlock is -1, as a host sets its
    parameters before it exports), and plays a note on block 2. While
    busyMessageThread is set, the message thread does the work left to it at
    every moment it may: after each of the host's changes before the
    preparation, and then all the time while the blocks render; otherwise it
    does nothing until the render ends. The output of every block, both
    channels. */
std::vector<float> renderSwitchingTheRack (bool rackOnAtStart, const std::vector<bool>& switches, int atBlock,
                                           bool busyMessageThread)
{
    constexpr int blocks = 24;
    installSmallInstrument();
    auto p = std::make_unique<Qel2AudioProcessor>();
    p->waitForLoad();
    // Every block of the rack sounds while the rack is in use.
    for (const int id : { FX_Comp_Toggle, FX_EQ_Toggle, FX_Delay_Toggle, FX_Reverb_Toggle })
        p->setParameterFromGUI (id, 1.0f, nullptr);
    p->setParameterFromGUI (FX_Bypassed, rackOnAtStart ? 1.0f : -1.0f, nullptr);
    p->parameterList.drainDeferredChanges();

    // The host's changes before the preparation, one at a time, each followed
    // by the message thread's turn: odd, the host's change made; even, the
    // message thread's turn over. Past them, the render; -1 once it ended.
    std::atomic<int> step { 0 };
    const int changesFirst = atBlock < 0 ? (int) switches.size() : 0;
    std::vector<float> out;
    std::thread host ([&]
    {
        const auto hostSets = [&] (bool on) { p->parameterList.setParameter (FX_Bypassed, on ? 1.0f : -1.0f); };
        for (int i = 0; i < changesFirst; ++i)
        {
            hostSets (switches[(size_t) i]);
            step = 2 * i + 1;
            while (step.load() != 2 * i + 2)
                std::this_thread::yield();
        }
        p->setNonRealtime (true);
        p->prepareToPlay (48000.0, blockFrames);
        for (int b = 0; b < blocks; ++b)
        {
            if (b == atBlock)
                for (const bool on : switches)
                    hostSets (on);   // a host's automation arrives before its block, on its thread
            juce::AudioBuffer<float> buffer (2, blockFrames);
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 2)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110), 100);
            p->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockFrames);
        }
        step = -1;
    });
    for (int i = 0; i < changesFirst; ++i)
    {
        while (step.load() != 2 * i + 1)
            std::this_thread::yield();
        if (busyMessageThread)
            p->parameterList.drainDeferredChanges();
        step = 2 * i + 2;
    }
    while (step.load() != -1)
        if (busyMessageThread)
            p->parameterList.drainDeferredChanges();
        else
            std::this_thread::yield();
    host.join();
    return out;
}
} // namespace

TEST (ProcessorConcurrent, AnOfflineRenderThatSwitchesTheRackIsTheSameWhateverTheMessageThreadDoes)
{
    // The switch starts the equaliser's and the reverb's fades (or the
    // equaliser's fade-in and the reverb's reset): offline they are heard
    // from the block that brings the switch, never from where the message
    // thread happened to be.
    struct Case
    {
        const char* what;
        bool rackOnAtStart;
        std::vector<bool> switches;
        int atBlock;
    };
    const Case cases[] {
        { "off before the preparation", true, { false }, -1 },
        { "on before the preparation", false, { true }, -1 },
        { "off and on again before the preparation", true, { false, true }, -1 },
        { "on and off again before the preparation", false, { true, false }, -1 },
        { "off at the first block", true, { false }, 0 },
        { "on at the first block", false, { true }, 0 },
        { "off mid-render", true, { false }, 9 },
        { "on mid-render", false, { true }, 9 },
    };
    const auto firstDifference = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        const auto differs = std::mismatch (a.begin(), a.end(), b.begin(), b.end());
        return differs.first == a.end() && differs.second == b.end() ? juce::String ("none")
                                                                       : "in block " + juce::String ((differs.first - a.begin()) / (2 * blockFrames));
    };
    for (const auto& c : cases)
    {
        const auto quiet = renderSwitchingTheRack (c.rackOnAtStart, c.switches, c.atBlock, false);
        const auto busy = renderSwitchingTheRack (c.rackOnAtStart, c.switches, c.atBlock, true);
        EXPECT_EQ (firstDifference (quiet, busy), juce::String ("none")) << c.what << ": with the message thread busy";
        // Changes made before the preparation are the first block's.
        if (c.atBlock < 0)
            EXPECT_EQ (firstDifference (quiet, renderSwitchingTheRack (c.rackOnAtStart, c.switches, 0, false)), juce::String ("none"))
                << c.what << ": against the same changes on the rendering thread before the first block";
        EXPECT_GT (*std::max_element (quiet.begin(), quiet.end()), 0.01f) << c.what << ": the note sounds";
    }
}

TEST (ProcessorConcurrent, AHostThreadResetsWhileBlocksRunAtRealTimePace)
{
    // The VST3 wrapper resets from setProcessing (false), which a host may
    // call on its UI thread while its audio thread is still in a block: the
    // reset leaves requests that a later block serves, and the instance plays
    // on after the last of them.
    auto p = makeReady (hostRate);
    p->setNonRealtime (false);
    p->setParameterFromGUI (FX_Delay_Toggle, 1.0f, nullptr);
    p->parameterList.drainDeferredChanges();
    realtime_check::reset();
    PacedAudioThread audio (*p);
    for (int round = 0; round < 16; ++round)
    {
        audio.waitForBlocks (3);
        p->reset();
    }
    audio.markRestored();
    audio.waitForBlocks (24);
    audio.stop();
    EXPECT_TRUE (realtime_check::noViolation());
    EXPECT_GT (loudest (audio.blocks(), true), 0.001f) << "notes are heard after the last reset";
    EXPECT_LT (loudest (audio.blocks(), false), 4.0f);
}

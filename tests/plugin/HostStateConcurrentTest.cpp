// A host saving and restoring the state on a thread of its own while the
// message thread changes the voice pool, loads riffs and global presets, or
// reloads the instrument, and an audio thread renders at real-time pace.
#include "tests/plugin/HostThreadsFixture.h"
#include "tests/ui/ScriptedDialogService.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnCtrlMsg.h"
#include "plugin/XRDCtrlModulePlayers.h"
#include "plugin/ZnSettingValues.h"
#include "riffbox/ZnRiffFile.h"

#include <atomic>

using namespace processor_test;

/** Riff files and global presets for the host's states. */
class HostStateConcurrent : public HostThreadsFixture
{
protected:
    /** Two riff files in the test's folder: the factory groove ("Groove A",
        its own tempo) and the same notes at another tempo ("Groove B"). */
    void writeRiffs()
    {
        ZnRiff factory;
        factory.path = juce::File (juce::String (TORVELL_SOURCE_DIR)).getChildFile ("resources/riffs").getFullPathName();
        factory.name = "Groove n12 100";
        ZnRiff read;
        ASSERT_TRUE (ZnRiffFile::loadRiff (read, factory));
        const int tempos[] { read.tempo, read.tempo + 40 };
        for (int i = 0; i < 2; ++i)
        {
            riffs[i] = read;
            riffs[i].path = temp.path();
            riffs[i].name = i == 0 ? "Groove A" : "Groove B";
            riffs[i].tempo = tempos[i];
            ASSERT_TRUE (ZnRiffFile::saveRiff (riffs[i]));
        }
    }

    /** The riff page's load of a riff file (ZnRiffFileOperations::readChosen
        calls this on the message thread). */
    static void loadRiffFromEditor (Qel2AudioProcessor& p, const ZnRiff& riff)
    {
        EXPECT_TRUE (p.parameterList.loadRiff (riff)) << riff.name;
    }

    /** The riff page's play button: riff play goes on again when a restore
        stopped it. The page posts the request to the audio thread, which
        starts play at its next block (ZnRiffPanelV3::queuePlay). */
    static void keepRiffPlaying (Qel2AudioProcessor& p)
    {
        if (p.ctrlModule.getPlayers()->riffPlayer.isPlaying())
            return;
        ZnCtrlMsg message;
        message.type = ZnCtrlMsg::riffPlayOn;
        p.controller.postCtrlMsg (message);
    }

    /** Starts riff play and waits (a bounded number of blocks) until the
        audio thread plays it. */
    static bool startRiffPlay (Qel2AudioProcessor& p, PacedAudioThread& audio)
    {
        keepRiffPlaying (p);
        for (int block = 0; block < 400 && ! p.ctrlModule.getPlayers()->riffPlayer.isPlaying(); ++block)
            audio.waitForBlocks (1);
        return p.ctrlModule.getPlayers()->riffPlayer.isPlaying();
    }

    /** The riff page's work in one message-thread round: a riff file
        loaded, and play started again when a restore stopped it. */
    static void riffPageRound (Qel2AudioProcessor& p, const ZnRiff& riff)
    {
        loadRiffFromEditor (p, riff);
        keepRiffPlaying (p);
    }

    /** The state chunks after loading each riff file. */
    void riffStates (Qel2AudioProcessor& p, juce::MemoryBlock (&states)[2])
    {
        for (int i = 0; i < 2; ++i)
        {
            loadRiffFromEditor (p, riffs[i]);
            states[i] = chunkOf (p);
            expectOneRiff (states[i]);
        }
    }

    /** The chunk is a whole state whose riff is one of the two riff files,
        with that file's name and tempo together. */
    void expectOneRiff (const juce::MemoryBlock& chunk)
    {
        const auto state = XRDParameterList::stateFromBlock (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (state, nullptr) << "a save is not a readable state";
        const auto* riff = state->getChildByName ("Riff");
        ASSERT_NE (riff, nullptr);
        const auto name = riff->getStringAttribute ("Name");
        const int tempo = riff->getIntAttribute ("Tempo");
        EXPECT_TRUE ((name == riffs[0].name && tempo == riffs[0].tempo) || (name == riffs[1].name && tempo == riffs[1].tempo))
            << "a save holds riff \"" << name << "\" at tempo " << tempo;
    }

    /** The host's save on its thread; every third one is read back there
        (the others keep the saves coming fast). */
    void checkedSave (Qel2AudioProcessor& p, std::atomic<int>& saves)
    {
        const auto chunk = chunkOf (p);
        if (saves++ % 3 == 0)
            expectOneRiff (chunk);
    }

    /** Global preset files (state documents) of the two states. */
    void writeGlobalPresets (const juce::MemoryBlock (&states)[2])
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto state = XRDParameterList::stateFromBlock (states[i].getData(), (int) states[i].getSize());
            ASSERT_NE (state, nullptr);
            globalPresets[i] = temp.get().getChildFile ("Global " + juce::String (i) + ".torvellstate").getFullPathName();
            ASSERT_TRUE (state->writeTo (juce::File (globalPresets[i])));
        }
    }

    /** A processor in real time with riff A loaded and playing on the paced
        audio thread. */
    std::unique_ptr<Qel2AudioProcessor> makeLiveWithRiffs (juce::MemoryBlock (&states)[2])
    {
        writeRiffs();
        auto p = makeLive();
        riffStates (*p, states);
        loadRiffFromEditor (*p, riffs[0]);
        return p;
    }

    /** The settings' instrument page choosing a folder: SystemPage::browse
        calls setInstDir on the message thread. Every choice here is one the
        page accepts, with no message box. The folder setting comes back when
        the test ends. */
    void chooseInstrumentFolder (Qel2AudioProcessor& p, const juce::File& folder)
    {
        if (! folderSettingKept)
        {
            settings.set ("inst", "InstDir", ZnSettingValues::instDir());
            folderSettingKept = true;
        }
        EXPECT_TRUE (p.setInstDir (folder.getFullPathName())) << folder.getFullPathName();
        for (const auto& request : dialogs.requests)
            ADD_FAILURE() << "setInstDir showed \"" << request.box.message << "\"";
        dialogs.requests.clear();
    }

    ZnRiff riffs[2];
    juce::String globalPresets[2];
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride useDialogs { dialogs };
    SettingsGuard settings;
    bool folderSettingKept = false;
};

TEST_F (HostStateConcurrent, RestoringOtherVoiceCountsWhileTheEditorChangesItAndTheHoldPedal)
{
    auto p = makeLive();
    juce::MemoryBlock states[2];
    for (int i = 0; i < 2; ++i)
    {
        p->setParameterFromGUI (Max_Voices, i == 0 ? 32.0f : 96.0f, nullptr);
        states[i] = chunkOf (*p);
    }
    const auto audio = startAudio (*p);

    // The host restores (the pool rebuilt at once on its thread) and moves
    // the hold pedal between restores; the editor changes the voice count
    // (rebuilt at once on the message thread) and the pedal too. Every
    // pedal change walks the pool's voices.
    runAtOnce ({ [&] (int round)
                 {
                     restore (*p, states[round % 2]);
                     p->parameterList.setParameter (Hold_Pedal_Tog, round % 4 < 2 ? 1.0f : -1.0f);
                 } },
               [&] (int round)
               {
                   p->setParameterFromGUI (Max_Voices, round % 2 == 0 ? 48.0f : 112.0f, nullptr);
                   p->setParameterFromGUI (Hold_Pedal_Tog, round % 3 == 0 ? 1.0f : -1.0f, nullptr);
               });

    p->setParameterFromGUI (Hold_Pedal_Tog, -1.0f, nullptr);
    EXPECT_EQ (p->instrument.maxVoices, (int) p->parameterList.getParameter (Max_Voices)) << "the pool has the count set last";
    EXPECT_EQ (p->instrument.audioModule.voiceCount, p->instrument.maxVoices);
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostStateConcurrent, RestoringRiffStatesWhileTheRiffPageLoadsRiffFiles)
{
    juce::MemoryBlock states[2];
    auto p = makeLiveWithRiffs (states);
    const auto audio = startAudio (*p);
    ASSERT_TRUE (startRiffPlay (*p, *audio));

    runAtOnce ({ [&] (int round) { restore (*p, states[round % 2]); } },
               [&] (int round) { riffPageRound (*p, riffs[(round + 1) % 2]); });

    expectOneRiff (chunkOf (*p));
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostStateConcurrent, SavingTheStateWhileTheRiffPageLoadsRiffFiles)
{
    juce::MemoryBlock states[2];
    auto p = makeLiveWithRiffs (states);
    const auto audio = startAudio (*p);
    ASSERT_TRUE (startRiffPlay (*p, *audio));

    std::atomic<int> saves { 0 };
    runAtOnce ({ [&] (int) { checkedSave (*p, saves); } },
               [&] (int round) { riffPageRound (*p, riffs[round % 2]); });

    EXPECT_GT (saves.load(), 0);
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostStateConcurrent, SavingTheStateWhileTheEditorLoadsGlobalPresets)
{
    juce::MemoryBlock states[2];
    auto p = makeLiveWithRiffs (states);
    writeGlobalPresets (states);
    const auto audio = startAudio (*p);

    std::atomic<int> saves { 0 };
    runAtOnce ({ [&] (int) { checkedSave (*p, saves); } },
               [&] (int round) { EXPECT_TRUE (p->loadStateFromFile (globalPresets[round % 2])); });

    EXPECT_GT (saves.load(), 0);
    p->waitForLoad();
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostStateConcurrent, RestoringTheStateWhileTheEditorLoadsGlobalPresets)
{
    juce::MemoryBlock states[2];
    auto p = makeLiveWithRiffs (states);
    writeGlobalPresets (states);
    const auto audio = startAudio (*p);

    // Two whole restores at once: the host's chunk and the preset browser's
    // global preset (ui/PresetFileLoader.cpp calls loadStateFromFile).
    runAtOnce ({ [&] (int round) { restore (*p, states[round % 2]); } },
               [&] (int round) { EXPECT_TRUE (p->loadStateFromFile (globalPresets[(round + 1) % 2])); });

    p->waitForLoad();
    expectOneRiff (chunkOf (*p));
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostStateConcurrent, SwitchingTheDatabaseOnAHostThreadWhileTheEditorReadsItsName)
{
    auto p = makeLive();
    const auto saved = chunkOf (*p);
    const std::string database = LocalAppInfo::getInstance().getDefaultDBName();
    const auto installed = installSmallInstrument();

    // A restore switches the database (and names it anew) whenever the
    // instance does not hold the whole set: here the instrument page points
    // at a folder without the instrument, so that the load fails and every
    // restore loads again.
    const auto empty = temp.get().getChildFile ("no instrument");
    ASSERT_TRUE (empty.createDirectory());
    chooseInstrumentFolder (*p, empty);
    p->waitForLoad();
    ASSERT_NE (p->getLoadStatus(), "Success") << "a folder without the instrument loads nothing";
    const auto audio = startAudio (*p);

    // The host restores a state on its thread, whose switch loads the set
    // and names the database anew; the editor's views read the name on the
    // message thread meanwhile (the tuning bar's extension and databases,
    // its tuning presets, the sample editor's complements).
    std::atomic<int> switches { 0 };
    runAtOnce ({ [&] (int)
                 {
                     restore (*p, saved);
                     ++switches;
                 } },
               [&] (int)
               {
                   const auto name = p->instrument.getDbName();
                   EXPECT_EQ (name, database);
                   EXPECT_EQ (juce::String (name + "Vaz1"), juce::String (database) + "Vaz1");
               });

    EXPECT_GT (switches.load(), 0);
    p->waitForLoad();
    EXPECT_NE (p->getLoadStatus(), "Success") << "each restore loaded from the folder without the instrument";
    // The page chooses the instrument's folder again: it loads and plays.
    chooseInstrumentFolder (*p, installed);
    p->waitForLoad();
    EXPECT_EQ (p->getLoadStatus(), "Success");
    EXPECT_EQ (p->instrument.getDbName(), database);
    expectPlayingAfterTheRun (*audio);
}

TEST_F (HostStateConcurrent, ReloadingTheInstrumentWhileTheHostRestoresAndPrepares)
{
    auto p = makeLive();
    const auto saved = chunkOf (*p);
    const std::string database = LocalAppInfo::getInstance().getDefaultDBName();
    // Two installed copies of the instrument: the page refuses the folder in use.
    const juce::File folders[] { installSmallInstrument(), temp.get().getChildFile ("copy of the instrument") };
    ASSERT_TRUE (folders[0].copyDirectoryTo (folders[1]));
    const auto audio = startAudio (*p);

    // The settings' instrument page switches between the two folders on the
    // message thread: the instance gives its databases back and loads them
    // again from the other folder.
    runAtOnce ({ [&] (int round)
                 {
                     if (round % 2 == 0)
                         restore (*p, saved);
                     else
                         p->prepareToPlay (rate, blockFrames);
                 } },
               [&] (int round) { chooseInstrumentFolder (*p, folders[(round + 1) % 2]); });

    if (juce::File (ZnSettingValues::instDir()) != folders[0])
        chooseInstrumentFolder (*p, folders[0]);
    p->waitForLoad();
    EXPECT_EQ (p->getLoadStatus(), "Success");
    EXPECT_EQ (p->instrument.getDbName(), database);
    expectPlayingAfterTheRun (*audio);
}

// Construction and shutdown of the processor, and its database switches.
#include "tests/plugin/ProcessorFixture.h"
#include "tests/ui/ScriptedDialogService.h"
#include "engine/ZnDSHelper.h"
#include "foundation/ZnUtility.h"
#include "plugin/TorvellEditorFactory.h"

using namespace processor_test;

// The number is the count of live instances at construction, not a unique id. With first gone, one
// instance is left, so third becomes number 2 although second already carries that number.
TEST (ProcessorLifecycle, LoadingThreadsAreNumberedByTheLiveInstances)
{
    installSmallInstrument();
    auto first = std::make_unique<Qel2AudioProcessor>();
    auto second = std::make_unique<Qel2AudioProcessor>();
    EXPECT_EQ (first->getThreadName(), "QEL Loading Thread 1");
    EXPECT_EQ (Qel2AudioProcessor::loadingThreadNumber (second->getThreadName()), 2);
    first.reset();
    auto third = std::make_unique<Qel2AudioProcessor>();
    EXPECT_EQ (Qel2AudioProcessor::loadingThreadNumber (third->getThreadName()), 2);
    EXPECT_EQ (ZnUtility::instanceCount.load(), 2);
}

// The flag is static and outlives each processor, so the cases after "1" also prove that a
// construction clears it again. The text is neither trimmed nor read as a boolean: " 1" and "true"
// both give false.
TEST (ProcessorLifecycle, PurgeAtStartIsSetByEveryConstructionFromTheExactText)
{
    installSmallInstrument();
    SettingsGuard settings;
    struct Case { const char* text; bool expected; };
    for (const auto& c : { Case { "1", true }, Case { "true", false }, Case { "0", false }, Case { " 1", false } })
    {
        // The guard saves the old value on each call and writes them back newest first, so the
        // value from before the test is written last.
        settings.set ("info", "PurgeAtStart", c.text);
        Qel2AudioProcessor p;
        EXPECT_EQ (ZnSamplePool::purgeAtStart_.load(), c.expected) << c.text;
    }
}

TEST (ProcessorLifecycle, DestroyingDuringALoadCancelsJoinsAndGivesEverythingBack)
{
    installSmallInstrument();
    for (int round = 0; round < 3; ++round)
    {
        // Construction starts the first load on its own thread. How far it gets before the reset
        // varies, hence several rounds.
        auto p = std::make_unique<Qel2AudioProcessor>();
        p.reset();   // the load may still run: cancelled, joined, rolled back
        EXPECT_FALSE (libraryHolds ("QELFg")) << "round " << round;
        EXPECT_FALSE (libraryHolds ("QELFgVaz1")) << "round " << round;
        EXPECT_FALSE (ZnDSHelper::getInstance().isListed (nullptr));
    }
    // The counter is shared by the whole process, so this also needs every processor of earlier
    // tests to be gone.
    EXPECT_EQ (ZnUtility::instanceCount.load(), 0);
}

// The pool keeps one copy of each database and counts its users: two instances give 2, destroying
// one gives 1, and the entry leaves the pool with the last.
TEST (ProcessorLifecycle, TwoInstancesShareTheLibrary)
{
    auto a = makeReady();
    auto b = makeReady();
    EXPECT_EQ (libraryCount ("QELFg"), 2);
    EXPECT_EQ (libraryCount ("QELFgVaz1"), 2);
    a.reset();
    EXPECT_EQ (libraryCount ("QELFg"), 1);
    EXPECT_GT (playNote (*b), 0.001f) << "the survivor still plays";
    b.reset();
    EXPECT_FALSE (libraryHolds ("QELFg"));
}

TEST (ProcessorLifecycle, MissingComplementGivesTheRunningSumsAndTheMainDatabasePlays)
{
    // Must come before the test's own settings. The first call in the process writes NumComs and
    // HasCmInst itself, and makeReady calls it again; without this line that first call could
    // overwrite the case's values.
    installSmallInstrument();
    SettingsGuard settings;
    struct Case { const char* numComs; const char* hasCm; const char* status; int result; };
    // After a failure the status holds the running sum after each database, and the result is the
    // last sum. With two complements the main database and the first add 0 and the second adds 7:
    // "0; 0; 7; ". A missing common database comes first in the order, so its 7 is carried through
    // all three entries.
    const Case cases[] {
        { "1", "0", "Success", 0 },
        { "2", "0", "0; 0; 7; ", 7 },          // complement 2 has no file
        { "1", "1", "7; 7; 7; ", 7 },          // no common database in the folder
    };
    for (const auto& c : cases)
    {
        settings.set ("info", "NumComs", c.numComs);
        settings.set ("info", "HasCmInst", c.hasCm);
        // The settings have to be in place by now, because the constructor already starts the load
        // that reads them.
        auto p = makeReady();
        EXPECT_EQ (p->loadStatus, c.status) << c.numComs << "/" << c.hasCm;
        EXPECT_EQ (p->loadResult.load(), c.result);
        EXPECT_TRUE (libraryHolds ("QELFg")) << "what loaded stays";
        EXPECT_GT (playNote (*p), 0.001f) << "the main database still plays: " << c.numComs << "/" << c.hasCm;
        EXPECT_FALSE (p->isSuspended());
    }
}

TEST (ProcessorLifecycle, AFailedLoadIsRetriedAndALoadedSetIsNotReloaded)
{
    installSmallInstrument();
    SettingsGuard settings;
    settings.set ("info", "NumComs", "2");
    auto p = makeReady();
    ASSERT_EQ (p->loadResult.load(), 7);

    settings.set ("info", "NumComs", "1");
    p->changeDB ("QELFg", false);
    p->waitForLoad();
    EXPECT_EQ (p->loadStatus, "Success") << "the same name is loaded again after a failure";
    EXPECT_EQ (libraryCount ("QELFg"), 1) << "a retry adds only names the instance does not hold";

    // A load would overwrite the status, so a marker that survives the switch proves that none
    // ran.
    p->loadStatus = "marker";
    p->changeDB ("QELFg", false);
    EXPECT_FALSE (p->isThreadRunning());
    EXPECT_FALSE (p->isSuspended());
    EXPECT_EQ (p->loadStatus, "marker") << "a loaded set only reloads the tuning file";

    // A path, a complement's name, an empty name and a name with no database in the folder all
    // have to leave the current database in place.
    for (const char* hostile : { "../../etc/passwd", "QELFgVaz1", "", "QELCm" })
    {
        p->changeDB (hostile, false);
        p->waitForLoad();
        EXPECT_EQ (p->instrument.getDbName(), "QELFg") << hostile;
    }

    // Unloading gives back exactly what this instance's loads added.
    settings.set ("info", "NumComs", "4");
    // The setting now says 4 while one complement was loaded. The unload has to go by what this
    // instance holds, not by the current setting.
    p->unloadInst();
    EXPECT_FALSE (libraryHolds ("QELFg"));
    EXPECT_FALSE (libraryHolds ("QELFgVaz1"));
}

TEST (ProcessorLifecycle, ABlockDuringALoadIsSilenceSendsNoMidiAndIsCounted)
{
    auto p = makeReady();
    // Offline rendering may wait for a bounded time, and renderBlock skips its real-time check
    // there. Switching it off makes the block answer at once and be checked.
    p->setNonRealtime (false);
    p->unloadInst();   // the set is no longer held: the next switch loads it again
    {
        // The load rebuilds the voices under the streaming registry's lock:
        // while the test holds it, the load cannot end.
        const std::lock_guard<ZnRecursiveMutex> registry (ZnDSHelper::getInstance().lock);
        p->changeDB ("QELFg", false);
        ASSERT_TRUE (p->isThreadRunning());
        const auto before = p->getSilencedBlocks();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        EXPECT_EQ (renderBlock (*p, midi), 0.0f);
        EXPECT_TRUE (midi.isEmpty()) << "the host's MIDI is not echoed";
        EXPECT_TRUE (p->instrument.audioModule.activeVoices.empty()) << "the note reached no voice";
        EXPECT_EQ (p->getSilencedBlocks(), before + 1);
    }
    // Outside the scope above on purpose: waiting while still holding the registry lock would
    // block for ever, since the load needs that lock to end.
    p->waitForLoad();
    EXPECT_EQ (p->loadStatus, "Success");
    EXPECT_GT (playNote (*p), 0.001f) << "the load gave the gate back";
}

TEST (ProcessorLifecycle, AnyHostCallOrderEndsWithTheInstancePlaying)
{
    installSmallInstrument();
    juce::MemoryBlock chunk;
    // The temporary processor is destroyed at the end of this statement, so it holds no databases
    // while the orders below run.
    makeReady()->getStateInformation (chunk);

    // p prepare, r release, b a block with a note, s restore the chunk,
    // u unload and switch again (a load). No order may hang, make noise or
    // leave the instance silent afterwards.
    for (const std::string order : { "", "b", "bsp", "rbpb", "sbpb", "psrb", "pubsb", "upsub", "ssb", "prprb", "pbubr" })
    {
        auto p = std::make_unique<Qel2AudioProcessor>();   // its first load may still run
        p->setNonRealtime (false);
        for (const char step : order)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
            switch (step)
            {
                case 'p': p->prepareToPlay (44100.0, 512); break;
                case 'r': p->releaseResources(); break;
                // A loose bound on loudness that also catches broken output, because renderBlock
                // returns 1.0e9 for a sample that is not finite.
                case 'b': EXPECT_LT (renderBlock (*p, midi), 4.0f) << order; break;
                case 's': p->setStateInformation (chunk.getData(), (int) chunk.getSize()); break;
                // Waits first, so the unload meets a finished set. The new load is left running,
                // so in "pubsb" the following block and restore may meet it halfway.
                case 'u': p->waitForLoad(); p->unloadInst(); p->changeDB ("QELFg", false); break;
                default: FAIL() << step;
            }
        }
        p->waitForLoad();
        p->setNonRealtime (true);
        // Every order ends in the same state, prepared, offline and with no load running, so
        // silence after this point is the fault of the steps before it.
        p->prepareToPlay (44100.0, 512);
        EXPECT_GT (playNote (*p), 0.001f) << order;
    }
}

TEST (ProcessorLifecycle, TuningPathKeptOnlyWhenItNamesTheDatabase)
{
    auto p = makeReady();
    ScopedTempDir temp;
    const auto tunePath = LocalAppInfo::getInstance().getTunePath();
    struct Case { juce::File file; bool create; bool folder; bool kept; };
    const Case cases[] {
        { temp.get().getChildFile ("Mine.QELFg"), true, false, true },
        { temp.get().getChildFile ("Mine.QELXx"), true, false, false },
        { temp.get().getChildFile ("Missing.QELFg"), false, false, false },
        { temp.get().getChildFile ("Folder.QELFg"), true, true, false },
    };
    // A path is kept when it names an existing plain file whose extension is the database name.
    // The other cases each break one condition and fall back to the default tuning file.
    for (const auto& c : cases)
    {
        if (c.create)
            c.folder ? (void) c.file.createDirectory() : (void) c.file.replaceWithText ("<Infos/>");
        p->parameterList.setTuningPath (c.file.getFullPathName());
        // The set is already loaded, so this switch reloads the tuning file without loading
        // samples.
        p->changeDB ("QELFg", false);
        p->waitForLoad();
        EXPECT_EQ (p->parameterList.tuningPath(), c.kept ? c.file.getFullPathName() : tunePath + "/Tune_Default.QELFg")
            << c.file.getFileName();
    }
}

TEST (ProcessorLifecycle, SetInstDirRefusals)
{
    ScriptedDialogService dialogs;
    // Declared after dialogs, so the override ends before the service it points to is destroyed.
    ZnDialogService::ScopedOverride use (dialogs);
    dialogs.deliverSynchronously = true;

    auto p = makeReady();
    EXPECT_FALSE (p->setInstDir (ZnSettingValues::instDir()));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].box.title, "Olvar Sound");
    EXPECT_EQ (dialogs.requests[0].box.message, "This is the same path as existed.");

    // Never used again, but it has to stay alive: it is the second instance that makes the next
    // call refuse.
    auto other = makeReady();
    ScopedTempDir elsewhere;
    // A folder other than the current one, so the same-path refusal cannot be what returns false
    // here.
    EXPECT_FALSE (p->setInstDir (elsewhere.path()));
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[1].box.message,
               "It seems there are more than 1 instance of QEL running. Instrument path setting requires only 1 instance running.");
    // installSmallInstrument returns the folder it stored on its first call, so this compares the
    // setting with its value from then.
    EXPECT_EQ (ZnSettingValues::instDir(), installSmallInstrument().getFullPathName()) << "the setting is untouched";
}

namespace
{
/** An editor that shows nothing; remembers the processor it was made for. */
struct StubEditor : juce::AudioProcessorEditor
{
    explicit StubEditor (Qel2AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
};

// Lets the test see which processor the factory function was given.
Qel2AudioProcessor* editedProcessor = nullptr;

juce::AudioProcessorEditor* makeStubEditor (Qel2AudioProcessor& p)
{
    editedProcessor = &p;
    // The caller owns the editor; the test takes it into a unique_ptr.
    return new StubEditor (p);
}

/** Removes the editor factory's registration when the test ends. */
struct FactoryReset
{
    // The registration outlasts the test's objects, so it is also removed when an assertion fails
    // halfway. Otherwise later tests would start with a stub editor registered.
    ~FactoryReset() { TorvellEditorFactory::set (nullptr); }
};
} // namespace

TEST (ProcessorLifecycle, TheEditorComesFromTheRegisteredFactoryAndNoneWithout)
{
    installSmallInstrument();
    FactoryReset reset;
    Qel2AudioProcessor p;
    EXPECT_FALSE (p.hasEditor());
    EXPECT_EQ (p.createEditor(), nullptr);

    TorvellEditorFactory::set (&makeStubEditor);
    EXPECT_TRUE (p.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_NE (dynamic_cast<StubEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editedProcessor, &p);
    // The editor keeps a reference to its processor, so it has to go before p does.
    editor.reset();

    TorvellEditorFactory::set (nullptr);
    EXPECT_FALSE (p.hasEditor());
    EXPECT_EQ (p.createEditor(), nullptr);
}

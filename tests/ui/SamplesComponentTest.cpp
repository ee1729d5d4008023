/*
 * Drives the tuning bar through its buttons with scripted dialog answers, then checks the
 * displayed name, the tuning path, the unsaved-edits flag, the samples' values and the files on
 * disk. Stepping or loading first asks about unsaved edits, and a successful load posts a change
 * message, which is counted after the message loop has run. Answers arrive inside the click unless
 * a test turns synchronous delivery off. The bar lists samples that the process-wide sample pool
 * also changes, so some tests put altered tunings back.
 */
#include "ScriptedDialogService.h"
#include "UiTestSupport.h"
#include "WidgetTestSupport.h"
#include "engine/ZnSamplePool.h"
#include "parameters/ParameterListFixture.h"
#include "plugin/ProcessorFixture.h"
#include "presets/ZnPresetManager.h"
#include "ui/PresetSaveDialog.h"
#include "ui/SamplesComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// JUCE declares a button's own mouse handlers protected, so the calls go through the public ones
// of Component. Both are needed, as a button by default reports the click on release.
void click (juce::Button& b)
{
    auto& c = static_cast<juce::Component&> (b);
    c.mouseDown (WidgetTest::press (b, WidgetTest::left));
    c.mouseUp (WidgetTest::press (b, WidgetTest::left));
}

// JUCE merges change messages that are still pending, so the count gives deliveries, not sends.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A prepared processor with the small demo instrument, its tuning library
    holding two files (First, Second.v2), and a tuning bar over it. */
struct TuningBarTest : ::testing::Test
{
    // Leaves the first sample's tune at 0 in First and 7 in Second.v2, so a test can tell from
    // that one value which file was applied.
    void SetUp() override
    {
        p = processor_test::makeReady();
        list().setTuningPath ({});
        list().sampleEditsSaved_ = true;
        lib = getTuneFileManager (&list(), &p->instrument);
        ASSERT_NE (lib, nullptr);
        folder = juce::File (lib->root.path);
        bar = std::make_unique<SamplesComponent> (&list(), &p->instrument);
        ASSERT_FALSE (bar->sampleList.empty());
        first = folder.getChildFile ("First." + ext());
        second = folder.getChildFile ("Second.v2." + ext());
        ASSERT_TRUE (ZnSamplePool::getInstance().saveTuning (bar->sampleList, first.getFullPathName(), "T"));
        bar->sampleList[0]->info.tune = 7;
        ASSERT_TRUE (ZnSamplePool::getInstance().saveTuning (bar->sampleList, second.getFullPathName(), "T"));
        // Back to 0 after the save, so a later 7 can only come from the file.
        bar->sampleList[0]->info.tune = 0;
        // The files were written through the sample pool, not the library, so the library has to
        // rescan before it can step to them.
        lib->refreshContent();
        bar->addChangeListener (&changes);
        dialogs.deliverSynchronously = true;
    }

    // Google Test also runs this after a failed assertion in SetUp, hence the null checks. The bar
    // goes before the processor, whose parameter list and instrument it points to.
    void TearDown() override
    {
        if (bar != nullptr)
            bar->removeChangeListener (&changes);
        bar.reset();
        // Not recursive, and Default is spared. Only files with the tuning extension go, so a test
        // that writes others deletes them itself.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*." + ext()))
            if (f.getFileNameWithoutExtension() != "Default")
                f.deleteFile();
        if (lib != nullptr)
            lib->refreshContent();
        if (p != nullptr)
        {
            list().sampleEditsSaved_ = true;
            list().setTuningPath ({});
        }
    }

    XRDParameterList& list() { return p->parameterList; }
    juce::String ext() const { return juce::String (p->instrument.getDbName()); }

    /** An edit in the sample editor. */
    void edit()
    {
        // The flag is set first because the name refresh reads it to decide on the star. No sample
        // value changes here; tests that need one set it themselves.
        list().sampleEditsSaved_ = false;
        bar->updateDisplayedPresetName();
    }

    std::unique_ptr<Qel2AudioProcessor> p;
    ZnPresetManager* lib = nullptr;
    juce::File folder, first, second;
    std::unique_ptr<SamplesComponent> bar;
    ChangeCounter changes;
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride use { dialogs };
};
} // namespace

TEST_F (TuningBarTest, NameShowsTheFileAndUnsavedEdits)
{
    EXPECT_EQ (bar->getDisplayedName(), "Default");
    edit();
    EXPECT_EQ (bar->getDisplayedName(), "*Default");
    list().setTuningPath (second.getFullPathName());
    bar->updateDisplayedPresetName();
    // Only the last extension is dropped, so Second.v2 keeps its dot.
    EXPECT_EQ (bar->getDisplayedName(), "*Second.v2");
    list().sampleEditsSaved_ = true;
    bar->updateDisplayedPresetName();
    EXPECT_EQ (bar->getDisplayedName(), "Second.v2");
    list().setTuningPath (folder.getFullPathName());   // a folder is no tuning file
    bar->updateDisplayedPresetName();
    EXPECT_EQ (bar->getDisplayedName(), "Default");
}

TEST_F (TuningBarTest, UnsavedEditsAreAskedAboutAndNoChangesNothing)
{
    auto* sample = bar->sampleList[0];
    for (juce::Button* button : { (juce::Button*) bar->prevButton_.get(), (juce::Button*) bar->nextButton_.get(), (juce::Button*) bar->nameButton_.get() })
    {
        dialogs.requests.clear();
        dialogs.answers = { 0 };
        sample->info.tune = 33;
        edit();
        const auto listed = bar->sampleList;
        click (*button);
        // One request means that after a No the name button does not go on to the file chooser.
        ASSERT_EQ (dialogs.requests.size(), 1u);
        const auto& box = dialogs.requests[0].box;
        EXPECT_EQ (box.message, juce::translate ("EditUnsavedWarning"));
        EXPECT_EQ (box.title, "");
        EXPECT_EQ (box.button1, "Yes");
        EXPECT_EQ (box.button2, "No");
        EXPECT_EQ (sample->info.tune.load(), 33);
        EXPECT_FALSE (list().sampleEditsSaved_);
        EXPECT_EQ (bar->getDisplayedName(), "*Default");
        EXPECT_EQ (bar->sampleList, listed);
        EXPECT_EQ (changes.count, 0);
    }

    // "Yes" steps to the next file and the "*" goes.
    dialogs.answers = { 1 };
    click (*bar->nextButton_);
    EXPECT_TRUE (list().sampleEditsSaved_);
    EXPECT_EQ (list().tuningPath(), lib->getCurrentPresetInfo().path);
    EXPECT_FALSE (bar->getDisplayedName().startsWith ("*"));
    UiTest::pumpMessages (10);
    EXPECT_EQ (changes.count, 1);
}

TEST_F (TuningBarTest, NextAndPreviousApplyTheFiles)
{
    // Puts the library at First, so that the next file is known to be Second.v2.
    lib->usePreset (first.getFullPathName(), false);
    click (*bar->nextButton_);
    EXPECT_EQ (list().tuningPath(), second.getFullPathName());
    EXPECT_EQ (bar->getDisplayedName(), "Second.v2");
    EXPECT_EQ (bar->sampleList[0]->info.tune.load(), 7);
    // Without pumping here the second message would be merged with the first one still pending,
    // and the final count would be 1.
    UiTest::pumpMessages (10);
    click (*bar->prevButton_);
    EXPECT_EQ (bar->getDisplayedName(), "First");
    EXPECT_EQ (bar->sampleList[0]->info.tune.load(), 0);
    UiTest::pumpMessages (10);
    EXPECT_EQ (changes.count, 2);
}

TEST_F (TuningBarTest, FailedLoadsKeepEverything)
{
    list().setTuningPath (first.getFullPathName());
    edit();
    const auto riff = folder.getChildFile ("groove.briff");
    riff.replaceWithText ("<?xml version=\"1.0\"?>\n<Riff Author=\"x\"/>");
    const auto picture = folder.getChildFile ("photo.png");
    {
        juce::Image image (juce::Image::RGB, 4, 4, true);
        // The enclosing block closes the stream, so the picture is fully on disk before it is
        // chosen.
        juce::FileOutputStream out (picture);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto listed = bar->sampleList;
    // Three ways to fail: a file that does not exist, XML with another root element, and data that
    // is not XML.
    for (const auto& chosen : { folder.getChildFile ("missing." + ext()), riff, picture })
    {
        dialogs.answers = { 1 };   // discard the edits
        dialogs.files = { chosen };
        click (*bar->nameButton_);
        EXPECT_EQ (list().tuningPath(), first.getFullPathName()) << chosen.getFileName();
        // The discard was agreed to, but with nothing loaded the edits are still there, so the
        // star stays.
        EXPECT_EQ (bar->getDisplayedName(), "*First") << chosen.getFileName();
        EXPECT_FALSE (list().sampleEditsSaved_);
        EXPECT_EQ (bar->sampleList, listed);
        EXPECT_EQ (changes.count, 0);
    }
    riff.deleteFile();
    picture.deleteFile();

    dialogs.answers = { 1 };
    dialogs.files = { second };
    click (*bar->nameButton_);
    EXPECT_EQ (bar->getDisplayedName(), "Second.v2");
    UiTest::pumpMessages (10);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (dialogs.requests.back().file.title, "Load Preset");
}

TEST_F (TuningBarTest, SavingAddsTheExtensionAsksBeforeReplacingAndReportsFailure)
{
    edit();
    const auto target = folder.getChildFile ("Mine." + ext());
    dialogs.files = { folder.getChildFile ("Mine") };
    click (*bar->saveButton_);
    const auto& request = dialogs.requests[0].file;
    EXPECT_TRUE (request.save);
    // The chooser is given the name without its extension, so the bar itself asks about replacing,
    // in a box after the choice.
    EXPECT_FALSE (request.askBeforeReplacing);
    EXPECT_EQ (request.title, "Save to");
    EXPECT_EQ (request.patterns, "*." + ext());
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (bar->getDisplayedName(), "Mine");
    EXPECT_EQ (list().tuningPath(), target.getFullPathName());
    EXPECT_EQ (changes.count, 0);

    // An existing file is asked about; "No" keeps it and the "*".
    juce::MemoryBlock before;
    target.loadFileAsData (before);
    // A value the file does not hold yet, so an overwrite would show in its bytes.
    bar->sampleList[0]->info.tune = 55;
    edit();
    dialogs.requests.clear();
    dialogs.files = { folder.getChildFile ("Mine") };
    dialogs.answers = { 0 };
    click (*bar->saveButton_);
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[1].box.message, juce::translate ("ExistingFileWarning"));
    juce::MemoryBlock after;
    target.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (bar->getDisplayedName(), "*Mine");

    // A folder path through a regular file cannot be written.
    dialogs.requests.clear();
    // The target is a regular file, so no folder can be made beneath it. The warning box has no
    // scripted answer left and gets 0.
    dialogs.files = { target.getChildFile ("sub/x." + ext()) };
    click (*bar->saveButton_);
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[1].box.title, "Warning");
    EXPECT_EQ (dialogs.requests[1].box.message, PresetSaveDialog::failedText);
    EXPECT_EQ (bar->getDisplayedName(), "*Mine");
    EXPECT_FALSE (list().sampleEditsSaved_);
    juce::MemoryBlock last;
    target.loadFileAsData (last);
    EXPECT_EQ (last, before);
    bar->sampleList[0]->info.tune = 0;
}

TEST_F (TuningBarTest, CommonDatabaseListedWhenTheSettingIsANonZeroNumber)
{
    processor_test::SettingsGuard settings;
    const std::string common = LocalAppInfo::getInstance().getCommonDBName();
    // The text is read as a number: 2 and 1 count as on, while "yes" holds no number and counts
    // like 0.
    for (const auto& [value, listed] : { std::pair { "2", true }, std::pair { "1", true }, std::pair { "0", false },
                                         std::pair { "yes", false } })
    {
        settings.set ("info", "HasCmInst", value);
        // The bar was built before the setting changed, so the list has to follow the setting at
        // each call.
        const auto names = bar->databaseList();
        EXPECT_EQ (std::find (names.begin(), names.end(), common) != names.end(), listed) << value;
        EXPECT_EQ (names[0], p->instrument.getDbName());
    }
}

TEST_F (TuningBarTest, AnswersAfterTheBarIsGoneAreIgnored)
{
    dialogs.deliverSynchronously = false;
    edit();
    dialogs.answers = { 1 };
    // The answer Yes is now posted but not delivered, and the bar is destroyed before the loop
    // runs. Had it been acted on, the edits would be marked saved and a path set.
    click (*bar->nextButton_);
    bar->removeChangeListener (&changes);
    bar.reset();
    UiTest::pumpMessages (30);
    EXPECT_FALSE (list().sampleEditsSaved_);
    EXPECT_TRUE (list().tuningPath().isEmpty());
}

TEST (TuningBar, WithoutASupportedDatabaseTheBarIsDisabled)
{
    auto p = processor_test::makeReady();
    NullInstrument other;
    other.setDbName ("Unknown");
    SamplesComponent bar (&p->parameterList, &other);
    EXPECT_FALSE (bar.isEnabled());
    EXPECT_EQ (bar.manager_, nullptr);
    ScriptedDialogService dialogs;
    ZnDialogService::ScopedOverride use (dialogs);
    // Calls the handler directly, since a disabled button would not pass a mouse click on.
    for (juce::Button* b : { (juce::Button*) bar.prevButton_.get(), (juce::Button*) bar.nextButton_.get(), (juce::Button*) bar.saveButton_.get(), (juce::Button*) bar.nameButton_.get() })
        bar.buttonClicked (b);
    EXPECT_TRUE (dialogs.requests.empty());
}

TEST_F (TuningBarTest, TuningFilesCannotSetValuesOutOfRange)
{
    auto xml = juce::parseXML (first);
    ASSERT_NE (xml, nullptr);
    auto* samples = xml->getChildByName ("SampleInfo");
    ASSERT_NE (samples, nullptr);
    ASSERT_GE (samples->getNumChildElements(), 4);
    struct Case { const char* tune; const char* gain; int expectedTune; float expectedGain; };
    // A value that is not a finite number leaves the sample's own; the
    // entry's other value still applies.
    const Case cases[] { { "nan", "1.5", 5, 1.5f }, { "inf", "nan", 5, 0.5f }, { "5000", "-3", 100, 0.0f }, { "-3", "5000", -3, 2.0f } };
    // Start values that no clamp produces: a tune of 5 or a gain of 0.5 afterwards means the
    // entry's value was ignored, whereas a tune of 5000 becomes 100 and a gain of -3 becomes 0.
    for (int i = 0; i < 4; ++i)
    {
        bar->sampleList[(size_t) i]->info.tune = 5;
        bar->sampleList[(size_t) i]->info.gain = 0.5f;
    }
    for (int i = 0; i < 4; ++i)
    {
        auto* e = samples->getChildElement (i);
        e->setAttribute ("Tune", cases[i].tune);
        e->setAttribute ("Gain", cases[i].gain);
    }
    const auto file = folder.getChildFile ("wild." + ext());
    ASSERT_TRUE (xml->writeTo (file));
    ASSERT_TRUE (ZnSamplePool::getInstance().loadTuning (file.getFullPathName()));
    for (int i = 0; i < 4; ++i)
    {
        // The list is ordered as the file was written.
        auto* s = bar->sampleList[(size_t) i];
        EXPECT_EQ (s->info.tune.load(), cases[i].expectedTune) << i;
        EXPECT_TRUE (std::isfinite (s->info.gain.load())) << i;
        EXPECT_FLOAT_EQ (s->info.gain.load(), cases[i].expectedGain) << i;
    }
    for (auto* s : bar->sampleList)
    {
        EXPECT_TRUE (s->info.tune >= -100 && s->info.tune <= 100);
        EXPECT_TRUE (std::isfinite (s->info.gain.load()) && s->info.gain >= 0.0f && s->info.gain <= 2.0f);
    }
    // Reloads the tuning saved in SetUp, so the altered values do not stay in the shared pool.
    ASSERT_TRUE (ZnSamplePool::getInstance().loadTuning (first.getFullPathName()));
}

/*
 * Checks how ZnSamplePool lists tunable samples and saves and loads their tuning as XML. The
 * fixture writes a small demo instrument into a temporary folder and loads its databases into a
 * pool before each test. The tests then change sample values in memory, pass them through a file
 * and compare the samples or the XML with what they expect. Loading changes the pool's own
 * samples, so within a test each load builds on the state the previous one left.
 */
#include "SampleDbFixture.h"
#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class TuningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DemoInstrumentWriter::Options options;
        options.small = true;
        DemoInstrumentWriter writer (options);
        // An empty string from write means success.
        ASSERT_EQ (writer.write (fx.folder()), juce::String());
        for (const auto& name : writer.databaseNames())
            ASSERT_EQ (pool.addDB (fx.dbPath (name), name, 64, fx.streamOptions()), 0);
    }
    // Unloads the databases while both the pool and the folder with their files still exist.
    void TearDown() override
    {
        pool.removeDB ("QELFg");
        pool.removeDB ("QELFgVaz1");
    }

    juce::File tuneFile (const juce::String& name) const { return fx.folder().getChildFile (name); }

    SampleDbFixture fx;
    ZnSamplePool pool;
};
} // namespace

TEST_F (TuningTest, TunableSamplesAreListedByGroupDescendingThenNoteLayerCycle)
{
    const auto list = pool.getTuneEnabledSamples ({ "QELFg" });
    ASSERT_FALSE (list.empty());
    // Comparing neighbours is enough to prove the whole order. The strict comparison also fails if
    // two samples share all four keys.
    for (size_t i = 1; i < list.size(); ++i)
    {
        const auto& a = list[i - 1]->info;
        const auto& b = list[i]->info;
        // Negating groupId makes an ascending tuple comparison descend by group, so 79 comes
        // before 24 because -79 is less than -24.
        EXPECT_TRUE (std::tuple (-a.groupId, a.rootNote, a.velLayer, a.cycle) < std::tuple (-b.groupId, b.rootNote, b.velLayer, b.cycle));
        EXPECT_EQ (b.dbName, "QELFg");
    }
    EXPECT_EQ (list.front()->info.groupId, 79);   // 79 sustain and 24 harmonics are always tunable
    EXPECT_EQ (list.back()->info.groupId, 24);
}

TEST_F (TuningTest, SavedTuningLoadsBackAndReachesTheComplements)
{
    auto samples = pool.getTuneEnabledSamples ({ "QELFg" });
    int k = 0;
    for (auto* s : samples)
    {
        // Each sample gets its own pair of values, so an entry applied to the wrong sample shows
        // up. For example, k = 10 gives tune -40 and gain about 0.35.
        s->info.tune = -50 + k;
        s->info.gain = 0.25f + 0.01f * (float) k;
        ++k;
    }
    const auto file = tuneFile ("Tune_Mine.QELFg");
    ASSERT_TRUE (pool.saveTuning (samples, file.getFullPathName(), "me"));

    std::vector<std::pair<int, float>> saved;
    for (auto* s : samples)
    {
        // Remembers the values, then overwrites them, so that a match after loading can come from
        // the file.
        saved.emplace_back (s->info.tune.load(), s->info.gain.load());
        s->info.tune = 0;
        s->info.gain = 1.0f;
    }
    ASSERT_TRUE (pool.loadTuning (file.getFullPathName()));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        EXPECT_EQ (samples[i]->info.tune, saved[i].first) << i;
        // Compared exactly, so the text in the file must carry enough digits to restore the same
        // float.
        EXPECT_EQ (samples[i]->info.gain, saved[i].second) << i;
    }

    // The complement sample at the same coordinates takes the main sample's values.
    auto* main = pool.getSample ("QELFg", "Sustain E", 41, 1, 2);
    // This database was not in the list that was changed and saved, so its sample can match only
    // if loading passes the values on.
    auto* complement = pool.getSample ("QELFgVaz1", "Sustain E", 41, 1, 2);
    ASSERT_NE (main, nullptr);
    ASSERT_NE (complement, nullptr);
    EXPECT_EQ (complement->info.tune, main->info.tune);
    EXPECT_EQ (complement->info.gain, main->info.gain);
    EXPECT_EQ (complement->info.sampleId, main->info.sampleId);

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    auto* first = xml->getChildByName ("SampleInfo")->getFirstChildElement();
    EXPECT_EQ (first->getStringAttribute ("DBName"), "QELFg");
    EXPECT_EQ (xml->getChildByName ("AuthorInfo")->getStringAttribute ("Name"), "me");
}

TEST_F (TuningTest, FileFormsAndFailures)
{
    // All the cases below act on this one sample.
    auto* s = pool.getSample ("QELFg", "Sustain E", 40, 0, 0);
    ASSERT_NE (s, nullptr);
    const int id = s->info.sampleId;
    struct Case { std::string body; bool result; int tune; float gain; int id; };
    // A file of exactly the size bound is read; one byte more is refused whole.
    const auto padded = [] (int64_t size)
    {
        // The padding is spaces between two tags, so the XML stays well formed at any length.
        // There are no line breaks for replaceWithText to widen, so the file has exactly size
        // bytes.
        const std::string head = "<Infos><SampleInfo><Sample ID=\"4\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"4\" Gain=\"1\"/>";
        const std::string tail = "</SampleInfo></Infos>";
        return head + std::string ((size_t) size - head.size() - tail.size(), ' ') + tail;
    };
    // The order of the rows matters: each expects the state left by the rows before it, and a
    // refused file repeats the previous values. Row 1 shows that the root tag's case is ignored.
    // In row 2 the lower-case tune is not taken as Tune, so tune falls to 0, while the absent Gain
    // leaves 0.5 in place. Row 3 skips an entry that matches no sample and applies the next. An
    // empty Infos succeeds and changes nothing.
    const Case cases[] {
        { "<infos><SampleInfo><Sample ID=\"7\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"5\" Gain=\"0.5\"/></SampleInfo></infos>", true, 5, 0.5f, 7 },
        { "<Infos><SampleInfo><Sample ID=\"8\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" tune=\"9\"/></SampleInfo></Infos>", true, 0, 0.5f, 8 },
        { "<Infos><SampleInfo><Sample DBName=\"QELFg\" Articulation=\"Nothing\" Tune=\"9\"/><Sample ID=\"9\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"3\" Gain=\"2\"/></SampleInfo></Infos>", true, 3, 2.0f, 9 },
        { "<Other><SampleInfo><Sample ID=\"1\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"77\"/></SampleInfo></Other>", false, 3, 2.0f, 9 },
        { "<Infos><Sample/>", false, 3, 2.0f, 9 },
        { "<Infos/>", true, 3, 2.0f, 9 },
        { padded (ZnSamplePool::maxTuningFileBytes + 1), false, 3, 2.0f, 9 },
        { padded (ZnSamplePool::maxTuningFileBytes), true, 4, 1.0f, 4 },
        // Each value as a database record gives it: past its range at the
        // bound; not a finite number, the sample keeps its own, and the
        // entry's other values still apply.
        { "<Infos><SampleInfo><Sample ID=\"10\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"nan\" Gain=\"1e39\"/></SampleInfo></Infos>", true, 4, 2.0f, 10 },
        { "<Infos><SampleInfo><Sample ID=\"11\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"-24000\" Gain=\"NaN\"/></SampleInfo></Infos>", true, -100, 2.0f, 11 },
        { "<Infos><SampleInfo><Sample ID=\"12\" DBName=\"QELFg\" Articulation=\"Sustain E\" RootNote=\"40\" VelLayer=\"0\" Cycle=\"0\" Tune=\"inf\" Gain=\"-inf\"/></SampleInfo></Infos>", true, -100, 2.0f, 12 },
    };
    (void) id;
    for (const auto& c : cases)
    {
        const auto file = tuneFile ("t.QELFg");
        file.replaceWithText (juce::String (c.body));
        // Shortened so that a failure in a padded case does not print the whole file.
        const auto what = c.body.substr (0, 200);
        EXPECT_EQ (pool.loadTuning (file.getFullPathName()), c.result) << what;
        EXPECT_EQ (s->info.tune, c.tune) << what;
        EXPECT_EQ (s->info.gain, c.gain) << what;
        EXPECT_EQ (s->info.sampleId, c.id) << what;
    }
    // A missing file and a target folder that does not exist are reported by returning false.
    EXPECT_FALSE (pool.loadTuning (tuneFile ("missing.QELFg").getFullPathName()));
    EXPECT_FALSE (pool.saveTuning ({ s }, fx.folder().getChildFile ("no/such/folder/t.QELFg").getFullPathName(), "x"));
}

TEST_F (TuningTest, SavingSortsByIdAndKeepsTheOrderOfEqualIds)
{
    auto* a = pool.getSample ("QELFg", "Sustain E", 40, 0, 0);
    auto* b = pool.getSample ("QELFg", "Sustain E", 41, 0, 0);
    auto* c = pool.getSample ("QELFg", "Sustain E", 42, 0, 0);
    // Two samples share id 5, so the sort has a tie to keep in order.
    a->info.sampleId = 5;
    b->info.sampleId = 3;
    c->info.sampleId = 5;
    const auto file = tuneFile ("order.QELFg");
    // Passed in as ids 5, 5, 3 with notes 42, 40, 41. Sorting by id moves note 41 to the front,
    // and the tie keeps 42 before 40, as it was passed.
    ASSERT_TRUE (pool.saveTuning ({ c, a, b }, file.getFullPathName(), {}));
    const auto xml = juce::parseXML (file);
    juce::StringArray notes;
    for (auto* e : xml->getChildByName ("SampleInfo")->getChildIterator())
        notes.add (e->getStringAttribute ("RootNote"));
    EXPECT_EQ (notes.joinIntoString (","), "41,42,40");
}

#include "SampleDbFixture.h"
#include "foundation/ZnUtility.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct GroupLayout
{
    int id;
    std::string name;
    std::vector<int> notes;
    int layers;
    int cycles;
    int tuningEnabled = 0;
    int noteRangeR = -1;   // -1: the note itself
};

/** A database whose every sample has a small record of its own, in a
    compact file named after the database. */
juce::String database (const SampleDbFixture& fx, const std::string& dbName, const std::vector<GroupLayout>& groups)
{
    size_t count = 0;
    for (const auto& layout : groups)
        count += layout.notes.size() * (size_t) (layout.layers * layout.cycles);
    const auto file = juce::String (dbName) + ".zcf";
    const auto offsets = fx.writeCompactFile (file.toStdString(), std::vector (count, SampleDbFixture::ramp16 (64)));
    juce::String g, c, s;
    int id = 1;
    for (const auto& layout : groups)
    {
        g << "<G GroupID=\"" << layout.id << "\" Name=\"" << layout.name << "\"/>";
        for (int note : layout.notes)
            for (int layer = 0; layer < layout.layers; ++layer)
            {
                const int cg = note * 10 + layer;
                c << "<C CycleGroupID=\"" << cg << "\" OwnerGroupID=\"" << layout.id << "\" NoteRangeL=\"" << note
                  << "\" NoteRangeR=\"" << (layout.noteRangeR < 0 ? note : layout.noteRangeR) << "\" VelLayer=\"" << layer << "\"/>";
                for (int cycle = 1; cycle <= layout.cycles; ++cycle, ++id)
                    s << "<S SampleID=\"" << id << "\" GroupName=\"" << layout.name << "\" RootNote=\"" << note
                      << "\" VelLayer=\"" << layer << "\" Cycle=\"" << cycle << "\" CycleGroupID=\"" << cg
                      << "\" Gain=\"1\" Tune=\"" << cycle << "\" IsTuningEnabled=\"" << layout.tuningEnabled
                      << "\" CompactFileName=\"" << file << "\" Offset=\"" << (juce::int64) offsets[(size_t) id - 1] << "\"/>";
            }
    }
    return "<DBConfigs DBName=\"" + juce::String (dbName) + "\"><CompactConfigs CompactFileName1=\"" + file + "\"/><GroupConfigs>" + g
           + "</GroupConfigs><CycleConfigs>" + c + "</CycleConfigs><SampleConfigs>" + s + "</SampleConfigs></DBConfigs>";
}

class LookupTest : public ::testing::Test
{
protected:
    /** Loads under name a database whose "DBName" is dbName (name when empty). */
    void load (const std::string& name, const std::vector<GroupLayout>& groups, const std::string& dbName = {})
    {
        fx.writeDatabase (name, database (fx, dbName.empty() ? name : dbName, groups));
        ASSERT_EQ (pool.addDB (fx.dbPath (name), name, 32, fx.memoryOptions()), 0);
        names.push_back (name);
    }
    void TearDown() override
    {
        for (auto& n : names)
            pool.removeDB (n);
    }

    /** The cycle index (or -1) and velocity layer of one lookup. */
    std::pair<int, int> find (const std::string& db, int group, int note, int velocity, int mode = 0,
                              const ZnSample* main = nullptr)
    {
        ZnGroup* g = nullptr;
        auto* s = pool.findSample (db, group, note, velocity, thresholds, g, mode, counter, main);
        return s == nullptr ? std::pair { -1, -1 } : std::pair { s->info.cycle, s->info.velLayer };
    }

    SampleDbFixture fx;
    ZnSamplePool pool;
    std::vector<std::string> names;
    std::vector<int32_t> thresholds { 95, 63, 31 };
    int32_t counter = 0;
};
} // namespace

TEST_F (LookupTest, VelocityLayers)
{
    load ("QELFg", { { 79, "Four", { 40 }, 4, 1 }, { 78, "Three", { 40 }, 3, 1 }, { 77, "Two", { 40 }, 2, 1 },
                     { 76, "One", { 40 }, 1, 1 } });
    struct Case { int group; int velocity; std::vector<int32_t> thresholds; int layer; };
    const Case cases[] {
        { 79, 127, { 95, 63, 31 }, 0 }, { 79, 96, { 95, 63, 31 }, 0 }, { 79, 95, { 95, 63, 31 }, 1 },
        { 79, 64, { 95, 63, 31 }, 1 }, { 79, 63, { 95, 63, 31 }, 2 }, { 79, 32, { 95, 63, 31 }, 2 },
        { 79, 31, { 95, 63, 31 }, 3 }, { 79, 1, { 95, 63, 31 }, 3 },
        { 78, 64, { 95, 63, 31 }, 1 }, { 78, 63, { 95, 63, 31 }, 2 }, { 78, 96, { 95, 63, 31 }, 0 },
        { 77, 64, { 95, 63, 31 }, 0 }, { 77, 63, { 95, 63, 31 }, 1 }, { 77, 100, { 95, 63, 31 }, 0 },
        { 76, 1, { 95, 63, 31 }, 0 },
        { 79, 10, { 95 }, 1 }, { 79, 120, { 95 }, 0 },   // one threshold reaches layers 0 and 1 only
        { 79, 10, {}, 0 },
    };
    for (const auto& c : cases)
    {
        thresholds = c.thresholds;
        EXPECT_EQ (find ("QELFg", c.group, 40, c.velocity).second, c.layer) << c.group << " v" << c.velocity;
    }
}

TEST_F (LookupTest, NothingMatchesGivesNull)
{
    load ("QELFg", { { 79, "Sus", { 40 }, 1, 1, 0, 45 } });
    EXPECT_EQ (find ("QELFg", 79, 41, 100).first, -1);   // inside the range, not a noteRangeL
    EXPECT_EQ (find ("QELFg", 78, 40, 100).first, -1);
    EXPECT_EQ (find ("QELFgVaz1", 79, 40, 100).first, -1);
    EXPECT_EQ (find ("QELF", 79, 40, 100).first, -1);
    EXPECT_EQ (find ("QELFg", 79, 40, 100).first, 0);

    ZnGroup* group = nullptr;
    EXPECT_EQ (pool.findSample ("QELFg", 79, 39, 100, thresholds, group, 0, counter, nullptr), nullptr);
    ASSERT_NE (group, nullptr);   // the group is reported even without a sample
    EXPECT_EQ (group->groupId, 79);
}

TEST_F (LookupTest, SeparateRoundRobinRotates)
{
    load ("QELFg", { { 79, "Four", { 40 }, 1, 4 }, { 78, "Two", { 40 }, 1, 2 }, { 77, "One", { 40 }, 1, 1 } });
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i)
        seen.push_back (find ("QELFg", 79, 40, 100).first);
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2, 0, 1, 2, 3 }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (find ("QELFg", 78, 40, 100).first, i % 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (find ("QELFg", 77, 40, 100).first, 0);

    find ("QELFg", 79, 40, 100);
    pool.resetCycle();
    EXPECT_EQ (find ("QELFg", 79, 40, 100).first, 0);
    EXPECT_EQ (find ("QELFg", 79, 40, 100).first, 1);
}

TEST_F (LookupTest, SharedCounterAndRandomModes)
{
    load ("QELFg", { { 79, "Three", { 40 }, 1, 3, 1 }, { 12, "Noise", { 40 }, 1, 3, 0 }, { 78, "Two", { 40 }, 1, 2 },
                     { 77, "One", { 40 }, 1, 1 } });
    counter = 5;
    EXPECT_EQ (find ("QELFg", 79, 40, 100, 1).first, 0);
    EXPECT_EQ (counter, 0);
    EXPECT_EQ (find ("QELFg", 79, 40, 100, 1).first, 0);
    EXPECT_EQ (find ("QELFg", 79, 40, 100, 1).first, 1);
    EXPECT_EQ (counter, 2);
    // A cycle group whose first cycle is not tune-enabled rotates on its own.
    EXPECT_EQ (find ("QELFg", 12, 40, 100, 1).first, 0);
    EXPECT_EQ (find ("QELFg", 12, 40, 100, 1).first, 1);
    EXPECT_EQ (counter, 2);

    int last = find ("QELFg", 78, 40, 100, 2).first;
    for (int i = 0; i < 8; ++i)
    {
        const int next = find ("QELFg", 78, 40, 100, 2).first;
        EXPECT_NE (next, last);
        last = next;
    }
    ZnUtility::resetRandom();
    const auto before = ZnUtility::nextRandom();
    ZnUtility::resetRandom();
    EXPECT_EQ (find ("QELFg", 77, 40, 100, 2).first, 0);
    EXPECT_EQ (ZnUtility::nextRandom(), before);   // one cycle draws nothing
}

TEST_F (LookupTest, ComplementsPlayTheMainCycleAndAdvanceNothing)
{
    load ("QELFg", { { 79, "Sus", { 40 }, 1, 3 } });
    load ("QELFgVaz1", { { 79, "Sus", { 40 }, 1, 2 } });
    ZnGroup* group = nullptr;
    for (int expected : { 0, 1, 2 })
    {
        auto* main = pool.findSample ("QELFg", 79, 40, 100, thresholds, group, 2 * (expected % 2), counter, nullptr);
        ASSERT_NE (main, nullptr);
        const auto position = pool.getGroupByName ("QELFgVaz1", "Sus")->cycleGroups[0]->position.load();
        const auto complement = find ("QELFgVaz1", 79, 40, 100, 2, main);
        // A complement with fewer cycles plays its last one.
        EXPECT_EQ (complement.first, std::min (main->info.cycle, 1));
        EXPECT_EQ (pool.getGroupByName ("QELFgVaz1", "Sus")->cycleGroups[0]->position.load(), position);
        (void) expected;
    }
}

TEST_F (LookupTest, LookupsStaySafeWhileAnotherDatabaseLoadsAndUnloads)
{
    load ("QELFg", { { 79, "Sus", { 40, 41, 42 }, 2, 3 } });
    fx.writeDatabase ("Other", database (fx, "Other", { { 79, "Sus", { 40, 41 }, 2, 2 } }));
    std::atomic<bool> stop { false };
    std::atomic<int> misses { 0 };
    std::thread player ([&]
    {
        int32_t localCounter = 0;
        const int32_t t[] { 95, 63, 31 };
        while (! stop)
        {
            ZnGroup* g = nullptr;
            if (pool.findSample ("QELFg", 79, 41, 70, t, g, 0, localCounter, nullptr) == nullptr)
                ++misses;
            pool.findSample ("Other", 79, 40, 70, t, g, 0, localCounter, nullptr);
        }
    });
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ (pool.addDB (fx.dbPath ("Other"), "Other", 32, fx.memoryOptions()), 0);
        pool.removeDB ("Other");
    }
    stop = true;
    player.join();
    EXPECT_EQ (misses, 0);
}

TEST_F (LookupTest, TheFirstGroupInPoolOrderWinsForEachKey)
{
    // Empty groups sharing an id or a name with a real one, before and after
    // it; a second load under another name whose groups carry the same
    // database name; another database with the same ids and names.
    load ("QELFg", { { 5, "Empty", {}, 1, 1 }, { 79, "Sus", { 40 }, 1, 3 }, { 79, "Later", {}, 1, 1 },
                     { 78, "Sus", {}, 1, 1 }, { 77, "Harm", { 41 }, 1, 1 } });
    load ("Twin", { { 79, "Sus", { 40 }, 1, 1 }, { 80, "Own", { 40 }, 1, 2 } }, "QELFg");
    load ("Other", { { 79, "Sus", { 40 }, 1, 2 }, { 78, "Mute", { 40 }, 1, 1 } });

    struct Case
    {
        std::string db;
        int id;
        std::string name;   // of the group findSample reports
        int cycles;         // of the group's first cycle group; -1: no sample
    };
    const Case cases[] {
        { "QELFg", 79, "Sus", 3 },    // not the empty "Later", not the twin's
        { "QELFg", 78, "Sus", -1 },   // the empty group with that id
        { "QELFg", 77, "Harm", -1 },  // note 40 is not one of its notes
        { "QELFg", 80, "Own", 2 },    // only the twin has it
        { "QELFg", 5, "Empty", -1 },
        { "Other", 79, "Sus", 2 },
        { "Other", 78, "Mute", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db + " " + std::to_string (c.id));
        ZnGroup* group = nullptr;
        auto* sample = pool.findSample (c.db, c.id, 40, 100, thresholds, group, 0, counter, nullptr);
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->name, c.name);
        EXPECT_EQ (sample == nullptr ? -1 : (int) group->cycleGroups[0]->samples.size(), c.cycles);
    }
    ZnGroup* group = nullptr;
    EXPECT_EQ (pool.findSample ("Twin", 79, 40, 100, thresholds, group, 0, counter, nullptr), nullptr);
    EXPECT_EQ (group, nullptr);   // the twin's groups carry the name "QELFg"

    EXPECT_EQ (pool.getGroupByName ("QELFg", "Sus")->groupId, 79);
    EXPECT_EQ (pool.getGroupByName ("QELFg", "Sus")->cycleGroups[0]->samples.size(), 3u);
    EXPECT_EQ (pool.getGroupByName ("QELFg", "Later")->groupId, 79);
    EXPECT_EQ (pool.getGroupByName ("QELFg", "Own")->groupId, 80);
    EXPECT_EQ (pool.getGroupByName ("Other", "Sus")->groupId, 79);
    EXPECT_EQ (pool.getGroupByName ("Other", "Own"), nullptr);
    EXPECT_EQ (pool.getGroupByName ("QELF", "Sus"), nullptr);
    ASSERT_NE (pool.getSample ("QELFg", "Sus", 40, 0, 2), nullptr);   // the first group has a third cycle
    EXPECT_EQ (pool.getSample ("QELFg", "Own", 40, 0, 1)->info.dbName, "QELFg");
}

TEST_F (LookupTest, AnUnloadKeepsTheOrderAndTheLookupsOfWhatStays)
{
    load ("A", { { 79, "Sus", { 40 }, 1, 1 }, { 78, "Mute", { 40 }, 1, 1 } });
    load ("B", { { 79, "Sus", { 40 }, 1, 2 }, { 1, "Empty", {}, 1, 1 }, { 79, "Late", {}, 1, 1 } });
    load ("C", { { 79, "Sus", { 40 }, 1, 3 }, { 78, "Mute", { 40 }, 1, 2 } });
    load ("D", { { 77, "Harm", { 40 }, 1, 1 } });
    auto expected = pool.getGroups();
    ASSERT_EQ (expected.size(), 8u);

    // Taken out of the expected list before the unload frees them.
    std::erase_if (expected, [] (const ZnGroup* g) { return g->dbName == "B"; });
    pool.removeDB ("B");
    EXPECT_EQ (pool.getGroups(), expected);
    EXPECT_EQ (pool.getDBFiles ("B").size(), 0u);
    EXPECT_EQ (pool.getDBFiles ("C").size(), 1u);
    EXPECT_EQ (find ("B", 79, 40, 100).first, -1);
    EXPECT_EQ (pool.getGroupByName ("B", "Sus"), nullptr);
    EXPECT_EQ (pool.getGroupByName ("C", "Mute")->cycleGroups[0]->samples.size(), 2u);
    for (const char* db : { "A", "C", "D" })
    {
        ZnGroup* group = nullptr;
        EXPECT_NE (pool.findSample (db, db[0] == 'D' ? 77 : 79, 40, 100, thresholds, group, 0, counter, nullptr), nullptr) << db;
        EXPECT_EQ (group, pool.getGroupByName (db, db[0] == 'D' ? "Harm" : "Sus")) << db;
    }

    // Loaded again, it comes after the others.
    names.erase (std::find (names.begin(), names.end(), "B"));
    load ("B", { { 79, "Sus", { 40 }, 1, 2 } });
    EXPECT_EQ (pool.getGroups().back()->dbName, "B");
    EXPECT_EQ (find ("B", 79, 40, 100).first, 0);
    pool.removeDB ("A");
    pool.removeDB ("D");
    names = { "B", "C" };
    const auto left = pool.getGroups();
    ASSERT_EQ (left.size(), 3u);
    EXPECT_EQ (left[0]->dbName + left[1]->dbName + left[2]->dbName, "CCB");
}

TEST_F (LookupTest, TuningEntriesReachTheSamplesGetSampleFinds)
{
    // Group 79's cycle groups, in order: note 40 (range 40..45, cycles 0..1)
    // then note 42 (42 only, cycles 0..3): at note 42 a cycle that the first
    // lacks is taken from the second. The second "Sus" group is empty.
    const std::vector<GroupLayout> layout { { 79, "Sus", { 40 }, 2, 2, 0, 45 }, { 79, "Sus", { 42 }, 2, 4 },
                                            { 77, "Harm", { 40, 41 }, 1, 1 } };
    load ("QELFg", layout);
    load ("QELFgVaz1", layout);
    load ("Other", layout);
    struct Case { int note; int layer; int cycle; int rootNote; };
    const Case pinned[] { { 42, 0, 1, 40 }, { 42, 0, 3, 42 }, { 44, 1, 1, 40 }, { 44, 0, 3, -1 }, { 46, 0, 0, -1 } };
    for (const auto& c : pinned)
    {
        auto* s = pool.getSample ("QELFg", "Sus", c.note, c.layer, c.cycle);
        EXPECT_EQ (s == nullptr ? -1 : s->info.rootNote, c.rootNote) << c.note << " " << c.layer << " " << c.cycle;
    }

    // Every coordinate around the notes, twice over (the later entry
    // counts), for the main database, an unknown group and an unknown
    // database: each sample takes the values of the last entry that names
    // it, its complement's twin too, and nothing else changes.
    juce::MemoryOutputStream entries;
    std::map<const ZnSample*, std::pair<int, int>> expected;   // tune, id
    int id = 1000;
    for (int pass = 0; pass < 2; ++pass)
        for (const char* db : { "QELFg", "Nothing" })
            for (const char* group : { "Sus", "Harm", "None" })
                for (int note = 38; note <= 47; ++note)
                    for (int layer = -1; layer <= 2; ++layer)
                        for (int cycle = -1; cycle <= 4; ++cycle)
                        {
                            ++id;
                            const int tune = id % 201 - 100;
                            entries << "<Sample ID=\"" << id << "\" DBName=\"" << db << "\" Articulation=\"" << group
                                    << "\" RootNote=\"" << note << "\" VelLayer=\"" << layer << "\" Cycle=\"" << cycle
                                    << "\" Tune=\"" << tune << "\"/>";
                            for (const char* target : { db, db[0] == 'Q' ? "QELFgVaz1" : "" })
                                if (auto* s = pool.getSample (target, group, note, layer, cycle))
                                    expected[s] = { tune, id };
                        }
    // All 14 samples of each of the two databases but cycles 0 and 1 of
    // note 42 in either layer, which the range 40..45 before them takes.
    EXPECT_EQ (expected.size(), 2u * (14 - 4));
    const auto file = fx.folder().getChildFile ("Tune_Many.QELFg");
    ASSERT_TRUE (file.replaceWithText ("<Infos><SampleInfo>" + entries.toString() + "</SampleInfo></Infos>"));
    ASSERT_TRUE (pool.loadTuning (file.getFullPathName()));
    int checked = 0;
    for (auto* group : pool.getGroups())
        for (auto& c : group->cycleGroups)
            for (auto& s : c->samples)
            {
                const auto it = expected.find (s.get());
                const auto want = it != expected.end() ? it->second : std::pair { s->info.cycle + 1, -1 };
                EXPECT_EQ (s->info.tune, want.first) << group->dbName << " " << group->name << " " << s->info.rootNote;
                if (it != expected.end())
                    EXPECT_EQ (s->info.sampleId, want.second);
                ++checked;
            }
    EXPECT_EQ (checked, 3 * (2 * 2 + 2 * 4 + 2));
}

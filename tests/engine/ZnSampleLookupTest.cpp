#include "SampleDbFixture.h"
#include "foundation/ZnUtility.h"

#include <gtest/gtest.h>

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

/** A database whose every sample is the same small record. */
juce::String database (const std::string& dbName, const std::vector<GroupLayout>& groups)
{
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
                for (int cycle = 1; cycle <= layout.cycles; ++cycle)
                    s << "<S SampleID=\"" << id++ << "\" GroupName=\"" << layout.name << "\" RootNote=\"" << note
                      << "\" VelLayer=\"" << layer << "\" Cycle=\"" << cycle << "\" CycleGroupID=\"" << cg
                      << "\" Gain=\"1\" Tune=\"" << cycle << "\" IsTuningEnabled=\"" << layout.tuningEnabled
                      << "\" CompactFileName=\"r.zcf\" Offset=\"0\"/>";
            }
    }
    return "<DBConfigs DBName=\"" + juce::String (dbName) + "\"><CompactConfigs CompactFileName1=\"r.zcf\"/><GroupConfigs>" + g
           + "</GroupConfigs><CycleConfigs>" + c + "</CycleConfigs><SampleConfigs>" + s + "</SampleConfigs></DBConfigs>";
}

class LookupTest : public ::testing::Test
{
protected:
    void load (const std::string& name, const std::vector<GroupLayout>& groups)
    {
        fx.writeCompactFile ("r.zcf", { SampleDbFixture::ramp16 (64) });
        fx.writeDatabase (name, database (name, groups));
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
    fx.writeDatabase ("Other", database ("Other", { { 79, "Sus", { 40, 41 }, 2, 2 } }));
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

// The Sample page through the settings window: the cycle mode radios and
// switch, the host's value at the next poll, and the cycle reset shared by
// every instance of the process.
#include "settings/SettingsWindowFixture.h"

#include "engine/ZnCycleGroup.h"
#include "engine/ZnGroup.h"
#include "engine/ZnSample.h"
#include "engine/ZnSamplePool.h"
#include "foundation/XRDParametersEnum.h"

using namespace settings_test;

namespace
{
struct SamplePageTest : SettingsWindowTest
{
    SamplePage& page() { return window()->samplePage; }
    void openSample()
    {
        openWindow();
        showTab (2);
    }
    std::array<bool, 3> radios()
    {
        return { page().cycleRadios[0]->getToggleState(), page().cycleRadios[1]->getToggleState(),
                 page().cycleRadios[2]->getToggleState() };
    }
};

/** Plays a note and returns the cycle of the sample it started. */
int playAndGetCycle (Qel2AudioProcessor& p)
{
    p.instrument.lastMainSample.store (nullptr);
    processor_test::playNote (p, 40, 4);
    const auto* s = p.instrument.lastMainSample.load();
    return s != nullptr ? s->info.cycle : -1;
}

/** Whether every cycle group of every loaded group stands at position 0. */
bool allCyclesAtStart()
{
    for (auto* group : ZnSamplePool::getInstance().getGroups())
        for (auto& c : group->cycleGroups)
            if (c->position.load() != 0)
                return false;
    return true;
}
} // namespace

TEST_F (SamplePageTest, RadiosSetTheCycleModeAndFollowTheHostAtTheNextPoll)
{
    list().setParameter (Cycle_Mode_Switch, 0.0f);
    openSample();
    EXPECT_EQ (radios(), (std::array<bool, 3> { true, false, false }));

    click (*page().cycleRadios[1]);
    EXPECT_EQ (sent (Cycle_Mode_Switch), (std::vector<float> { 1.0f }));
    EXPECT_EQ (radios(), (std::array<bool, 3> { false, true, false }));
    click (*page().cycleRadios[1]);
    EXPECT_EQ (sent (Cycle_Mode_Switch), (std::vector<float> { 1.0f, 1.0f }));
    EXPECT_EQ (radios(), (std::array<bool, 3> { false, true, false })) << "a second click leaves it on";
    EXPECT_EQ (list().getParameter (Cycle_Mode_Switch), 1.0f);

    // The host sets random: shown at the controller's next poll.
    auto* host = dynamic_cast<juce::RangedAudioParameter*> (p->hostParameter (Cycle_Mode_Switch));
    ASSERT_NE (host, nullptr);
    host->setValueNotifyingHost (host->convertTo0to1 (2.0f));
    poll();
    EXPECT_EQ (radios(), (std::array<bool, 3> { false, false, true }));

    const bool plusWasOn = page().cyclePlusBox.getToggleState();
    click (page().cyclePlusBox);
    click (page().cyclePlusBox);
    EXPECT_EQ (sent (Cycle_Plus_Tog), (std::vector<float> { plusWasOn ? -1.0f : 1.0f, plusWasOn ? 1.0f : -1.0f }));
}

TEST_F (SamplePageTest, ResetPutsEveryCycleAtTheStartInBothInstances)
{
    // Separate cycles: each note moves its own cycle group, in the pool
    // that both instances share.
    list().setParameter (Cycle_Mode_Switch, 0.0f);
    auto second = processor_test::makeReady();
    second->parameterList.setParameter (Cycle_Mode_Switch, 0.0f);
    for (int i = 0; i < 2; ++i)
    {
        playAndGetCycle (*p);
        playAndGetCycle (*second);
    }
    ASSERT_FALSE (allCyclesAtStart()) << "the notes moved no cycle";

    openSample();
    click (page().resetButton);
    EXPECT_TRUE (allCyclesAtStart());
    EXPECT_EQ (playAndGetCycle (*second), 0);
    EXPECT_EQ (playAndGetCycle (*p), 1) << "the cycle group continues from the start";
    second.reset();
}

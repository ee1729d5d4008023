/*
 * Sets parameters through the list and checks what reaches the riff player, the instrument's clock
 * list and the stored values. Fixture and link tie list and player together in both directions: a
 * set goes from the list to the player, and a change the player sends comes back through the link
 * into the list. A sync change retimes and rewinds the player, while a play change also moves it
 * in or out of the clock list and saves or restores the user's legato. A start needs a live list
 * with no load under way.
 */
#include "DispatchFixture.h"
#include "riffbox/XRDRiffbox.h"
#include "tests/riffbox/RiffTestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
/** The riff player's neighbours: its own deliveries are recorded, its
    parameter changes go back into the list as the processor would send them. */
struct LoopbackRiffLink : RiffTestEngine
{
    // Records the call before passing it on, so the engine's log has it even if the list answers
    // with further calls. The list is null until the fixture's constructor sets it, and changes
    // sent before then are only recorded.
    void setParameterFromAudio (int id, float value) override
    {
        RiffTestEngine::setParameterFromAudio (id, value);
        if (list != nullptr)
            list->setParameter (id, value);
    }
    XRDParameterList* list = nullptr;
};

struct RiffFixture : DispatchFixture
{
    RiffFixture()
    {
        // List and player must know each other before the defaults go out, so that anything the
        // defaults make the player send already finds its way back.
        link.list = list.get();
        list->riffPlayer_ = &riff;
        riff.setEditedRiff (&list->editedRiff_);
        dispatchDefaults();
    }

    // The player is a member of this struct and dies before the base, which owns the instrument
    // and the list. Both pointers to it have to go first, or the base's teardown would be left
    // with dangling ones.
    ~RiffFixture()
    {
        instrument.removeClock (&riff);
        list->riffPlayer_ = nullptr;
    }

    bool listed() const
    {
        return std::find (instrument.clocks.begin(), instrument.clocks.end(), &riff) != instrument.clocks.end();
    }

    // Declared before the player, whose constructor takes the link and the strings; members are
    // built in this order and destroyed in reverse.
    LoopbackRiffLink link;
    int openStrings[4] { 28, 33, 38, 43 };
    XRDRiffbox riff { link, openStrings };
};

/** Sets up the list with the riff player live and the user's play settings. */
void startLive (RiffFixture& f, float playMode, float autoLegato)
{
    f.set (Play_Mode, playMode);
    f.set (Auto_Legato, autoLegato);
    f.makeLive();
}
} // namespace

TEST (RiffDispatch, PlayerSettingsTakeTheirConvertedValues)
{
    // The getter is a function because the fields differ in type and one is reached through a
    // method. The rows pin each conversion: proportion 0 to 9 becomes 10 to 100 in tens, dice
    // number 16 becomes 17, variation 10 becomes 50, swing 40.7 loses its fraction, and metronome
    // sounds are held within 0 to 4.
    struct Case { int id; float value; std::function<int (const XRDRiffbox&)> field; int expected; };
    const Case cases[] {
        { R_Vel_Prop, 0, [] (auto& r) { return r.velocityProportion.load(); }, 10 },
        { R_Vel_Prop, 9, [] (auto& r) { return r.velocityProportion.load(); }, 100 },
        { R_Dice_Numbers, 16, [] (auto& r) { return r.diceNumber.load(); }, 17 },
        { R_Dice_Numbers, 0, [] (auto& r) { return r.diceNumber.load(); }, 1 },
        { R_Dice_Vel_Var, 10, [] (auto& r) { return r.diceVelocityVariation.load(); }, 50 },
        { R_Swing, 40.7f, [] (auto& r) { return r.swing.load(); }, 40 },
        { R_Vel_Hum, 12, [] (auto& r) { return r.velocityHumanisation.load(); }, 12 },
        { R_Insert_Vel, 99, [] (auto& r) { return r.insertVelocity.load(); }, 99 },
        { R_Metronome_Vel, 64, [] (auto& r) { return r.metronomeVelocity.load(); }, 64 },
        { R_Metronome_Snd, 3, [] (auto& r) { return r.metronomeSound.load(); }, 3 },
        { R_Metronome_Snd, 9, [] (auto& r) { return r.metronomeSound.load(); }, 4 },   // beyond the sound table
        { R_Metronome_Snd, -2, [] (auto& r) { return r.metronomeSound.load(); }, 0 },
        { R_Dice_Style, 3, [] (auto& r) { return r.diceStyle.load(); }, 3 },
        { R_Metronome, 1, [] (auto& r) { return (int) r.metronomeOn.load(); }, 1 },
        { R_Metronome, -1, [] (auto& r) { return (int) r.metronomeOn.load(); }, 0 },
        { R_Dice_Record, 0, [] (auto& r) { return (int) r.diceRecord.load(); }, 0 },
        { R_Dice_Key, 5, [] (auto& r) { return r.getDiceKey(); }, 5 },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each row keeps one setting from influencing the next.
        RiffFixture f;
        f.set (c.id, c.value);
        EXPECT_EQ (c.field (f.riff), c.expected) << c.id << " " << c.value;
    }
}

TEST (RiffDispatch, DiceKeyRotatesTheScale)
{
    RiffFixture f;
    f.set (R_Dice_Key, 0);
    const auto flags = f.riff.getDiceScaleFlags();
    f.set (R_Dice_Key, 2);
    const auto rotated = f.riff.getDiceScaleFlags();
    // A rotation to the left within 12 bits: bits 10 and 11 wrap round to 0 and 1, and the mask
    // drops what was shifted past bit 11. Flags 0xC01, for example, give 0x3004 | 0x3 = 0x3007,
    // masked to 0x007.
    EXPECT_EQ (rotated, (uint16_t) (((flags << 2) | (flags >> 10)) & 0xfff));
    // The same key again must start from the unrotated scale; rotating the current flags would
    // turn them by four in all.
    f.set (R_Dice_Key, 2);
    EXPECT_EQ (f.riff.getDiceScaleFlags(), rotated);
}

TEST (RiffDispatch, SyncRetimesTheRiffPlayerOnEverySet)
{
    // The multiplier is ticks / 480, so 80 ticks give 1/6. Without sync the step length is host
    // tempo / riff tempo: 90 / 120 = 0.75, and a riff tempo of 0 counts as 1, giving 90 / 1 = 90.
    struct Case { int signature, quantize; bool sync; double hostTempo; int riffTempo; int ticks; double multiplier, stepLength; };
    const Case cases[] {
        { 2, 2, true, 120.0, 120, 120, 0.25, 1.0 },         // "4/4", "1/16"
        { 4, 2, true, 120.0, 120, 80, 1.0 / 6.0, 1.0 },     // "4/4Tri"
        { 2, 0, true, 120.0, 120, 30, 30.0 / 480.0, 1.0 },
        { 2, 6, true, 120.0, 120, 1920, 4.0, 1.0 },
        { 2, 2, false, 90.0, 120, 120, 0.25, 0.75 },        // a step lasts as long as at the riff's tempo
        { 2, 2, false, 90.0, 0, 120, 0.25, 90.0 },          // tempo 0 is taken as the lowest tempo
    };
    for (const auto& c : cases)
    {
        RiffFixture f;
        f.list->hostBpm_ = c.hostTempo;
        f.list->editedRiff_.timeSignature = c.signature;
        f.list->editedRiff_.quantize = c.quantize;
        f.list->editedRiff_.tempo = c.riffTempo;
        // Values a rewind must replace, so that a player left untouched fails the checks below.
        // The step count goes back to 1, not 0.
        f.riff.tickPosition = 7.0;
        f.riff.start = 3.0;
        f.riff.stepCount = 9.0;
        f.set (R_Sync_Toggle, c.sync ? 1.0f : 0.0f);
        EXPECT_EQ (f.riff.getTicksPerStep(), c.ticks) << c.signature << " q" << c.quantize;
        EXPECT_DOUBLE_EQ (f.riff.multiplier, c.multiplier);
        EXPECT_DOUBLE_EQ (f.riff.interval, c.stepLength);
        EXPECT_EQ (f.riff.tickPosition, 0.0);
        EXPECT_EQ (f.riff.start, 0.0);
        EXPECT_EQ (f.riff.stepCount, 1.0);
        EXPECT_EQ (f.get (R_Sync_Toggle) > 0.5f, c.sync);

        // The same value again still rewinds.
        f.riff.tickPosition = 5.0;
        f.set (R_Sync_Toggle, c.sync ? 1.0f : 0.0f);
        EXPECT_EQ (f.riff.tickPosition, 0.0);
    }
}

TEST (RiffDispatch, PlayWaitsForThePrepareAndTheEndOfALoad)
{
    // State 0 is a list that was never made live, state 1 a live one in the middle of a load; both
    // must refuse the start.
    for (int state : { 0, 1 })
    {
        RiffFixture f;
        if (state == 1)
        {
            f.makeLive();
            f.list->loading_ = true;
        }
        f.set (R_Play_Toggle, 1.0f);
        EXPECT_LE (f.get (R_Play_Toggle), 0.0f) << state;
        EXPECT_FALSE (f.riff.isOn);
        EXPECT_FALSE (f.listed());
        EXPECT_EQ (f.targets.count (9), 1);   // raised on every set, refused or not
    }
}

TEST (RiffDispatch, PlayStartsInTheClockListAndStopsTabPlay)
{
    RiffFixture f;
    startLive (f, 2.0f, 1.0f);
    // Tab play is switched on first so that the riff's start has something to stop.
    f.set (T_Play_Toggle, 1.0f);
    f.list->hostPosition_ = 8.0;
    f.list->hostBpm_ = 60.0;
    f.list->editedRiff_.tempo = 120;
    f.set (R_Sync_Toggle, 0.0f);
    f.set (R_Play_Toggle, 1.0f);

    EXPECT_EQ (f.get (R_Play_Toggle), 1.0f);
    EXPECT_LE (f.get (T_Play_Toggle), 0.0f);
    EXPECT_TRUE (f.riff.isOn);
    EXPECT_TRUE (f.listed());
    EXPECT_EQ (f.riff.increment, &f.list->qnIncrement_);
    // Host 60 over riff 120, as sync is off.
    EXPECT_DOUBLE_EQ (f.riff.interval, 0.5);
    EXPECT_DOUBLE_EQ (f.riff.multiplier, 0.25);
    EXPECT_EQ (f.riff.start, 8.0);
    EXPECT_TRUE (f.riff.followHost);
    EXPECT_FALSE (f.riff.autoDelete);
    EXPECT_EQ (f.get (Auto_Legato), 0.0f);   // the riff supplies its own legato
    EXPECT_EQ (f.list->rememberedPlayMode_.load(), 2.0f);
    EXPECT_EQ (f.list->rememberedAutoLegato_.load(), 1.0f);
}

TEST (RiffDispatch, PlayOffRestoresOnlyWhatAStartSaved)
{
    // The value is what gets sent; the other members are what must hold right after it.
    struct Step { float value; float playMode, autoLegato; bool playing; };
    struct Sequence { const char* name; std::vector<Step> steps; };
    const Sequence sequences[] {
        { "off before any start leaves the user's settings", { { 0, 2, 1, false } } },
        { "start then stop", { { 1, 2, 0, true }, { 0, 2, 1, false } } },
        { "a restart keeps the first start's settings", { { 1, 2, 0, true }, { 1, 2, 0, true }, { 0, 2, 1, false } } },
        { "a second stop changes nothing", { { 1, 2, 0, true }, { 0, 2, 1, false }, { 0, 2, 1, false } } },
    };
    for (const auto& sequence : sequences)
    {
        RiffFixture f;
        startLive (f, 2.0f, 1.0f);
        // The steps share one fixture, since each depends on what the earlier ones saved. In the
        // restart sequence, saving again at the second start would remember the riff's own legato
        // 0, and the stop would restore that instead of the user's 1.
        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const auto& step = sequence.steps[i];
            f.set (R_Play_Toggle, step.value);
            EXPECT_EQ (f.get (Play_Mode), step.playMode) << sequence.name << ", step " << i;
            EXPECT_EQ (f.get (Auto_Legato), step.autoLegato) << sequence.name << ", step " << i;
            EXPECT_EQ (f.riff.isOn, step.playing) << sequence.name << ", step " << i;
            EXPECT_EQ (f.listed(), step.playing) << sequence.name << ", step " << i;
            EXPECT_EQ (f.get (R_Play_Toggle) > 0.5f, step.playing) << sequence.name << ", step " << i;
        }
    }
}

TEST (RiffDispatch, RestartStopsTheRiffFirst)
{
    RiffFixture f;
    startLive (f, 0.0f, 1.0f);
    f.set (R_Play_Toggle, 1.0f);
    const size_t before = f.link.calls.size();
    f.set (R_Play_Toggle, 1.0f);
    EXPECT_GT (f.link.calls.size(), before);   // the stop's release and key switch
    EXPECT_TRUE (f.riff.isOn);
    // Counted rather than searched, because listed() is also true for a player entered twice.
    EXPECT_EQ (std::count (f.instrument.clocks.begin(), f.instrument.clocks.end(), &f.riff), 1);
}

TEST (RiffDispatch, TabSettingsAreStored)
{
    RiffFixture f;
    // These values come back unconverted, so exact comparison of floats holds.
    for (auto [id, value] : { std::pair { T_Vel_Prop, 55.0f }, std::pair { T_Swing, 12.0f }, std::pair { T_Duration, 80.0f },
                              std::pair { T_Track_Index, 2.0f } })
    {
        f.set (id, value);
        EXPECT_EQ (f.get (id), value) << id;
    }
}

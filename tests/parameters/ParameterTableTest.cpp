// The parameter table: its invariants, and spot checks of rows as the built
// list holds them (Log rows defined as 20..20000 / 1000, then their defaults).
#include "ParameterListFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A row's position in the table is its parameter id, and the helpers and tests below rely on that.
const auto& rows() { return LocalParameterTable::rows(); }

// Collects the ids in ascending order, so the result can be compared directly with a list from
// ranges.
std::vector<int> idsWhere (const std::function<bool (const LocalParameterTable::Row&)>& predicate)
{
    std::vector<int> ids;
    for (int id = 0; id < (int) rows().size(); ++id)
        if (predicate (rows()[(size_t) id]))
            ids.push_back (id);
    return ids;
}

// Both ends of a span are included, so { 26, 26 } stands for one id. The spans must be given in
// ascending order without overlap, because the comparison with idsWhere is made element by
// element.
std::vector<int> ranges (std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<int> ids;
    for (auto [first, last] : spans)
        for (int id = first; id <= last; ++id)
            ids.push_back (id);
    return ids;
}
} // namespace

// The ids run from 0 to 353, which makes 354 rows, and the four kinds add up to the same: 115 + 24
// + 101 + 114. The enum values are checked at the start, at the end and in between, because a row
// added or removed in one place only would shift the ids after it.
TEST (ParameterTable, HasOneRowPerIdWithKindCounts)
{
    ASSERT_EQ (rows().size(), 354u);
    EXPECT_EQ (XRDParametersEnum::M_Mic_1_Vol, 0);
    EXPECT_EQ (XRDParametersEnum::FX_EQ_Freq1, 69);
    EXPECT_EQ (XRDParametersEnum::Num_Host_Params, 331);
    EXPECT_EQ (XRDParametersEnum::S_Mod_Sustain, 353);

    std::map<int, int> kinds;
    for (const auto& row : rows())
        ++kinds[row.kind];
    EXPECT_EQ (kinds[ZnParam::kindFloat], 115);
    EXPECT_EQ (kinds[ZnParam::kindFloatLog], 24);
    EXPECT_EQ (kinds[ZnParam::kindInt], 101);
    EXPECT_EQ (kinds[ZnParam::kindBool], 114);
}

// insert reports false for a name that is already in the set. Names must differ by more than case
// because findParameterId is called with lower-case names, and two rows that differ only in case
// could not be told apart.
TEST (ParameterTable, NamesAreUniqueWithoutRegardToCase)
{
    std::set<juce::String> names;
    for (const auto& row : rows())
        EXPECT_TRUE (names.insert (juce::String (row.name).toLowerCase()).second) << row.name;
}

// Checks rules that hold for whole kinds rather than single rows, so a new row is covered without
// changing this test.
TEST (ParameterTable, RangesAndDefaultsAreConsistent)
{
    for (int id = 0; id < 354; ++id)
    {
        const auto& row = rows()[(size_t) id];
        SCOPED_TRACE (row.name);
        EXPECT_LE (row.min, row.max);
        // Switches are left out of the default check: S-Bend Mode, for example, has -1 as both
        // minimum and maximum, but a default of 0. In return, only a switch may have an off value
        // other than 0.
        if (row.kind != ZnParam::kindBool)
        {
            EXPECT_LE (row.min, row.defaultValue);
            EXPECT_LE (row.defaultValue, row.max);
            EXPECT_EQ (row.offValue, 0);
        }
        else
        {
            EXPECT_TRUE (row.offValue == 0 || row.offValue == -1);
        }
        if (row.kind == ZnParam::kindInt)
        {
            // The columns are floats for all kinds, so a fraction in an integer row would compile
            // and then be lost when the value is cut to a whole number.
            EXPECT_EQ (row.min, std::trunc (row.min));
            EXPECT_EQ (row.max, std::trunc (row.max));
            EXPECT_EQ (row.defaultValue, std::trunc (row.defaultValue));
        }
        if (row.kind == ZnParam::kindFloatLog)
        {
            // The frequency mapping is built on this span, in which the maximum is 1000 times the
            // minimum. Another range would change what a normalised value means.
            EXPECT_EQ (row.min, 20.0f);
            EXPECT_EQ (row.max, 20000.0f);
        }
    }
}

// Pins three columns as complete lists of ids, so a flag changed by mistake in one row fails here.
// Whoever changes a column on purpose must update the matching spans.
TEST (ParameterTable, HostVisibleResettableAndOffColumns)
{
    const auto visible = idsWhere ([] (auto& r) { return r.hostVisible; });
    EXPECT_EQ (visible, ranges ({ { 0, 24 }, { 26, 26 }, { 28, 28 }, { 34, 38 }, { 40, 49 }, { 51, 52 }, { 56, 56 },
                                  { 59, 60 }, { 69, 92 }, { 117, 117 }, { 121, 122 }, { 141, 158 }, { 193, 193 },
                                  { 202, 225 }, { 250, 250 }, { 259, 282 }, { 308, 324 }, { 326, 330 } }));
    // The same number as the host is given in PublishesTheHostVisibleParametersInIdOrder; the two
    // tests must change together.
    EXPECT_EQ (visible.size(), 164u);

    // Counts the kinds among the visible rows alone: 91 + 24 + 29 + 20 = 164. All 24 logarithmic
    // rows of the table are visible, whereas only 20 of its 114 switches are.
    std::map<int, int> visibleKinds;
    for (int id : visible)
        ++visibleKinds[rows()[(size_t) id].kind];
    EXPECT_EQ (visibleKinds[ZnParam::kindFloat], 91);
    EXPECT_EQ (visibleKinds[ZnParam::kindFloatLog], 24);
    EXPECT_EQ (visibleKinds[ZnParam::kindInt], 29);
    EXPECT_EQ (visibleKinds[ZnParam::kindBool], 20);

    // Id 338 lies between the two spans and can be reset, which is why 332 to 339 is not one span.
    EXPECT_EQ (idsWhere ([] (auto& r) { return ! r.resettable; }), ranges ({ { 332, 337 }, { 339, 339 } }));

    // These 34 switches use 0 for off, and the remaining 80 of the 114 use -1. The difference
    // shows in the dispatch, where a switch with -1 receives that value when the host turns it
    // off.
    EXPECT_EQ (idsWhere ([] (auto& r) { return r.kind == ZnParam::kindBool && r.offValue == 0; }),
               ranges ({ { 8, 8 }, { 10, 10 }, { 16, 16 }, { 21, 22 }, { 28, 28 }, { 39, 41 }, { 50, 50 },
                         { 53, 55 }, { 193, 193 }, { 250, 250 }, { 307, 307 }, { 312, 313 }, { 317, 317 },
                         { 321, 321 }, { 323, 324 }, { 332, 338 }, { 344, 348 } }));
}

// Looks up numbered parameters by name in the built list, so a misspelt name or a member with a
// different range is found even if its row is valid by itself.
TEST (ParameterTable, FamilyMembersShareTheirKindAndRange)
{
    struct Family { const char* stem; int first; int count; int kind; float min; float max; };
    // Some families change their spelling along the way, such as Highcut-Freq for 1 and 2 but
    // HighcutFreq for 3 and 4. The names are entered as the table has them, with a first number
    // and a count for each spelling.
    const Family families[] {
        { "FX-Delay-Time", 1, 6, ZnParam::kindInt, 1, 8 },
        { "FX-Delay-Activated", 1, 6, ZnParam::kindBool, -1, 1 },
        { "FX-Delay-Highcut-Freq", 1, 2, ZnParam::kindFloat, 1200, 20000 },
        { "FX-Delay-HighcutFreq", 3, 4, ZnParam::kindFloat, 1200, 20000 },
        { "FX-Delay-LowcutEnabled", 3, 4, ZnParam::kindBool, -1, 1 },
        { "FX-EQ-Freq", 1, 8, ZnParam::kindFloatLog, 20, 20000 },
        { "FX-Channel-EQ-1-FilterType", 1, 8, ZnParam::kindInt, 0, 4 },
        { "FX-ChannelEQ-2-Freq", 1, 8, ZnParam::kindFloatLog, 20, 20000 },
        { "FX-ChannelEQ-2-Order", 1, 8, ZnParam::kindInt, 1, 6 },
    };
    ParameterListFixture f;
    for (const auto& family : families)
    {
        for (int i = family.first; i < family.first + family.count; ++i)
        {
            const auto name = juce::String (family.stem) + juce::String (i);
            const int id = f.list->findParameterId (name.toLowerCase());
            // Stops at a name that is not found, since the id is used to fetch the parameter right
            // after.
            ASSERT_GE (id, 0) << name;
            const auto* p = f.list->getParam (id);
            EXPECT_EQ (p->kind_, family.kind) << name;
            EXPECT_EQ (p->min_, family.min) << name;
            EXPECT_EQ (p->max_, family.max) << name;
        }
    }
}

// Rows copied from the parameter table, checked against the built list.
TEST (ParameterTable, SpotChecksOfBuiltParameters)
{
    struct Row { int id; const char* name; int kind; float min; float max; float def; bool host; bool reset; const char* tooltip; };
    constexpr int F = ZnParam::kindFloat, L = ZnParam::kindFloatLog, I = ZnParam::kindInt, B = ZnParam::kindBool;
    // The sample leans toward rows that break a pattern: switches with equal bounds, a default of
    // -1 for Num Host Params, names with and without a hyphen before Enabled, and tooltips with
    // line breaks. M-Width has its default in percent, 20, although its stored value is a
    // fraction.
    const Row expected[] {
        { 0, "M-Mic 1 Vol", F, 0, 2, 0.9f, true, true, "Body Mic Volume" },
        { 5, "M-Width", F, 1, 100, 20, true, true, "Width" },
        { 6, "M-Sound Mode", I, 0, 3, 0, true, true, "Sound Mode Switch" },
        { 25, "R-Vel Prop", I, 0, 9, 9, false, true, "Riff Velocity Proportion\n*Controls the percentage of original velocity with which to play." },
        { 26, "R-Insert Vel", I, 1, 127, 70, true, true, "Default Insert Note Velocity" },
        { 27, "R-Duration", I, 0, 9, 9, false, true, " Riff Note Duration Proportion" },
        { 31, "R-Theme", I, 0, 1, 1, false, true, "Theme" },
        { 46, "FX-Bypassed", B, -1, 1, 1, true, true, "Click To Bypass" },
        { 51, "FX-Comp-Thres", F, -59.9f, 0, -21, true, true, "Threshold" },
        { 61, "FX-EQ-FilterType1", I, 0, 4, 0, false, true, "Filter Type" },
        { 69, "FX-EQ-Freq1", L, 20, 20000, 30, true, true, "Cutoff Frequency" },
        { 70, "FX-EQ-Freq2", L, 20, 20000, 75, true, true, "Cutoff Frequency" },
        { 71, "FX-EQ-Freq3", L, 20, 20000, 1000, true, true, "Cutoff Frequency" },
        { 72, "FX-EQ-Freq4", L, 20, 20000, 2800, true, true, "Cutoff Frequency" },
        { 73, "FX-EQ-Freq5", L, 20, 20000, 8000, true, true, "Cutoff Frequency" },
        { 80, "FX-EQ-Q4", F, 0.1f, 40, 4, true, true, "Q" },
        { 88, "FX-EQ-Gain4", F, -18, 18, -9, true, true, "Gain" },
        { 106, "FX-EQ-Activated6", B, -1, 1, -1, false, true, "EQ Activation Flag" },
        { 116, "FX-EQ-Enabled8", B, -1, 1, -1, false, true, "EQ Enabled Flag" },
        { 117, "FX-Delay-Toggle", B, -1, 1, 0, true, true, "ON/OFF" },
        { 131, "FX-Delay-Enabled3", B, -1, 1, 0, false, true, "Delay Switch" },
        { 147, "FX-Delay-Pan1", F, -100, 100, -100, true, true, "PAN" },
        { 148, "FX-Delay-Pan2", F, -100, 100, 100, true, true, "PAN" },
        { 160, "FX-Delay-Highcut-Enabled2", B, -1, 1, 1, false, true, "Highcut Enable/Disable" },
        { 161, "FX-Delay-HighcutEnabled3", B, -1, 1, -1, false, true, "Highcut Enable/Disable" },
        { 172, "FX-Delay-Highcut-Freq2", F, 1200, 20000, 10000, false, true, "Highcut Frequency" },
        { 173, "FX-Delay-HighcutFreq3", F, 1200, 20000, 3000, false, true, "Highcut Frequency" },
        { 186, "FX-Reverb-IRType", I, 0, 3, 0, false, true, "IR Type" },
        { 193, "FX-ChannelEQ-1-Toggle", B, -1, 1, -1, true, true, "ON/OFF" },
        { 194, "FX-Channel-EQ-1-FilterType1", I, 0, 4, 2, false, true, "Filter Type" },
        { 252, "FX-Channel-EQ-2-FilterType2", I, 0, 4, 4, false, true, "Filter Type" },
        { 260, "FX-ChannelEQ-2-Freq2", L, 20, 20000, 1500, true, true, "Cutoff Frequency" },
        { 292, "FX-ChannelEQ-2-Activated2", B, -1, 1, 1, false, true, "EQ Activation Flag" },
        { 307, "S-Bend Mode", B, -1, -1, 0, false, true, "Bend Mode Toggle\n*When toggled on, use advanced bend method." },
        { 308, "Str 4 Tuner", I, -2, 0, 0, true, true, "String 4 Tuner" },
        { 311, "Str 1 Tuner", I, -2, 0, 0, true, true, "String 1 Tuner" },
        { 315, "Auto Legato", I, 0, 2, 1, true, true, "Auto Legato Mode Switch(Note D#6 Vel 64-127:LS; Vel 1-63:HP)\n*When two notes on same string overlap and Keyboard/Solo Mode is off, a legato will be automatically made, LS for Legato Slide and HP for Hammer-On & Pull-Off." },
        { 327, "M-Attack Time", I, 1, 9000, 1, true, true, "Global Sample Attack Time\n" },
        { 329, "M-Sustain DB", F, -99, 0, 0, true, true, "Global Sample Sustan DB\n" },
        { 331, "Num Host Params", I, -1, -1, -1, false, true, "" },
        { 332, "M-Mic Solo", B, -1, -1, 0, false, false, "Mic Solo" },
        { 338, "T-Playback Toggle", B, -1, -1, 0, false, true, "Host Playback Toggle\n*When toggled on, tab can respond to host playback." },
        { 339, "T-Track Index", I, 0, 15, 0, false, false, "Select Track" },
        { 345, "Open String 4", B, -1, -1, 1, false, true, "Open String First - String 4\n*Determines if the string will be examined when Open String First is toggled on." },
        { 348, "Open String 1", B, -1, -1, 1, false, true, "Open String First - String 1\n*Determines if the string will be examined when Open String First is toggled on." },
        { 353, "S-Mod Sustain", F, 0, 100, 0, false, true, "Mod Wheel Sustain" },
    };

    ParameterListFixture f;
    for (const auto& e : expected)
    {
        const auto* p = f.list->getParam (e.id);
        ASSERT_NE (p, nullptr);
        // Adds the parameter's name to the failure messages of the checks below, which would
        // otherwise show only the differing values.
        SCOPED_TRACE (e.name);
        EXPECT_EQ (p->id_, e.id);
        EXPECT_EQ (p->name_, juce::String (e.name));
        EXPECT_EQ (p->kind_, e.kind);
        EXPECT_FLOAT_EQ (p->min_, e.min);
        EXPECT_FLOAT_EQ (p->max_, e.max);
        EXPECT_FLOAT_EQ (p->default_, e.def);
        EXPECT_EQ (p->hostVisible_, e.host);
        EXPECT_EQ (p->resettable_, e.reset);
        EXPECT_EQ (p->tooltip_, juce::String (e.tooltip));
    }
}

// Compares the built list with the table itself, so it also covers rows that the samples above
// leave out. The samples are still needed, because a wrong entry in the table would agree with
// itself here.
TEST (ParameterTable, BuiltListMatchesEveryRow)
{
    ParameterListFixture f;
    for (int id = 0; id < 354; ++id)
    {
        const auto& row = rows()[(size_t) id];
        const auto* p = f.list->getParam (id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->id_, id);
        EXPECT_EQ (p->name_, juce::String (row.name));
        EXPECT_EQ (p->kind_, row.kind);
        // For logarithmic rows this proves that the row's own default replaced the 1000 they are
        // defined with: FX-EQ-Freq1 must hold 30.
        EXPECT_EQ (p->default_, row.defaultValue) << row.name;
        EXPECT_EQ (p->hostVisible_, row.hostVisible);
        EXPECT_EQ (p->resettable_, row.resettable);
        // The owner, the callback and the controls do not come from the row but are set while the
        // list is built. The callback is what carries a host value into the dispatch, so a
        // parameter without one would not react to the host.
        EXPECT_EQ (p->owner_, f.list.get());
        EXPECT_TRUE (p->valueCallback_ != nullptr);
        EXPECT_NE (p->controls_, nullptr);
    }
}

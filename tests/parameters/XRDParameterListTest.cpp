// Construction of the product's parameter list: settings read at start,
// per-instance state, controller map, name lookup and preset libraries.
#include "ParameterListFixture.h"

#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnModControl.h"
#include "foundation/LocalAppInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Gathers the four atomically unrelated entries into one array, so a single comparison checks the
// whole set. Entry 0 belongs to key digit 4 and entry 3 to digit 1.
std::array<int, 4> channels (const XRDParameterList& list)
{
    return { list.midiOutChannels[0], list.midiOutChannels[1],
             list.midiOutChannels[2], list.midiOutChannels[3] };
}
} // namespace

TEST (ParameterListSettings, NoSettingsFileGivesDefaults)
{
    ParameterListFixture f ({}, true);
    const auto& list = *f.list;
    EXPECT_TRUE (list.dialogsOnTop_);
    EXPECT_FALSE (list.animationDisabled_);
    EXPECT_FALSE (list.tooltipsDisabled_);
    EXPECT_EQ (list.keyboardSkin_, 2);
    EXPECT_EQ (list.riffNoteDisplayType_, 1);
    EXPECT_TRUE (list.exportHumanise_);
    EXPECT_TRUE (list.exportStringForce_);
    EXPECT_TRUE (list.autoScroll_);
    EXPECT_TRUE (list.dividerLine_);
    // The stored channels count from 0 while the setting's text counts from 1, so entry 0, for
    // digit 4, defaults to channel 4 and entry 3, for digit 1, to channel 1.
    EXPECT_EQ (channels (list), (std::array<int, 4> { 3, 2, 1, 0 }));
    EXPECT_EQ (list.midiExportMode_.load(), 1);
    EXPECT_FALSE (list.exportByChannel_);
    EXPECT_FALSE (list.midiGuitarMode);
    EXPECT_FALSE (list.midiOut_);
}

// Each row gives one setting and a check of the field it feeds. A text that isn't recognised as a
// whole leaves the default from the test above: "Dark" is only part of "DARK KEYS" and keeps skin
// 2, and "false " with its trailing blank leaves the string force export on.
TEST (ParameterListSettings, TextsAreComparedWholeWithoutRegardToCase)
{
    struct Case { const char* key; const char* text; std::function<bool (const XRDParameterList&)> holds; };
    // For the switches only the words true and false count, so "0" doesn't turn the dialogs off
    // and "1" doesn't turn MIDI out on. The animation and tooltip keys say enabled while the
    // fields say disabled, so "false" there sets the field to true.
    const Case cases[] {
        { "KBSkin", "DARK KEYS", [] (auto& l) { return l.keyboardSkin_ == 3; } },
        { "KBSkin", "control keys", [] (auto& l) { return l.keyboardSkin_ == 1; } },
        { "KBSkin", "Dark", [] (auto& l) { return l.keyboardSkin_ == 2; } },
        { "riffNoteDisp", "velocity", [] (auto& l) { return l.riffNoteDisplayType_ == 3; } },
        { "riffNoteDisp", "Pitch & Fret", [] (auto& l) { return l.riffNoteDisplayType_ == 2; } },
        { "riffNoteDisp", "Colour", [] (auto& l) { return l.riffNoteDisplayType_ == 1; } },
        { "midiExportMode", "Channel", [] (auto& l) { return l.midiExportMode_ == 0 && l.exportByChannel_; } },
        { "midiExportMode", "strman", [] (auto& l) { return l.midiExportMode_ == 1 && ! l.exportByChannel_; } },
        { "DlgAlwaysOnTop", "FALSE", [] (auto& l) { return ! l.dialogsOnTop_; } },
        { "DlgAlwaysOnTop", "0", [] (auto& l) { return l.dialogsOnTop_; } },
        { "AnimationEnabled", "False", [] (auto& l) { return l.animationDisabled_; } },
        { "AnimationEnabled", "no", [] (auto& l) { return ! l.animationDisabled_; } },
        { "TooltipEnabled", "false", [] (auto& l) { return l.tooltipsDisabled_; } },
        { "riffAutoScroll", "false", [] (auto& l) { return ! l.autoScroll_ && l.dividerLine_; } },
        { "riffDoesExportHum", "FALSE", [] (auto& l) { return ! l.exportHumanise_; } },
        { "riffDoesExportStrF", "false ", [] (auto& l) { return l.exportStringForce_; } },
        { "midiOut", "TRUE", [] (auto& l) { return l.midiOut_.load(); } },
        { "midiOut", "1", [] (auto& l) { return ! l.midiOut_.load(); } },
        { "midiGuitarMode", "True", [] (auto& l) { return l.midiGuitarMode.load(); } },
    };
    // The settings are read while the list is constructed, so each row needs a list of its own.
    for (const auto& c : cases)
    {
        ParameterListFixture f (ParameterListFixture::Settings { { c.key, c.text } });
        EXPECT_TRUE (c.holds (*f.list)) << c.key << " = \"" << c.text << "\"";
    }
}

TEST (ParameterListSettings, GuitarChannelTexts)
{
    // Key digit 2 is entry 2, default channel 1.
    struct Case { const char* text; int channel; };
    // A leading number from 1 to 16 is taken and stored one lower, even with a blank or plus sign
    // before it or letters after it: " 5" gives 4 and "7ab" gives 6. Anything else keeps the
    // default 1, including "notfound 4", where the digit comes too late, and the long number,
    // which must not wrap into the valid range.
    const Case cases[] {
        { "16", 15 }, { "1", 0 }, { "17", 1 }, { "0", 1 }, { "-3", 1 }, { "x", 1 }, { "", 1 },
        { " 5", 4 }, { "7ab", 6 }, { "+9", 8 }, { "KeyNotFound", 1 }, { "notfound 4", 1 },
        { "99999999999999999999", 1 },
    };
    for (const auto& c : cases)
    {
        ParameterListFixture f (ParameterListFixture::Settings { { "midiGuitarChannel2", c.text } });
        // Comparing all four entries also shows that the key for digit 2 leaves the other three at
        // their defaults.
        EXPECT_EQ (channels (*f.list), (std::array<int, 4> { 3, 2, c.channel, 0 })) << "\"" << c.text << "\"";
    }

    // Four different channels make a swapped index visible: digit 4 with "10" must land in entry 0
    // as 9, and digit 1 with "16" in entry 3 as 15.
    ParameterListFixture all (ParameterListFixture::Settings { { "midiGuitarChannel4", "10" }, { "midiGuitarChannel3", "12" },
                                { "midiGuitarChannel2", "2" }, { "midiGuitarChannel1", "16" } });
    EXPECT_EQ (channels (*all.list), (std::array<int, 4> { 9, 11, 1, 15 }));
}

TEST (ParameterListConstruction, InstanceStateAfterConstruction)
{
    ParameterListFixture f;
    const auto& list = *f.list;
    // The expected paths below are composed from this object's folders, so the test holds wherever
    // the data folders lie.
    auto& info = LocalAppInfo::getInstance();

    EXPECT_EQ (list.preparedState_.load(), 0);
    EXPECT_FALSE (list.loading_);
    EXPECT_EQ (list.hostBpm_.load(), 120.0);
    EXPECT_EQ (list.timeSigDenominator_.load(), 4);
    // 120 beats per minute are 2 beats per second, spread here over 44100 samples.
    EXPECT_DOUBLE_EQ (list.qnIncrement_, 2.0 / 44100.0);
    EXPECT_EQ (list.learnTarget_.load(), -1);

    EXPECT_EQ (list.rememberedPlayMode_.load(), 0.0f);
    EXPECT_EQ (list.rememberedAutoLegato_.load(), 0.0f);
    EXPECT_EQ (list.capoLogic_.load(), 1);
    EXPECT_EQ (list.currentPage_, "main");
    EXPECT_TRUE (list.tuningPath().isEmpty());
    EXPECT_EQ (list.tabPath(), info.getTabPath() + "/Acoustic Bass Tab.gpx");

    const auto& riff = list.editedRiff_;
    EXPECT_EQ (riff.path, info.getRiffPath() + "/Sun2");
    EXPECT_EQ (list.riffFolder(), riff.path);
    EXPECT_EQ (riff.name, "Groove n12 100");
    EXPECT_EQ (riff.author, "Olvar Sound");
    EXPECT_TRUE (riff.saved);
    EXPECT_EQ (riff.measures, 1);
    EXPECT_EQ (riff.timeSignature, 2);
    EXPECT_EQ (riff.quantize, 2);
    EXPECT_EQ (riff.tempo, 120);

    EXPECT_EQ (f.instrument.getLayerThresholds(), (std::array<int32_t, 3> { 95, 63, 31 }));
}

TEST (ParameterListConstruction, ControllerMapDefaults)
{
    ParameterListFixture f;
    // Maps a controller slot to the parameter id it drives.
    const std::map<int, int> bound { { 3, 19 }, { 5, 20 }, { 6, 14 }, { 11, 3 }, { 14, 4 }, { 68, 313 } };
    // Every slot is visited, so a stray binding fails as well as a missing one. An unbound slot
    // must hold -1, because 0 is itself a valid parameter id.
    for (int slot = 0; slot < ZnParameterList::numControllerSlots; ++slot)
    {
        const auto found = bound.find (slot);
        EXPECT_EQ (f.list->controllerMap_[(size_t) slot].load(), found != bound.end() ? found->second : -1) << slot;
    }
}

// Only the stored names are lower-cased. The lookup uses its argument as given, so a caller has to
// lower the case first, and a mixed-case name returns -1 as an unknown one does.
TEST (ParameterListConstruction, NameLookupIsByLowerCasedName)
{
    ParameterListFixture f;
    EXPECT_EQ (f.list->findParameterId ("fx-eq-freq1"), 69);
    EXPECT_EQ (f.list->findParameterId (juce::String ("FX-EQ-FREQ1").toLowerCase()), 69);
    EXPECT_EQ (f.list->findParameterId ("m-mic 1 vol"), 0);
    EXPECT_EQ (f.list->findParameterId ("m-pan"), 4);
    EXPECT_EQ (f.list->findParameterId ("M-Mic 1 Vol"), -1);
    EXPECT_EQ (f.list->findParameterId ("fx-delay-highcutenabled3"), 161);
    EXPECT_EQ (f.list->findParameterId ("fx-delay-highcut-enabled3"), -1);
    // One entry for each of the 354 ids, which also shows that no two names become equal once
    // lower-cased.
    EXPECT_EQ (f.list->nameToId_.size(), 354u);
}

namespace
{
/** This product's folders with another number of supported databases. */
struct DatabasesInfo : LocalAppInfo
{
    // The base gets the usual test root, so only the database count and names differ. In the last
    // initialiser the inner `count` is the parameter, not the member.
    DatabasesInfo (int count) : LocalAppInfo (TestDataRoot::processRoot().getFullPathName()), count (count) {}
    int getNumSupportedDB() const override { return count; }
    std::string getSupportedDBName (int i) const override { return "DB" + std::to_string (i); }
    int count;
};
} // namespace

TEST (ParameterListConstruction, OneTuningLibraryPerSupportedDatabase)
{
    for (int count : { 0, 3 })
    {
        // Declared before the fixture that receives it, so it is destroyed after it.
        DatabasesInfo info (count);
        ParameterListFixture f ({}, false, info);
        // Stops the test on a wrong size, since the loop below indexes up to `count`. With a count
        // of 0 the list must be empty and the loop does nothing.
        ASSERT_EQ ((int) f.list->tuningPresets_.size(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (f.list->tuningPresets_[(size_t) i]->wildcard, "*.DB" + juce::String (i));
    }
}

TEST (ParameterListConstruction, PresetLibrariesAndModulationTable)
{
    ParameterListFixture f;
    const auto& list = *f.list;
    auto& info = LocalAppInfo::getInstance();

    EXPECT_EQ (list.globalPresets_->kind, Global);
    EXPECT_EQ (list.globalPresets_->folderWord, "Presets");
    EXPECT_EQ (list.globalPresets_->wildcard, "*.qelstate");

    ASSERT_EQ ((int) list.tuningPresets_.size(), info.getNumSupportedDB());
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
    {
        EXPECT_EQ (list.tuningPresets_[(size_t) i]->kind, Tune);
        EXPECT_EQ (list.tuningPresets_[(size_t) i]->wildcard, "*." + juce::String (info.getSupportedDBName (i)));
    }

    // The order matters: `fxPresets_` is indexed by position, with the compressor at 0 and the
    // reverb at 3.
    const std::tuple<PresetType, const char*, const char*> fx[] {
        { Compressor, "FX-Comp", "*.fxcompstate" }, { EQ, "FX-EQ", "*.fxeqstate" },
        { Echo, "FX-Echo", "*.fxechostate" }, { Reverb, "FX-Reverb", "*.fxreverbstate" } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (list.fxPresets_[i]->kind, std::get<0> (fx[i]));
        EXPECT_EQ (list.fxPresets_[i]->folderWord, std::get<1> (fx[i]));
        EXPECT_EQ (list.fxPresets_[i]->wildcard, std::get<2> (fx[i]));
    }
    EXPECT_EQ (list.riffPresets_->kind, Riff);
    EXPECT_EQ (list.riffPresets_->wildcard, "*.briff");

    const auto& mod = *list.modControl_;
    // The ids follow the table's positions, not a sorted order, so the last used entry is 20. The
    // entry after it is null, which a walk over all ten has to allow for.
    const int expected[] { 318, 319, 320, 349, 350, 351, 352, 353, 20 };
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (mod.params[i]->id_, expected[i]);
    EXPECT_EQ (mod.params[9], nullptr);
    EXPECT_EQ (mod.autoModParam->id_, 321);
}

TEST (ParameterListConstruction, SwitchesReachableThroughDirectPointers)
{
    ParameterListFixture f;
    auto& list = *f.list;
    for (int id : { FX_Bypassed, FX_Comp_Toggle, FX_EQ_Toggle, FX_Delay_Toggle, FX_Reverb_Toggle })
    {
        // The reference is taken before the value is set by id, so the checks show that both
        // routes reach the same object.
        ZnParamBool& toggle = list.boolParam (id);
        list.setParameter (id, 1.0f);
        EXPECT_TRUE (toggle.getValue());
        // These switches are turned off with -1 rather than 0.
        list.setParameter (id, -1.0f);
        EXPECT_FALSE (toggle.getValue());
    }
}

TEST (ParameterListConstruction, SampleRateSetUpReinitialisesTheRackAtTheEngineRate)
{
    // Records the flag of each call instead of rebuilding anything. It is declared before the
    // fixture, so the pointer stored in the list stays valid until the list is gone.
    struct Rack : ZnFxModuleV1
    {
        Rack() : ZnFxModuleV1 (nullptr, nullptr) {}
        void reInit (bool at44100) override { calls.push_back (at44100); }
        std::vector<bool> calls;
    } rack;
    ParameterListFixture f;
    f.list->fxModule_ = &rack;
    f.list->initParamsThatNeedSR();
    // Comparing the whole vector demands exactly one call, made with false because the engine
    // doesn't run at 44100.
    EXPECT_EQ (rack.calls, (std::vector<bool> { false }));
}

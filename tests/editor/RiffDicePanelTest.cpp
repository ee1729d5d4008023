/*
 * Checks the dice window against a real riffbox and parameter list. A combo change goes through
 * the recording API into the list and from there to the riffbox, while scale changes are read back
 * as twelve flag bits, one per pitch class. Combo changes are sent synchronously so their effect
 * can be checked at once. The close request and the circle's own change messages are asynchronous
 * and need the message loop pumped first.
 */
#include "RiffFileFixture.h"
#include "editor/ZnRiffDicePanelV3.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/ZnScale.h"
#include "ui/RestingOutline.h"

#include <gtest/gtest.h>

using namespace riff_files;

namespace
{
/** Records what the panel writes through the plug-in's GUI path, and
    applies it to the list as the processor would. */
struct RecordingApi : NullExtApi
{
    // Records first and applies second, so the order in writes is the order of the panel's calls.
    // With a null list the write is still recorded but has no effect.
    void setParameterFromGUI (int id, float value, ZnAutomationControl*) override
    {
        writes.emplace_back (id, value);
        if (list != nullptr)
            list->setParameter (id, value);
    }
    // Borrowed from the fixture. It stays null until SetUp() points it at the list.
    XRDParameterList* list = nullptr;
    std::vector<std::pair<int, float>> writes;
};

/** Stands in for the riff page: it hears the close message and takes the
    focus after a roll. */
struct PageStub : juce::Component, juce::ChangeListener
{
    PageStub() { setWantsKeyboardFocus (true); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++closeRequests; }
    // A count and not a flag, so a request sent twice is noticed.
    int closeRequests = 0;
};

struct RiffDicePanel : ::testing::Test
{
    void SetUp() override
    {
        // Set before the panel is built, so that any write the panel makes from then on also
        // reaches the list.
        api.list = x.list.get();
        panel = std::make_unique<ZnRiffDicePanelV3> (x.box, &api, *x.list, &page);
    }

    /** A click on the circle at an angle from twelve o'clock, clockwise. */
    void clickCircle (double degrees)
    {
        // The circle's centre is taken as (74, 74) and the click lies 55 pixels from it. Sine
        // gives x and minus cosine gives y, because y grows downwards: 0 degrees is (74, 19) and
        // 90 degrees is (129, 74).
        auto& circle = *panel->scaleCircle;
        const float r = 55.0f;
        const auto a = juce::degreesToRadians ((float) degrees);
        const float px = 74.0f + r * std::sin (a), py = 74.0f - r * std::cos (a);
        const auto e = WidgetTest::press (circle, WidgetTest::left, px, py);
        // Calling the handlers directly bypasses JUCE's dispatch, so the listener has to be called
        // by hand as well. The order is the one JUCE uses, the component first and its listeners
        // after.
        circle.mouseDown (e);
        panel->mouseDown (e);   // the panel listens to the circle's mouse
    }

    // Bit k of the flags stands for pitch class k, so flags of binary 1001 give { 0, 3 }. The
    // result is in ascending order and can be compared directly with presetPitches().
    std::vector<int> scale() const
    {
        std::vector<int> on;
        for (int k = 0; k < 12; ++k)
            if ((x.box.getDiceScaleFlags() >> k) & 1u)
                on.push_back (k);
        return on;
    }

    // The panel is declared last and so destroyed first, while the riffbox, list, API and page it
    // was given still exist.
    RiffFixture x;
    RecordingApi api;
    PageStub page;
    std::unique_ptr<ZnRiffDicePanelV3> panel;
};

// A preset's mask is relative to its key, so it is turned to absolute pitch classes here. In key
// 2, pitch class 2 reads bit 0 and pitch class 1 reads bit (1 - 2 + 12) % 12 = 11. Adding 12 keeps
// the index from going negative.
std::vector<int> presetPitches (int row, int key)
{
    std::vector<int> on;
    const auto mask = ZnScale::scalePresets_[(size_t) row].mask();
    for (int k = 0; k < 12; ++k)
        if ((mask >> ((k - key + 12) % 12)) & 1u)
            on.push_back (k);
    return on;
}
} // namespace

TEST_F (RiffDicePanel, OpensOnTheParametersAndTheRiffboxScale)
{
    EXPECT_EQ (panel->noteCountCombo->getText(), "6");
    EXPECT_EQ (panel->velocityVariationCombo->getText(), "30");
    EXPECT_EQ (panel->styleCombo->getText(), "Default");
    EXPECT_EQ (panel->keyCombo->getText(), "C");
    EXPECT_EQ (panel->scaleCombo->getSelectedId(), x.box.getDiceScaleId() + 1);
    EXPECT_EQ (panel->getWidth(), 205);
    EXPECT_EQ (panel->getHeight(), 307);
    EXPECT_TRUE (x.box.dicePanelOpen.load());

    // Template rows 47..119 as ids 48..120, then "User" 122.
    EXPECT_EQ (panel->scaleCombo->getNumItems(), 74);
    EXPECT_EQ (panel->scaleCombo->getItemText (0), ZnScale::scalePresets_[47].name);
    // Rows 47 to 119 are 73 templates at indexes 0 to 72, which makes "User" index 73 and the
    // total 74. Its id does not follow on from the last template's, so an index can't be turned
    // into an id by adding 48.
    EXPECT_EQ (panel->scaleCombo->getItemId (72), 120);
    EXPECT_EQ (panel->scaleCombo->getItemText (73), "User");
}

TEST_F (RiffDicePanel, TemplatesFollowTheKeyAndUserChangesNothing)
{
    panel->keyCombo->setSelectedId (3, juce::sendNotificationSync);   // D
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE (api.writes.empty());
    EXPECT_EQ (api.writes.back(), (std::pair<int, float> { R_Dice_Key, 2.0f }));
    EXPECT_EQ (x.box.getDiceKey(), 2);

    // The first and last template ids and two neighbours from the middle, so an offset error at
    // either end shows up.
    for (int id : { 48, 81, 82, 120 })
    {
        SCOPED_TRACE (id);
        panel->scaleCombo->setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (scale(), presetPitches (id - 1, 2));
        EXPECT_EQ (x.box.getDiceKey(), 2);
        EXPECT_EQ (x.box.getDiceScaleId(), id - 1);
    }
    const auto before = x.box.getDiceScaleFlags();
    panel->scaleCombo->setSelectedId (ZnRiffDicePanelV3::userItemId, juce::sendNotificationSync);
    // Choosing "User" changes the scale id only. The notes of the template chosen last stay on.
    EXPECT_EQ (x.box.getDiceScaleFlags(), before);
    EXPECT_EQ (x.box.getDiceScaleId(), ZnRiffbox::userScaleId);
}

TEST_F (RiffDicePanel, CircleClicksToggleSectorsAndKeepTheKey)
{
    panel->scaleCombo->setSelectedId (82, juce::sendNotificationSync);   // a scale in C
    struct Case { double degrees; int sector; };
    // Twelve sectors share the circle, 30 degrees each: 90 / 30 = 3 and 330 / 30 = 11, while 44
    // degrees still belongs to sector 1.
    for (const auto& c : { Case { 0.0, 0 }, Case { 90.0, 3 }, Case { 180.0, 6 }, Case { 330.0, 11 }, Case { 44.0, 1 } })
        EXPECT_EQ (panel->scaleCircle->sectorAt (panel->scaleCircle->getLocalBounds().getCentre().toFloat()
                                                 + juce::Point<float> (50.0f * std::sin (juce::degreesToRadians ((float) c.degrees)),
                                                                       -50.0f * std::cos (juce::degreesToRadians ((float) c.degrees)))),
                   c.sector) << c.degrees;

    // Remembered before the click, so the test holds whether or not the template contains this
    // pitch class.
    const bool threeWasOn = (x.box.getDiceScaleFlags() >> 3) & 1u;
    clickCircle (90.0);   // pitch class 3
    EXPECT_EQ (((x.box.getDiceScaleFlags() >> 3) & 1u) != 0, ! threeWasOn);
    // A scale changed by hand no longer matches its template, so both the combo and the riffbox go
    // over to the user scale.
    EXPECT_EQ (panel->scaleCombo->getSelectedId(), ZnRiffDicePanelV3::userItemId);
    EXPECT_EQ (x.box.getDiceScaleId(), ZnRiffbox::userScaleId);

    // The key's own sector (C, at the top) stays on.
    clickCircle (0.0);
    EXPECT_TRUE (x.box.getDiceScaleFlags() & 1u);
    UiTest::pumpMessages (10);   // the circle's own change messages change nothing more
    EXPECT_TRUE (x.box.getDiceScaleFlags() & 1u);
    EXPECT_EQ (((x.box.getDiceScaleFlags() >> 3) & 1u) != 0, ! threeWasOn);
}

TEST_F (RiffDicePanel, BoundCombosWriteTheirParameters)
{
    panel->noteCountCombo->setSelectedId (17, juce::sendNotificationSync);
    panel->styleCombo->setSelectedId (3, juce::sendNotificationSync);
    panel->velocityVariationCombo->setSelectedId (1, juce::sendNotificationSync);
    // Compares the whole list, so an extra write or another order fails too. Each value is the
    // item id less one: 17 gives 16, 3 gives 2 and 1 gives 0.
    EXPECT_EQ (api.writes, (std::vector<std::pair<int, float>> { { R_Dice_Numbers, 16.0f }, { R_Dice_Style, 2.0f },
                                                                   { R_Dice_Vel_Var, 0.0f } }));
    // The seventeenth item, "Random", is stored as 16, the riffbox's value for a random count.
    EXPECT_EQ (x.box.diceNumber.load(), ZnRiffbox::diceRandomNumber);
    EXPECT_EQ (x.box.diceStyle.load(), 2);
}

TEST_F (RiffDicePanel, RollWritesARiffAndCloseAsksThePageToDestroyIt)
{
    int rolled = 0;
    panel->onRolled = [&] { ++rolled; };
    // The length is set before retime(), so the roll works on a two-measure riff with its timing
    // brought up to date.
    x.riff().measures = 2;
    x.box.retime (true, 120.0);
    panel->buttonClicked (panel->rollButton.get());
    EXPECT_EQ (rolled, 1);
    EXPECT_FALSE (x.riff().hasNoNotes());

    panel->buttonClicked (panel->closeButton.get());
    // The request arrives only once the message loop runs. A page that destroys the panel in
    // answer to it therefore does so after the panel's click handler has returned.
    EXPECT_EQ (page.closeRequests, 0);   // asynchronous
    UiTest::pumpMessages (10);
    EXPECT_EQ (page.closeRequests, 1);
    // Destroying the panel is what clears the open flag. The close button alone does not do it in
    // this test, because the stub page only counts.
    panel.reset();
    EXPECT_FALSE (x.box.dicePanelOpen.load());
}

TEST_F (RiffDicePanel, TextTables)
{
    EXPECT_EQ (ZnRiffDicePanelV3::numberNames_.size(), 17);
    EXPECT_EQ (ZnRiffDicePanelV3::numberNames_[0], "1");
    EXPECT_EQ (ZnRiffDicePanelV3::numberNames_[15], "16");
    EXPECT_EQ (ZnRiffDicePanelV3::numberNames_[16], "Random");
    EXPECT_EQ (ZnRiffDicePanelV3::styleNames_, (juce::StringArray { "Default", "Blues", "Funk", "Metal", "Pop" }));
    EXPECT_EQ (ZnRiffDicePanelV3::styleNamesGuitar_, (juce::StringArray { "Arp1", "Arp2", "Strum1", "Strum2" }));
    ASSERT_EQ (ZnRiffDicePanelV3::velVarNames_.size(), 11);
    // The texts run from "0" to "50" in steps of 5, so the "30" the window opens on is index 6.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (ZnRiffDicePanelV3::velVarNames_[i], juce::String (5 * i));
}

TEST_F (RiffDicePanel, LooksAsDrawn)
{
    // The picture is taken with this template, whatever scale the riffbox started on.
    panel->scaleCombo->setSelectedId (82, juce::sendNotificationSync);
    EXPECT_TRUE (UiTest::matchesGolden (UiTest::render (*panel), "riff-dice-panel"));
}

// The combos show plain text at rest: the window's background draws each
// one's resting outline.
TEST_F (RiffDicePanel, EveryComboHasItsRestingOutlineInTheBackground)
{
    // The background is compared in the panel's own coordinates, so a combo's bounds can be used
    // on the image as they are.
    const auto background = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_482,
                                                             BinaryDataCommon::temp_binary_data_482Size);
    for (auto* combo : { panel->keyCombo.get(), panel->velocityVariationCombo.get(), panel->noteCountCombo.get(),
                         panel->styleCombo.get(), panel->scaleCombo.get() })
        EXPECT_TRUE (UiTest::showsRestingOutline (background, combo->getBounds())) << combo->getBounds().toString();
}

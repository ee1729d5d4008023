// The header: string tuners and their labels, the forced-string marker,
// the layout of the header's parts and its golden image.
#include "EditorFixture.h"
#include "editor/ZnEmptySlot.h"
#include "ui/PresetComponent.h"

using namespace editor_test;

namespace
{
/** Counts the host's change gestures of one parameter. */
struct GestureSpy : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Picks the counter by the gesture's direction, so begins and ends can be compared while a
    // drag is still under way.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    int begins = 0, ends = 0;
};

// Compares the decimal text of the number with each parameter's string ID; returns null when none
// matches, which callers assert against.
juce::AudioProcessorParameter* hostParameter (Qel2AudioProcessor& p, int id)
{
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param); withId != nullptr
            && withId->paramID == juce::String (id))
            return param;
    return nullptr;
}

struct EditorHeader : EditorTest
{
};
} // namespace

// Reads only static members of the editor, so it uses no fixture and needs no display.
TEST (EditorHeaderTables, TunerCaptionRowIsClampedToTheSlotsThreeRows)
{
    // The row is slot * 3 plus the semitones down, held to 0..2. Slot 3 at -1 gives 9 + 1 = 10;
    // slot 0 at -5 stops at 2, and slot 3 at 7 stops at 9 instead of running into another slot's
    // rows.
    const struct { int slot, value, row; } cases[] = {
        { 0, 0, 0 }, { 0, -1, 1 }, { 0, -2, 2 }, { 3, -1, 10 }, { 0, 1, 0 }, { 0, -5, 2 }, { 3, 7, 9 }, { 3, -3, 11 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Qel2AudioProcessorEditor::tunerTextIndex (c.slot, c.value), c.row) << c.slot << " " << c.value;
    EXPECT_STREQ (Qel2AudioProcessorEditor::tunerTexts1_[10], "String: 1G Tuner: -1");
    EXPECT_STREQ (Qel2AudioProcessorEditor::tunerTexts2_[2], "Pitch: D1(38)");
}

TEST_F (EditorHeader, PartsSitAtTheirBounds)
{
    open();
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        { editor->mainButton_.get(), { 13, 11, 27, 27 } },     { editor->riffboxButton_.get(), { 60, 11, 27, 27 } },
        { editor->tabButton_.get(), { 107, 11, 27, 27 } },     { editor->fxButton_.get(), { 154, 11, 27, 27 } },
        { editor->settingsButton_.get(), { 201, 11, 27, 27 } }, { editor->editorButton_.get(), { 248, 11, 27, 27 } },
        { editor->tuners_[0].get(), { 145, 247, 47, 49 } },    { editor->tuners_[1].get(), { 74, 242, 47, 49 } },
        { editor->tuners_[2].get(), { 71, 127, 47, 49 } },     { editor->tuners_[3].get(), { 143, 121, 47, 49 } },
        { &editor->headImage_, { 36, 166, 202, 85 } },         { &editor->tunerLabel1_, { 66, 97, 140, 23 } },
        { &editor->tunerLabel2_, { 66, 120, 140, 23 } },       { editor->presetBar_.get(), { 504, 11, 241, 26 } },
        { &editor->spinner_, { 600, 167, 50, 50 } },
    };
    for (const auto& [c, bounds] : cases)
        if (c != nullptr)
        {
            EXPECT_EQ (c->getBounds(), bounds) << c->getBounds().toString();
        }
    EXPECT_EQ (editor->presetBar_->kind_, Global);   // the global preset bar fills the slot
    // Slots 0 to 3 stand for parameters 308 to 311; the tuner tests below rely on this mapping.
    for (size_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ (editor->tuners_[slot]->paramId_, 308 + (int) slot);
    EXPECT_FALSE (editor->tunerLabel1_.isVisible());
    EXPECT_FALSE (editor->tunerLabel2_.isVisible());
}

// Follows one drag through press, moves and release, checking labels, parameter and host gestures
// at each stage. The order matters: the labels are visible only between press and release.
TEST_F (EditorHeader, PressingAndDraggingATunerSetsItsParameterAndShowsItsLabels)
{
    // Starting at -1 leaves one step down in the range -2..0, so the downward drag has a value to
    // change to.
    p->setParameterFromGUI (308, -1.0f, nullptr);
    open();
    poll();
    auto& tuner = *editor->tuners_[0];
    ASSERT_EQ (tuner.getValue(), -1.0);
    GestureSpy gestures;
    auto* host = hostParameter (*p, 308);
    ASSERT_NE (host, nullptr);
    // The assertions that could leave the test early all come before this, so the listener on the
    // stack is always removed again below.
    host->addListener (&gestures);

    // Taken once in the editor's coordinates; the drag positions are offsets from this fixed
    // point.
    const auto centre = editor->getLocalPoint (&tuner, tuner.getLocalBounds().getCentre());
    sendMouse (*editor, centre, {});
    sendMouse (*editor, centre, WidgetTest::left);
    EXPECT_TRUE (editor->tunerLabel1_.isVisible());
    EXPECT_TRUE (editor->tunerLabel2_.isVisible());
    UiTest::pumpMessages (30);   // the press's change message fills the labels
    EXPECT_EQ (editor->tunerLabel1_.getText(), "String: 4E Tuner: -1");
    EXPECT_EQ (editor->tunerLabel2_.getText(), "Pitch: D#1(39)");

    // Four moves with the button held, to 5, 10, 15 and 20 pixels below the press, take the tuner
    // from -1 to -2.
    for (int dy = 5; dy <= 20; dy += 5)
        sendMouse (*editor, centre.translated (0, dy), WidgetTest::left);
    EXPECT_EQ (p->parameterList.getParameter (308), -2.0f);
    EXPECT_EQ (editor->tunerLabel1_.getText(), "String: 4E Tuner: -2");
    EXPECT_EQ (editor->tunerLabel2_.getText(), "Pitch: D1(38)");
    // The gesture has begun once and stays open while the button is down, however many moves
    // arrive.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 0);

    // The same position without a button flag is what the window takes as the release.
    sendMouse (*editor, centre.translated (0, 20), {});
    EXPECT_FALSE (editor->tunerLabel1_.isVisible());
    EXPECT_FALSE (editor->tunerLabel2_.isVisible());
    EXPECT_EQ (gestures.ends, 1) << "one drag is one gesture";
    host->removeListener (&gestures);
}

TEST_F (EditorHeader, AHostChangeOfATunerFillsTheLabelsButKeepsThemHidden)
{
    open();
    // 311 is slot 3, so at -1 the captions come from row 3 * 3 + 1 = 10.
    auto* host = hostParameter (*p, 311);
    ASSERT_NE (host, nullptr);
    host->setValueNotifyingHost (0.5f);   // -1 in -2..0
    // The poll brings the host's value to the tuner; the message loop then runs so that the labels
    // are filled before they are read.
    poll();
    UiTest::pumpMessages (30);
    EXPECT_EQ (editor->tuners_[3]->getValue(), -1.0);
    EXPECT_EQ (editor->tunerLabel1_.getText(), "String: 1G Tuner: -1");
    EXPECT_EQ (editor->tunerLabel2_.getText(), "Pitch: F#2(54)");
    EXPECT_FALSE (editor->tunerLabel1_.isVisible());
    EXPECT_FALSE (editor->tunerLabel2_.isVisible());
}

TEST_F (EditorHeader, TheForcedStringMarkerFollowsTheForcedString)
{
    open();
    // Strings lie 21 pixels apart, with y = 235 - 21 * forced: string 3 gives 172. Both -1 and the
    // out-of-range 7 hide the marker, and the second 2 shows that it comes back after being
    // hidden.
    const struct { int forced; bool visible; int y; } cases[] = {
        { 3, true, 172 }, { 2, true, 193 }, { 1, true, 214 }, { 0, true, 235 }, { -1, false, 0 }, { 2, true, 193 }, { 7, false, 0 },
    };
    for (const auto& c : cases)
    {
        p->parameterList.forcedString.store (c.forced);
        p->controller.raiseGuiFlag (ZnPluginController::forcedStringChanged);
        poll();
        EXPECT_EQ (editor->strManImage_.isVisible(), c.visible) << c.forced;
        if (c.visible)
        {
            EXPECT_EQ (editor->strManImage_.getBounds(), juce::Rectangle<int> (1215, c.y, 8, 9)) << c.forced;
        }
    }
}

TEST_F (EditorHeader, AnEditorOpenedWhileAStringIsForcedShowsTheMarkerAtOnce)
{
    // Stored before the editor exists, and no flag is raised or poll run afterwards, so the editor
    // has to read the value itself while opening. TearDown() puts it back to -1.
    p->parameterList.forcedString.store (1);
    open();
    EXPECT_TRUE (editor->strManImage_.isVisible());
    EXPECT_EQ (editor->strManImage_.getBounds(), juce::Rectangle<int> (1215, 214, 8, 9));
}

TEST_F (EditorHeader, HeaderMatchesTheGoldenImage)
{
    // With animations off and the page fixed, the picture does not depend on how far a slide has
    // got or on the page used last.
    p->parameterList.animationDisabled_ = true;
    p->parameterList.currentPage_ = "main";
    open();
    // The crop spans the editor's full width of 1250 and the upper half of its 580 rows.
    const auto header = UiTest::render (*editor).getClippedImage ({ 0, 0, 1250, 290 });
    EXPECT_TRUE (UiTest::matchesGolden (header, "editor-header"));
}

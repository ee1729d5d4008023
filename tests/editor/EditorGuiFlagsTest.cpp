// The GUI update flags served on the real editor, each raised the way the
// program raises it: a key switch or a note through an audio block, a host
// parameter change, a settings change; then the controller's next poll.
#include "EditorFixture.h"
#include "editor/XRDFretBoard.h"
#include "editor/XRDMainPanel.h"

using namespace editor_test;

namespace
{
struct EditorGuiFlags : EditorTest
{
    // The page is chosen before open(), because mainPage() dereferences the main panel without a
    // check and so needs it built.
    void SetUp() override
    {
        EditorTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so this one still runs and
        // must stop here while the processor is null.
        if (p == nullptr)
            return;
        p->parameterList.currentPage_ = "main";
        open();
    }

    /** One audio block with the given notes (on, at the start), then the poll. */
    void blockAndPoll (std::initializer_list<int> notes = {}, bool on = true)
    {
        // The notes all sit at sample 0 of the block. The render comes before the poll, so the
        // poll sees the flags which that same block raised.
        juce::MidiBuffer midi;
        for (int note : notes)
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0);
        processor_test::renderBlock (*p, midi);
        poll();
    }


    XRDMainPanel& mainPage() { return *editor->mainPanel_; }
};
} // namespace

// Each key is pressed and released in blocks of their own, so the checks read the state that stays
// after the key is up. The harmonics row comes first, and the next row then shows that the overlay
// goes away again.
TEST_F (EditorGuiFlags, AKeySwitchLightsTheMainPageAndTheFretboardAtTheNextPoll)
{
    // key switch, articulation, lit button, keyboard display state, overlay
    const struct { int key, articulation, slot, displayState; bool overlay; } cases[] = {
        { 25, 84, 1, 1, true }, { 26, 85, 2, 0, false }, { 31, 90, 6, 0, false }, { 24, 83, 0, 0, false },
    };
    // In these rows the articulation is the key plus 59 (25 gives 84), but the slot is not simply
    // the key minus 24: key 31 lights slot 6, not 7.
    for (const auto& c : cases)
    {
        blockAndPoll ({ c.key });
        blockAndPoll ({ c.key }, false);
        EXPECT_EQ (p->parameterList.currentArticulation.load(), c.articulation) << c.key;
        // Comparing each slot with the expected one also proves that the previously lit button
        // went out.
        for (int slot = 0; slot < XRDMainPanel::numArticulations; ++slot)
            EXPECT_EQ (mainPage().articulationButtons[(size_t) slot]->getToggleState(), slot == c.slot) << c.key << " slot " << slot;
        EXPECT_EQ (mainPage().keyboard().displayState, c.displayState) << c.key;
        EXPECT_EQ (editor->fretBoard_->isHarmonicsOverlayShown(), c.overlay) << c.key;
    }
}

TEST_F (EditorGuiFlags, PlayedNotesSetTheStringsVibrating)
{
    blockAndPoll ({ 40 });
    int vibrating = 0;
    for (int s = 0; s < XRDFretBoard::numStrings; ++s)
        vibrating += editor->fretBoard_->getString (s)->vibrating ? 1 : 0;
    EXPECT_EQ (vibrating, 1) << "one note, one string";

    // The strings need not stop at the note-off itself: 40 blocks, each followed by a poll, give
    // the sound time to die away. Repeating the note-off is only a way to keep rendering.
    for (int i = 0; i < 40; ++i)
        blockAndPoll ({ 40 }, false);
    for (int s = 0; s < XRDFretBoard::numStrings; ++s)
        EXPECT_FALSE (editor->fretBoard_->getString (s)->vibrating) << s;
}

TEST_F (EditorGuiFlags, AHostCapoChangeMovesTheFretboardCapo)
{
    ASSERT_EQ (editor->fretBoard_->getCapo(), 0);
    // Finds the parameter by its string ID, not its index. The result is null if the ID is missing
    // or the parameter has no range, and the assertion below catches both.
    auto* capo = dynamic_cast<juce::RangedAudioParameter*> ([this]() -> juce::AudioProcessorParameter* {
        for (auto* param : p->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param); withId != nullptr && withId->paramID == "18")
                return param;
        return nullptr;
    }());
    ASSERT_NE (capo, nullptr);
    // Hosts speak in normalised values, so capo 5 is converted to 0..1 first.
    capo->setValueNotifyingHost (capo->convertTo0to1 (5.0f));
    poll();
    EXPECT_EQ (editor->fretBoard_->getCapo(), 5);
}

TEST_F (EditorGuiFlags, TheKeyboardSkinSettingReachesTheMainPage)
{
    // The bottom edge stays at 286 for all three skins (204 + 82, 156 + 130, 153 + 133); only the
    // top moves.
    const struct { int skin, y, height; } cases[] = { { 0, 204, 82 }, { 2, 156, 130 }, { 1, 153, 133 } };
    for (const auto& c : cases)
    {
        p->parameterList.keyboardSkin_ = c.skin;
        p->controller.raiseGuiFlag (ZnPluginController::keyboardSkinChanged);
        poll();
        EXPECT_EQ (mainPage().keyboardViewport->getBounds(), juce::Rectangle<int> (180, c.y, 980, c.height)) << c.skin;
    }
    // DisplayFlagsGuard does not cover the skin, so the test sets it by hand at the end.
    p->parameterList.keyboardSkin_ = 2;
}

TEST_F (EditorGuiFlags, ALoadedStateSetsTheChannelEqualiserButtons)
{
    const int ids[] = { FX_ChannelEQ_1_Toggle, FX_ChannelEQ_2_Toggle };
    const float saved[] = { p->parameterList.getParameter (ids[0]), p->parameterList.getParameter (ids[1]) };
    for (const auto& lit : { std::array<bool, 2> { true, false }, std::array<bool, 2> { false, true },
                             std::array<bool, 2> { true, true } })
    {
        // Off is looked up for each parameter rather than assumed to be 0. The values are written
        // first and the flag raised after, so the poll finds them in place.
        for (int i = 0; i < 2; ++i)
            p->parameterList.setParameter (ids[i], lit[(size_t) i] ? 1.0f : (float) XRDParameterList::offValueOf (ids[i]));
        p->controller.raiseGuiFlag (ZnPluginController::stateLoaded);
        poll();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (mainPage().channelEQButtons[(size_t) i]->getToggleState(), lit[(size_t) i]) << i;
    }
    // Only EXPECT checks precede this, so a failed one does not skip the restore.
    for (int i = 0; i < 2; ++i)
        p->parameterList.setParameter (ids[i], saved[i]);
}

// The MIDI controller assignment window over the real parameter list: row
// texts, opening selection, layout, assign / learn / clear, and the opening
// control dying while the window is open.
#include "WidgetTestSupport.h"

#include "parameters/ZnAutomationWindowGuard.h"
#include "ui/WithoutUiServices.h"
#include "ui/ZnKnob.h"

using namespace WidgetTest;

namespace
{
// Returns the lowest slot bound to id, or -1 when it is bound nowhere.
int slotOf (ZnParameterList& list, int id)
{
    for (int s = 0; s < ZnParameterList::numControllerSlots; ++s)
        if (list.controllerMap_[(size_t) s].load() == id)
            return s;
    return -1;
}

/** Opens the window for id from a control that is destroyed right away,
    as when the editor closes while the window is open. */
ZnAutomationWindowV1* openFromShortLivedControl (ZnParameterList& list, int id)
{
    {
        auto editor = std::make_unique<juce::Component>();
        // Declared after its parent, so the knob goes first; both are gone before the window is
        // looked up. A window that kept a reference to its opening control would be left with a
        // dead one in every test that uses this helper.
        auto knob = std::make_unique<ZnKnob> (nullptr, 0.0, nullptr, 0, &list, id, juce::String(), juce::String());
        editor->addAndMakeVisible (*knob);
        knob->popUpAutomationWindow();
    }
    return ZnAutomationWindowV1::getOpenWindow();
}
} // namespace

TEST (ZnAutomationWindow, ControllerTexts)
{
    // Rows 0 to 3 are not numbered controllers; controller n sits in row 4 + n. Volume, controller
    // 7, is therefore row 11, and controller 127 is row 131.
    const auto& t = ZnAutomationContentV1::controllerTexts_;
    EXPECT_STREQ (t[0], "Note On Velocity");
    EXPECT_STREQ (t[3], "Bender");
    EXPECT_STREQ (t[4 + 7], "7 - Volume");
    EXPECT_STREQ (t[4 + 3], "3");
    EXPECT_STREQ (t[4 + 101], "100/101 - RPN(unavailable)");
    EXPECT_STREQ (t[131], "127 - Polyphonic");
    // Counts the controllers whose text is only their number, so a name added or dropped anywhere
    // in the table changes the total.
    int bare = 0;
    for (int n = 0; n < 128; ++n)
        bare += juce::String (t[(size_t) (4 + n)]) == juce::String (n);
    EXPECT_EQ (bare, 57);
}

TEST (ZnAutomationWindow, OpensOnTheBoundRowWithTheDefaultsShown)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    auto* window = openFromShortLivedControl (list, M_Pan);
    ASSERT_NE (window, nullptr);
    auto& content = window->content;
    // Row 14 is controller 10, the slot M_Pan has in the default map.
    EXPECT_EQ (content.table->getSelectedRow(), 14);
    EXPECT_EQ (content.getWidth(), 460);
    EXPECT_EQ (content.table->getHeader().getColumnWidth (1), 219);
    // Resizing must lay the columns out again. Both widths checked equal half the content's width
    // less 11: 460 gives 219 and 380 gives 179.
    content.setSize (380, 400);
    EXPECT_EQ (content.table->getHeader().getColumnWidth (2), 179);

    const std::pair<int, const char*> shown[] { { 3, "M-Pitch Bend" }, { 5, "M-Vibrato" }, { 6, "M-FA Gain" },
                                                { 11, "M-Master Vol" }, { 14, "M-Pan" }, { 68, "Hold Pedal Tog" } };
    for (const auto& [row, name] : shown)
        EXPECT_EQ (content.cellText (row, 2), name);
    // A slot with no parameter shows an empty cell.
    EXPECT_TRUE (content.cellText (0, 2).isEmpty());

    // A second window never stacks on the first.
    ZnAutomationWindowV1::open (&list, M_Master_Vol);
    // The request for another parameter is dropped and the first window stays open.
    EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow(), window);
    // This closes at once, so the next check needs no pumping, unlike closing through the buttons.
    ZnAutomationWindowV1::closeFor (&list);
    EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow(), nullptr);
}

TEST (ZnAutomationWindow, WithoutTheUiRegisteredControlsAndGuardsReachNoWindow)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    {
        // Controls and guards reach the window through the registered hook, which is empty until
        // this scope ends.
        WithoutUiServices bare;
        EXPECT_EQ (openFromShortLivedControl (list, M_Pan), nullptr);

        // Opening directly bypasses the hook, which gives the guard below a window it could close.
        ZnAutomationWindowV1::open (&list, M_Pan);
        ASSERT_NE (ZnAutomationWindowV1::getOpenWindow(), nullptr);
        {
            // The guard acts when it is destroyed, at the closing brace, so the empty-looking
            // block is the step being tested.
            ZnAutomationWindowGuard guard { &list };
        }
        EXPECT_NE (ZnAutomationWindowV1::getOpenWindow(), nullptr) << "the guard has nothing to close through";
        // Closed by hand so that the second half starts without a window; one left open would
        // satisfy the next check without the control having opened anything.
        ZnAutomationWindowV1::closeFor (&list);
    }
    // Registered again, the control opens the window and the guard closes it.
    ASSERT_NE (openFromShortLivedControl (list, M_Pan), nullptr);
    {
        ZnAutomationWindowGuard guard { &list };
    }
    EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow(), nullptr);
}

TEST (ZnAutomationWindow, AssignLearnAndClearThenClose)
{
    SKIP_WITHOUT_DISPLAY();
    // All four steps share this list, and each starts from the bindings the one before left
    // behind, so their order matters.
    ParameterListFixture f;
    auto& list = *f.list;

    // Assign row 11 ("7 - Volume") to M-Pan: Master Vol loses it, slot 14 is freed.
    auto* window = openFromShortLivedControl (list, M_Pan);
    ASSERT_NE (window, nullptr);
    window->content.table->selectRow (11);
    window->content.buttonClicked (window->content.assignButton.get());
    // The button only starts the closing; the window goes away while messages are pumped. The old
    // pointer must not be used after this.
    EXPECT_TRUE (UiTest::pumpUntil ([] { return ZnAutomationWindowV1::getOpenWindow() == nullptr; }));
    EXPECT_EQ (list.controllerMap_[11].load(), (int) M_Pan);
    // Assigning moves the parameter: its former slot is emptied, so it does not answer to two
    // controllers.
    EXPECT_EQ (list.controllerMap_[14].load(), -1);

    // Assign with no selection only unbinds.
    window = openFromShortLivedControl (list, M_Pan);
    ASSERT_NE (window, nullptr);
    // The window opens with the bound row 11 selected, so the selection has to be removed to reach
    // the case without one.
    window->content.table->deselectAllRows();
    window->content.buttonClicked (window->content.assignButton.get());
    UiTest::pumpUntil ([] { return ZnAutomationWindowV1::getOpenWindow() == nullptr; });
    EXPECT_EQ (slotOf (list, M_Pan), -1);

    // Learn sets the target; the map is not touched beyond the unbinding.
    window = openFromShortLivedControl (list, Hold_Pedal_Tog);
    ASSERT_NE (window, nullptr);
    window->content.buttonClicked (window->content.learnButton.get());
    UiTest::pumpUntil ([] { return ZnAutomationWindowV1::getOpenWindow() == nullptr; });
    EXPECT_EQ (list.learnTarget_.load(), (int) Hold_Pedal_Tog);
    // Learn frees the old slot, controller 64 in row 68, right away, before any new controller has
    // arrived.
    EXPECT_EQ (list.controllerMap_[68].load(), -1);

    // Clear for a parameter bound nowhere changes nothing and closes.
    window = openFromShortLivedControl (list, M_Pan);
    ASSERT_NE (window, nullptr);
    // M_Pan was unbound two steps earlier, so there is no row to select.
    EXPECT_EQ (window->content.table->getNumSelectedRows(), 0);
    window->content.buttonClicked (window->content.clearButton.get());
    EXPECT_TRUE (UiTest::pumpUntil ([] { return ZnAutomationWindowV1::getOpenWindow() == nullptr; }));
}

TEST (ZnAutomationWindow, DuplicateBindingsSelectTheHighestAndUnbindTheLowest)
{
    SKIP_WITHOUT_DISPLAY();
    ParameterListFixture f;
    auto& list = *f.list;
    // Written straight into the map to get a state with two slots, 14 by default and 20, holding
    // the same parameter.
    list.controllerMap_[20].store (M_Pan);
    auto* window = openFromShortLivedControl (list, M_Pan);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->content.table->getSelectedRow(), 20);
    window->content.buttonClicked (window->content.clearButton.get());
    UiTest::pumpUntil ([] { return ZnAutomationWindowV1::getOpenWindow() == nullptr; });
    // The window had row 20 selected, yet Clear empties slot 14, the lowest match, and leaves 20
    // bound. It takes out one binding, not both.
    EXPECT_EQ (list.controllerMap_[14].load(), -1);
    EXPECT_EQ (list.controllerMap_[20].load(), (int) M_Pan);
}

TEST (ZnAutomationWindow, ButtonOutsideAWindowDoesNothing)
{
    ParameterListFixture f;
    auto& list = *f.list;
    // The content is never placed in a window, so the test needs no display. The click must cope
    // with finding no window around it and leave the binding alone.
    ZnAutomationContentV1 content (nullptr, &list, M_Pan);
    content.buttonClicked (content.clearButton.get());
    EXPECT_EQ (list.controllerMap_[14].load(), (int) M_Pan);
    // Four special rows plus 128 controllers.
    EXPECT_EQ (content.getNumRows(), 132);
}
